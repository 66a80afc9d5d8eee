#include "App/MakeCatalogGuard.h"

#include "Main/Options.h"
#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/shell/fqx_media_notify.h"

namespace hdx {

bool MakeCatalogGuard::NoteMediaEvent(uint32_t event, std::wstring mountPoint, bool autoDetect) {
  m_detected = std::move(mountPoint);
  const bool arrived = (event & (fqx::MEDIA_EVENT_MEDIA_INSERTED | fqx::MEDIA_EVENT_DRIVE_ADDED)) != 0;
  return arrived && autoDetect;
}

bool MakeCatalogGuard::MakeCatalog() {
  if (m_busy) return false;
  m_detected.clear();
  return Run(std::wstring());
}

bool MakeCatalogGuard::MakeDetected(const DriveSwitches& drives) {
  if (m_busy || m_detected.empty() || !drives.IsOn(m_detected)) return false;
  return Run(m_detected);
}

bool MakeCatalogGuard::Run(const std::wstring& path) {
  if (!m_starter) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L"HDX> no make-catalog controller; nothing made for \"" + path + L"\"");
    return false;
  }
  m_busy = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{m_busy};
  m_starter(path);
  return true;
}

}  // namespace hdx
