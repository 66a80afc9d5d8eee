/*
 * Lets only one catalog make or re-scan run at a time and keeps the mount point the media watcher
 * reported last. Every run goes through RunBusy, which sets the busy flag for the length of the
 * callback. A scope guard clears the flag again, even when the callback throws. MakeDetected
 * checks the live drive list again before it runs. Run writes a log line and refuses when no
 * starter is installed.
 */
#include "App/MakeCatalogGuard.h"

#include <vector>

#include "Main/Options.h"
#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_media_notify.h"

namespace hdx {
namespace {

// Compares the detected path with each drive root as an exact string, so a path that differs in
// case or trailing separator is not found.
bool IsMountedDrive(const std::wstring& path) {
  std::vector<fqx::FqxDriveInfo> drives;
  fqx::GetDriveList(drives);
  for (const fqx::FqxDriveInfo& drive : drives)
    if (drive.m_root == path) return true;
  return false;
}

}  // namespace

bool MakeCatalogGuard::NoteMediaEvent(uint32_t event, std::wstring mountPoint, bool autoDetect) {
  if (m_busy || m_detectionEnded) return false;
  m_detected = std::move(mountPoint);
  // `event` is a bit mask, and either arrival bit is enough. A removal still replaces the detected
  // path but returns false.
  const bool arrived = (event & (fqx::MEDIA_EVENT_MEDIA_INSERTED | fqx::MEDIA_EVENT_DRIVE_ADDED)) != 0;
  return arrived && autoDetect;
}

bool MakeCatalogGuard::MakeCatalog() {
  if (m_busy) return false;
  m_detected.clear();
  return Run(std::wstring());
}

bool MakeCatalogGuard::MakeDetected(const DriveSwitches& drives) {
  if (m_busy || m_detectionEnded || m_detected.empty() || !drives.IsOn(m_detected)) return false;
  // The make may have waited for dialogs while the volume went.
  if (!IsMountedDrive(m_detected)) return false;
  return Run(m_detected);
}

bool MakeCatalogGuard::Run(const std::wstring& path) {
  if (!m_starter) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L"HDX> no make-catalog controller; nothing made for \"" + path + L"\"");
    return false;
  }
  RunBusy([this, &path] { m_starter(path); });
  return true;
}

bool MakeCatalogGuard::Rescan(const std::function<void()>& rescan) {
  if (m_busy || !rescan) return false;
  RunBusy(rescan);
  return true;
}

void MakeCatalogGuard::RunBusy(const std::function<void()>& work) {
  m_busy = true;
  // The destructor resets the flag when `work` returns or throws, so the guard cannot stay busy
  // after an exception.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{m_busy};
  work();
}

}  // namespace hdx
