// Runs a comparison without a display, as its progress dialog would: the
// calling thread plays the UI thread and the worker's end message ends the
// run. The log-panel lines the worker queues go to `logLine`, in order.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Compare/CompareFileWork.h"
#include "libfqx/thread/fqx_headless_bridge.h"

namespace hdxtool {

class HeadlessCompare {
 public:
  HeadlessCompare();
  ~HeadlessCompare();
  HeadlessCompare(const HeadlessCompare&) = delete;
  HeadlessCompare& operator=(const HeadlessCompare&) = delete;

  // Compares the work's input paths with its document; true when the
  // worker reported done.
  bool Run(const hdx::CompareFileWorkPtr& work);

  std::function<void(const std::wstring&)> logLine;

 private:
  class Receiver;
  fqx::HeadlessBridge m_bridge{fqx::HeadlessBridge::Recording::kNone};
  std::unique_ptr<Receiver> m_receiver;
  int m_ended = 0;  // 1 done, -1 cancelled
};

}  // namespace hdxtool
