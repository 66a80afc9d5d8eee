// Starting a catalog from the main frame: one make or re-scan at a time,
// and the medium or drive the mount watcher saw last. The make-catalog controller
// is reached through the starter the application installs; without one a
// make command is refused with a log line. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DriveSwitches;

namespace hdx {

// Runs the make-catalog controller for a drive path (empty: the user
// chooses); returns when the make has ended.
using MakeCatalogStarter = std::function<void(const std::wstring& drivePath)>;

class MakeCatalogGuard {
 public:
  void SetStarter(MakeCatalogStarter starter) { m_starter = std::move(starter); }
  bool HasStarter() const { return static_cast<bool>(m_starter); }
  bool IsBusy() const { return m_busy; }

  const std::wstring& DetectedPath() const { return m_detected; }
  void SetDetectedPath(std::wstring path) { m_detected = std::move(path); }

  // A media notification from the watcher. While a make or re-scan runs
  // (its dialogs open), or once detection ended, it is dropped. Otherwise
  // the path is kept whatever the event; true when it is a medium inserted
  // or a drive added and detection is on: the caller then posts the
  // detected make, which runs once the notification has been answered.
  bool NoteMediaEvent(uint32_t event, std::wstring mountPoint, bool autoDetect);
  // The window is closing: from now on media notifications are dropped and
  // a detected make still waiting (for the close's own question) runs no
  // more, as its dialogs would run on a window on its way out.
  void EndDetection() { m_detectionEnded = true; }

  // The make command: ignored while a make runs; otherwise forgets the
  // detected path and makes with the user's choice. False when nothing ran.
  bool MakeCatalog();
  // After a medium was inserted: when no make runs, detection has not
  // ended, a path was detected, that drive is switched on and still
  // mounted, makes a catalog of it. False when nothing ran.
  bool MakeDetected(const DriveSwitches& drives);
  // The catalog tree's re-scan: ignored while a make or re-scan runs;
  // otherwise runs `rescan` under the guard. False when nothing ran.
  bool Rescan(const std::function<void()>& rescan);

 private:
  bool Run(const std::wstring& path);
  void RunBusy(const std::function<void()>& work);

  MakeCatalogStarter m_starter;
  std::wstring m_detected;
  bool m_busy = false;
  bool m_detectionEnded = false;
};

}  // namespace hdx
