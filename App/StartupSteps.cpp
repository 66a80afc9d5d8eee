/*
 * Holds the window-free start and stop decisions, all driven through injected callbacks and the
 * system object so they can be tested directly. The settings place falls back to the per-user
 * folder once, the saved placement becomes a plan of flags, and the shutdown runs its optional
 * steps in a fixed order.
 */
#include "App/StartupSteps.h"

#include "libfqx/app/fqx_app_sys.h"

namespace hdx {

int ResolveSettingsPlace(libfqx_app::AppSys& sys, int chosen, const std::function<void(const std::wstring&)>& report) {
  // An out-of-range choice is treated as the per-user place, before any creation is attempted.
  if (chosen < libfqx_app::kFolderAppData || chosen > libfqx_app::kFolderProgram) chosen = libfqx_app::kFolderAppData;
  if (sys.CreateSettingsFolder(chosen)) return chosen;
  if (report) report(kSettingsPlaceFailedMessage + sys.GetFolderPath(chosen));
  // The per-user place is not tried a second time: choosing it and failing gives one report and
  // -1.
  if (chosen == libfqx_app::kFolderAppData) return -1;
  // Example: place 2 fails, its path is reported, and then the per-user folder is tried; if that
  // fails as well there are two reports and -1.
  if (sys.CreateSettingsFolder(libfqx_app::kFolderAppData)) return libfqx_app::kFolderAppData;
  if (report) report(kSettingsPlaceFailedMessage + sys.GetFolderPath(libfqx_app::kFolderAppData));
  return -1;
}

PlacementPlan PlanFramePlacement(const WinRect& rect, int32_t showState) {
  PlacementPlan plan;
  // A show state of -1 means nothing is stored, so the window keeps its default placement.
  if (showState == -1) return plan;
  const bool maximized = (showState & WS_MAXIMIZE) != 0;
  const bool minimized = (showState & WS_MINIMIZE) != 0;
  // A normal window with an invalid rectangle is left alone entirely.
  if (!maximized && !minimized && !IsFramePlacementValid(rect, showState)) return plan;
  plan.maximize = maximized;
  // When both bits are set, maximize wins and minimize stays false.
  plan.minimize = minimized && !maximized;
  // A maximised or minimised window takes the rectangle too, when it is one
  // a window could have had: it is the one the window comes back to.
  plan.move = IsFramePlacementValid(rect, showState);
  return plan;
}

void RunShutdown(const ShutdownSteps& steps, const std::wstring& settingsFolder) {
  // A missing step is skipped. A failed save is reported only when a report callback exists, and
  // the stop always goes on to the next step.
  if (steps.saveOptions && !steps.saveOptions() && steps.report) steps.report(kOptionsNotSavedMessage + settingsFolder);
  if (steps.saveQueries && !steps.saveQueries() && steps.report) steps.report(kQueriesNotSavedMessage + settingsFolder);
  if (steps.terminateSystem) steps.terminateSystem();
  // The log is released last, after the steps that might still be logging.
  if (steps.releaseLog) steps.releaseLog();
}

}  // namespace hdx
