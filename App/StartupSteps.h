// The decisions of the program's start and stop that need no window: where
// the settings live, how the stored window placement is applied, and the
// order of the stop.
#pragma once

#include <functional>
#include <string>

#include "Main/FramePlacement.h"

namespace libfqx_app {
class AppSys;
}

namespace hdx {

// Makes the chosen settings place the settings folder. A place that cannot
// be made is reported through `report` and the per-user configuration
// folder (place 0) is used instead; the place in use is returned, -1 when
// not even that could be made (reported too).
int ResolveSettingsPlace(libfqx_app::AppSys& sys, int chosen, const std::function<void(const std::wstring&)>& report);

// How the stored placement shows the window.
struct PlacementPlan {
  bool maximize = false;
  bool minimize = false;
  bool move = false;  // move and size the window to the stored rectangle
};
PlacementPlan PlanFramePlacement(const WinRect& rect, int32_t showState);

// The stop after the main window closed, in its order: the options, the
// saved queries, the system's temporary files and libraries, the log. A
// save that fails is reported and the stop goes on.
struct ShutdownSteps {
  std::function<bool()> saveOptions;
  std::function<bool()> saveQueries;
  std::function<void()> terminateSystem;
  std::function<void()> releaseLog;
  std::function<void(const std::wstring&)> report;
};
void RunShutdown(const ShutdownSteps& steps, const std::wstring& settingsFolder);

inline constexpr wchar_t kSettingsPlaceFailedMessage[] = L"設定ファイルのフォルダを作成出来ませんでした:\n";
inline constexpr wchar_t kOptionsNotSavedMessage[] = L"設定を保存出来ませんでした:\n";
inline constexpr wchar_t kQueriesNotSavedMessage[] = L"クエリーを保存出来ませんでした:\n";

}  // namespace hdx
