/*
 * Keeps each thread's hold target in a thread-local pointer; a hold saves the previous target and
 * restores it when it ends, which lets holds nest, and WriteHeldLine sends a held line back
 * through the writer that held it.
 */
#include "Main/LogHold.h"

#include "Main/LibraryLog.h"
#include "Main/LogQueue.h"
#include "Main/TextLog.h"

namespace hdx {
namespace {

thread_local HeldLogLines* t_held = nullptr;

}  // namespace

ScopedLogHold::ScopedLogHold(HeldLogLines* into) : m_previous(t_held) { t_held = into; }

ScopedLogHold::~ScopedLogHold() { t_held = m_previous; }

HeldLogLines* HeldLogLinesOfThisThread() { return t_held; }

void WriteHeldLine(const HeldLogLine& line) {
  switch (line.sink) {
    case HeldLogLine::Sink::Library:
      LibraryLogLine(line.channel, line.text);
      break;
    case HeldLogLine::Sink::Panel:
      QueueLogLine(line.text);
      break;
    case HeldLogLine::Sink::Text:
      TextLogAddLine(line.text);
      break;
  }
}

}  // namespace hdx
