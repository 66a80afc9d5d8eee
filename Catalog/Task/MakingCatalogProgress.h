// What the making dialog shows, read from the engine: kept apart from the
// window so the texts and the arithmetic are tested without a display.
#pragma once

#include <cstddef>
#include <string>

class CMakeCatalogThread2;

namespace hdx {

struct MakingCatalogProgress {
  std::wstring folders;  // "%u"
  std::wstring files;    // "%u"
  int taskPercent = 0;
  std::wstring taskPercentText;  // "%u%%", or "?%" during the first task
  int overall = 0;
  std::wstring overallText;
  std::wstring stepLabel;
  std::wstring path;
};

// 100 × (index ÷ count + percent ÷ count ÷ 100), truncated toward zero;
// 0 without tasks.
int OverallPercent(size_t index, size_t count, int taskPercent);

// The counters without the lock, the current task's values under it.
MakingCatalogProgress ReadMakingProgress(const CMakeCatalogThread2& engine);

// The message shown when a run fails: what failed, then why.
std::wstring MakingFailureMessage(bool update, const std::wstring& reason);

}  // namespace hdx
