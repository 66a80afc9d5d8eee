/*
 * Turns the engine's state into the counter texts, percents and labels the making dialog shows,
 * and builds the failure message.
 */
#include "Catalog/Task/MakingCatalogProgress.h"

#include "Catalog/Task/MakeCatalogThread2.h"
#include "libfqx/text/fqx_format.h"

namespace hdx {

int OverallPercent(size_t index, size_t count, int taskPercent) {
  if (count == 0) return 0;
  const double n = static_cast<double>(count);
  // Each task is 1/count of the whole. For example, index 1 of 4 tasks at 50% gives 100 × (0.25 +
  // 0.125) = 37.5, which is cut to 37.
  return static_cast<int>(100.0 * (static_cast<double>(index) / n + (taskPercent / n) / 100.0));
}

MakingCatalogProgress ReadMakingProgress(const CMakeCatalogThread2& engine) {
  MakingCatalogProgress out;
  const MakeCatalogContext& context = engine.Context();
  out.folders = fqx::FormatString(L"%u", context.folderCount.load());
  out.files = fqx::FormatString(L"%u", context.fileCount.load());
  const size_t index = engine.GetCurrentIndex();
  out.taskPercent = engine.GetCurrentPercent();
  out.overall = OverallPercent(index, engine.GetTaskCount(), out.taskPercent);
  // The first task cannot tell how far it has come.
  out.taskPercentText = index == 0 ? L"?%" : fqx::FormatString(L"%u%%", static_cast<unsigned>(out.taskPercent));
  // While index is 0, both texts read "?%" even though the numbers still feed the bars.
  out.overallText = index == 0 ? L"?%" : fqx::FormatString(L"%u%%", static_cast<unsigned>(out.overall));
  out.stepLabel = engine.GetCurrentStepLabel();
  out.path = engine.GetCurrentPath();
  return out;
}

std::wstring MakingFailureMessage(bool update, const std::wstring& reason) {
  std::wstring text = update ? L"カタログの更新に失敗しました。" : L"カタログの作成に失敗しました。";
  // The reason goes on its own line, and only when there is one.
  if (!reason.empty()) text += L"\n" + reason;
  return text;
}

}  // namespace hdx
