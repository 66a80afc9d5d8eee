#include "Catalog/Task/HeadlessMaking.h"

#include <memory>

#include "Catalog/Task/MakeCatalogThread2.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "util/NoMemoryText.h"

namespace hdx {
namespace {

// Stands in for the making dialog, which the engine's messages are for;
// the wait is for the thread's end.
class DialogStandIn : public fqx::MessageTarget {
 public:
  fqx::MsgResult OnAppMessage(uint32_t, fqx::MsgWParam, fqx::MsgLParam) override { return 0; }
};

}  // namespace

MakingOutcome RunMakingHeadless(const std::function<void(CMakeCatalogThread2&)>& prepare, std::wstring* why,
                                const std::function<void(CMakeCatalogThread2&)>& finished) {
  fqx::HeadlessBridge bridge(fqx::HeadlessBridge::Recording::kNone);
  DialogStandIn dialog;
  auto engine = std::make_unique<CMakeCatalogThread2>(bridge);
  prepare(*engine);
  engine->WakeAtEnd(&bridge);
  if (!engine->Start(dialog.TargetId())) {
    if (why) *why = L"no worker thread";
    return MakingOutcome::kFailed;
  }
  // To the thread's end, not the final message, which may find no memory.
  bridge.PumpUntilEnded(*engine);
  if (finished) finished(*engine);
  if (engine->RanOutOfMemory()) {
    if (why) *why = hdx::kNoMemoryText;
    return MakingOutcome::kFailed;
  }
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
