#include "support/HeadlessScan.h"

#include <chrono>
#include <memory>

#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Main/LogQueue.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "platform/codepage.h"

namespace hdxtool {
namespace {

// Waits for the engine as the making dialog does.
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

ScanResult ScanFolder(const std::string& root, const MakeCatalogPreset& preset) {
  ScanResult result;
  fqx::HeadlessBridge bridge;
  EndWaiter waiter;
  auto engine = std::make_unique<CMakeCatalogThread2>(bridge);
  MakeCatalogContext& context = engine->Context();
  context.catalog = std::make_shared<hdx::Catalog>();
  context.rootPath = platform::DecodeOsName(root.empty() || root.back() == '/' ? root : root + "/");
  context.preset = &preset;
  hdx::MakeCatalog::AddMakeCatalogTasks(*engine, preset, 0);
  if (!engine->Start(waiter.TargetId())) return result;
  bridge.PumpUntil([&] { return waiter.done; }, std::chrono::hours(24));
  engine->Wait();
  if (engine->GetOutcome() == CMakeCatalogThread2::Outcome::Completed) {
    result.catalog = context.catalog;
    result.items = context.fileCount.load() + context.folderCount.load();
  }
  engine.reset();
  hdx::GetLogQueue().Flush(nullptr);
  return result;
}

}  // namespace hdxtool
