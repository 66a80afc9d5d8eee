/*
 * Loads the settings file, or rewrites it after a caller's change, through the system's paths;
 * with no settings folder, loading yields an empty file and updating fails.
 */
#include "App/Profile.h"

#include "Main/HDXSys.h"

namespace hdx {

IniFile LoadProfile() {
  IniFile ini;
  VantrelSys& sys = GetSys();
  if (!sys.GetSettingsFolder().empty()) ini.Load(sys.GetIniFilePath());
  return ini;
}

bool UpdateProfile(const std::function<void(IniFile&)>& change) {
  VantrelSys& sys = GetSys();
  if (sys.GetSettingsFolder().empty()) return false;
  IniFile ini;
  ini.Load(sys.GetIniFilePath());
  change(ini);
  return ini.Save(sys.GetIniFilePath());
}

}  // namespace hdx
