// The library's base for an application's one system object: where the
// program lives, where its settings file is, and the system's version.
//
// Paths are POSIX paths; folders held here end with "/".
#pragma once

#include <string>

#include "libfqx/app/fqx_os_version.h"

namespace libfqx_app {

// The places a settings file may live (the argument of GetFolderPath and
// CreateSettingsFolder).
constexpr int kFolderAppData = 0;          // $XDG_CONFIG_HOME/<maker>/<product>
constexpr int kFolderUserUnderProgram = 1; // <program folder>/<user name>
constexpr int kFolderProgram = 2;          // the program folder

// One per process, used from the UI thread. The subclass names the product
// and its maker.
class AppSys {
 public:
  AppSys();
  virtual ~AppSys() = default;
  AppSys(const AppSys&) = delete;
  AppSys& operator=(const AppSys&) = delete;

  virtual const wchar_t* GetProductName() const = 0;
  virtual const wchar_t* GetCompanyName() const = 0;

  // Kind 0 and 1 without a final "/", kind 2 with one; empty for any other
  // kind or when the platform cannot tell. Kind 1 is the program folder
  // alone when the user's name is unknown or unfit for a folder name.
  std::wstring GetFolderPath(int kind) const;

  // Records the program folder, then looks for the settings file in the
  // program folder, the per-user folder under it and the application-data
  // folder, in that order. The first found becomes the settings folder;
  // when none is, returns false and leaves the settings folder alone.
  bool FindIniFile();

  // Makes the folder of `kind` the settings folder, creating it when
  // missing. False when a folder cannot be made or the program folder is
  // unknown (FindIniFile sets it); true for other kinds, which change
  // nothing.
  bool CreateSettingsFolder(int kind);

  // The settings folder followed by GetIniFileName().
  std::wstring GetIniFilePath() const;
  // The product name followed by ".ini".
  std::wstring GetIniFileName() const;

  const std::wstring& GetProgramFolder() const { return m_programFolder; }
  const std::wstring& GetSettingsFolder() const { return m_settingsFolder; }
  bool IsIniFileFound() const { return m_found != 0; }
  const OsVersionInfo& GetOsVersion() const { return m_osVersion; }

 protected:
  // The platform's answers; tests put fakes in their place. Each is empty
  // when unknown.
  virtual std::wstring QueryProgramFolder() const;
  virtual std::wstring QueryUserName() const;
  virtual std::wstring QueryConfigHome() const;

 private:
  std::wstring m_programFolder;
  std::wstring m_settingsFolder;
  int m_found = 0;
  OsVersionInfo m_osVersion;
};

}  // namespace libfqx_app
