#include "Catalog/Task/HeadlessMaking.h"

#include <chrono>
#include <memory>

#include "Catalog/Task/MakeCatalogThread2.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"

namespace hdx {
namespace {

// Waits for the engine's final message as the making dialog does.
class EndWaiter : public fqx::MessageTarget {
 public:
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override {
    if (msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_WORKER_DONE) ||
        msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_WORKER_FAILED))
      done = true;
    return 0;
  }
  bool done = false;
};

}  // namespace

MakingOutcome RunMakingHeadless(const std::function<void(CMakeCatalogThread2&)>& prepare, std::wstring* why,
                                const std::function<void(CMakeCatalogThread2&)>& finished) {
  fqx::HeadlessBridge bridge(fqx::HeadlessBridge::Recording::kNone);
  EndWaiter waiter;
  auto engine = std::make_unique<CMakeCatalogThread2>(bridge);
  prepare(*engine);
  if (!engine->Start(waiter.TargetId())) {
    if (why) *why = L"no worker thread";
    return MakingOutcome::kFailed;
  }
  bridge.PumpUntil([&] { return waiter.done; }, std::chrono::hours(24 * 365));
  engine->Wait();
  // The log flush posted after the final message.
  bridge.Pump();
  if (finished) finished(*engine);
  switch (engine->GetOutcome()) {
    case CMakeCatalogThread2::Outcome::Completed:
      return MakingOutcome::kCompleted;
    case CMakeCatalogThread2::Outcome::Cancelled:
      return MakingOutcome::kCancelled;
    default:
      if (why) *why = engine->GetFailure();
      return MakingOutcome::kFailed;
  }
}

}  // namespace hdx
