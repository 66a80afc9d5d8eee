/*
 * Keeps the library log pointer in an atomic so any thread can install, read or write through it;
 * a line goes into the calling thread's hold when one is on, and is dropped when no log or channel
 * exists.
 */
#include "Main/LibraryLog.h"

#include <atomic>

#include "Main/LogHold.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {
namespace {

std::atomic<fqx::FqxLog*> g_log{nullptr};

}  // namespace

void SetLibraryLog(fqx::FqxLog* log) { g_log.store(log); }

fqx::FqxLog* GetLibraryLog() { return g_log.load(); }

void LibraryLogLine(int channel, const std::wstring& line) {
  if (HeldLogLines* held = HeldLogLinesOfThisThread()) {
    held->push_back({HeldLogLine::Sink::Library, channel, line});
    return;
  }
  fqx::FqxLog* log = g_log.load();
  if (!log) return;
  if (fqx::FqxLogObject* ch = log->GetChannel(channel)) ch->Write(line.c_str());
}

}  // namespace hdx
