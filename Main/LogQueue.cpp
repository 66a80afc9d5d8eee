/*
 * Guards the queued lines with a mutex: AddLine appends under the lock, while Flush swaps the
 * whole vector out under the lock and calls the consumer outside it. QueueLogLine diverts a line
 * into the calling thread's hold when one is on.
 */
#include "Main/LogQueue.h"

#include <utility>

#include "Main/LogHold.h"

namespace hdx {

void LogQueue::AddLine(std::wstring text) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_lines.push_back(std::move(text));
}

void LogQueue::Flush(const Consumer& consume) {
  std::vector<std::wstring> lines;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    lines.swap(m_lines);
  }
  if (!consume) return;
  for (const std::wstring& line : lines) consume(line);
}

size_t LogQueue::GetCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lines.size();
}

LogQueue& GetLogQueue() {
  static LogQueue* const queue = new LogQueue;
  return *queue;
}

void QueueLogLine(std::wstring text) {
  if (HeldLogLines* held = HeldLogLinesOfThisThread()) {
    held->push_back({HeldLogLine::Sink::Panel, 0, std::move(text)});
    return;
  }
  GetLogQueue().AddLine(std::move(text));
}

}  // namespace hdx
