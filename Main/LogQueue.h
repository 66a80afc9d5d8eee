// Lines on their way from worker threads to the log panel. Workers append
// (QueueLogLine) and then post WM_APP_FLUSH_LOG to the main frame; the main
// frame's handler, on the UI thread, hands the queued lines to the panel in
// the order they came. Lines queued while no main frame exists wait.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace hdx {

class LogQueue {
 public:
  // Receives one line; the log panel appends it to its text field.
  using Consumer = std::function<void(const std::wstring& line)>;

  LogQueue() = default;
  LogQueue(const LogQueue&) = delete;
  LogQueue& operator=(const LogQueue&) = delete;

  // Any thread.
  void AddLine(std::wstring text);
  // UI thread: takes every queued line out and hands them, oldest first, to
  // `consume`. The lock is not held while `consume` runs, so it may queue
  // lines itself; those wait for the next call. A second call for the same
  // batch finds nothing and hands nothing twice. A null `consume` drops
  // the lines.
  void Flush(const Consumer& consume);
  size_t GetCount() const;

 private:
  mutable std::mutex m_lock;
  std::vector<std::wstring> m_lines;  // guarded by m_lock
};

// The process-wide queue, made on first use and never destroyed, so a
// worker may still queue while the process ends.
LogQueue& GetLogQueue();

// Appends one line to the process-wide queue; the caller then posts
// WM_APP_FLUSH_LOG to the main frame.
void QueueLogLine(std::wstring text);

}  // namespace hdx
