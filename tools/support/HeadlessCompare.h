// Runs a comparison without a display, as its progress dialog would: the
// calling thread plays the UI thread and the worker's end ends the run. The
// log-panel lines the worker queues go to `logLine`, in order.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Compare/CompareFileWork.h"
#include "libfqx/thread/fqx_headless_bridge.h"

class CCompareFilesThread;

namespace hdxtool {

class HeadlessCompare {
 public:
  HeadlessCompare();
  ~HeadlessCompare();
  HeadlessCompare(const HeadlessCompare&) = delete;
  HeadlessCompare& operator=(const HeadlessCompare&) = delete;

  // Compares the work's input paths with its document; true when the
  // worker reported done. Otherwise the work holds part of the result
  // only, and Failure tells why.
  bool Run(const hdx::CompareFileWorkPtr& work);
  // Why the last Run did not finish: hdx::kNoMemoryText when memory ran
  // out, else a reason in English.
  const std::wstring& Failure() const { return m_failure; }

  std::function<void(const std::wstring&)> logLine;

 private:
  class Receiver;
  fqx::HeadlessBridge m_bridge{fqx::HeadlessBridge::Recording::kNone};
  std::unique_ptr<Receiver> m_receiver;
  CCompareFilesThread* m_worker = nullptr;  // while Run runs
  int m_ended = 0;                          // 1 done, -1 cancelled, -2 failed
  bool m_outOfMemory = false;               // on this thread
  std::wstring m_failure;
};

}  // namespace hdxtool
