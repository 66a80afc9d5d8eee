#include "App/MakeCatalogGuard.h"

#include "Main/Options.h"
#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {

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
