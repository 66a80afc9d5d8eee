/*
 * Works out where the product's settings file lives and creates that folder on demand. FindIniFile
 * looks for the .ini file in the program folder, then a per-user folder beneath it, then a
 * company/product folder under the configuration home, and records the first folder holding it; it
 * also records the program folder, which CreateSettingsFolder needs for its two program-relative
 * kinds. CreateSettingsFolder makes and records the folder for one kind, and GetIniFilePath joins
 * the recorded folder with the file name.
 */
#include "libfqx/app/fqx_app_sys.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

#include "platform/codepage.h"
#include "platform/program_paths.h"

namespace libfqx_app {
namespace {

// An empty folder becomes "/", so callers check for empty before joining.
std::wstring WithSlash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) { return WithSlash(folder) + name; }

// stat follows links, so a link to an existing file counts as existing.
bool Exists(const std::wstring& path) {
  struct stat st;
  return ::stat(platform::EncodeOsName(path).c_str(), &st) == 0;
}

// True when the folder exists afterwards.
bool MakeFolder(const std::wstring& path, mode_t mode) {
  const std::string native = platform::EncodeOsName(path);
  // An existing entry is accepted only when it is a folder, a link to one included; its mode is
  // left as it was.
  if (::mkdir(native.c_str(), mode) == 0) return true;
  struct stat st;
  return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The configuration base may be missing on a fresh account; the base
// directory rules create it, and its parents, private to the user.
bool MakeFolderTree(const std::wstring& path) {
  // Each prefix that ends before a slash is made in turn, then the whole path: "/home/u/.config"
  // makes "/home", "/home/u", then "/home/u/.config".
  if (path.empty() || path[0] != L'/') return false;
  for (size_t slash = path.find(L'/', 1); slash != std::wstring::npos; slash = path.find(L'/', slash + 1)) {
    if (!MakeFolder(path.substr(0, slash), 0700)) return false;
  }
  return MakeFolder(path, 0700);
}

// The user's name becomes a folder name: one that would climb or descend
// elsewhere counts as unknown.
std::wstring FolderSafeUserName(std::wstring name) {
  // The two-character string makes find_first_of look for the NUL as well as the slash.
  if (name == L"." || name == L".." || name.find_first_of(std::wstring(L"/\0", 2)) != std::wstring::npos) {
    return {};
  }
  return name;
}

}  // namespace

AppSys::AppSys() : m_osVersion(ReadOsVersion()) {}

std::wstring AppSys::QueryProgramFolder() const { return platform::ProgramFolder(); }
std::wstring AppSys::QueryUserName() const { return platform::UserName(); }
std::wstring AppSys::QueryConfigHome() const { return platform::XdgConfigHome(); }

std::wstring AppSys::GetFolderPath(int kind) const {
  switch (kind) {
    case kFolderAppData: {
      const std::wstring home = QueryConfigHome();
      if (home.empty()) return {};
      // Unlike the other two kinds, this path has no trailing slash.
      return Join(Join(home, GetCompanyName()), GetProductName());
    }
    case kFolderUserUnderProgram: {
      const std::wstring program = QueryProgramFolder();
      if (program.empty()) return {};
      // An unknown or refused user name leaves just the program folder.
      return WithSlash(program) + FolderSafeUserName(QueryUserName());
    }
    case kFolderProgram: {
      const std::wstring program = QueryProgramFolder();
      return program.empty() ? std::wstring() : WithSlash(program);
    }
    default:
      return {};
  }
}

bool AppSys::FindIniFile() {
  const std::wstring program = QueryProgramFolder();
  if (program.empty()) return false;
  m_programFolder = WithSlash(program);
  const std::wstring name = GetIniFileName();
  // The folders are searched in this order, and the first one holding the file wins.
  const std::wstring candidates[] = {m_programFolder, GetFolderPath(kFolderUserUnderProgram),
                                     GetFolderPath(kFolderAppData)};
  for (const std::wstring& folder : candidates) {
    // An unknown folder would otherwise name the file at the file-system root.
    if (folder.empty()) continue;
    if (Exists(Join(folder, name))) {
      m_found = 1;
      m_settingsFolder = WithSlash(folder);
      return true;
    }
  }
  return false;
}

bool AppSys::CreateSettingsFolder(int kind) {
  switch (kind) {
    case kFolderAppData: {
      const std::wstring home = QueryConfigHome();
      // Only the configuration home and its parents are made 0700; the company and product folders
      // below it get 0755.
      if (home.empty() || !MakeFolderTree(home)) return false;
      const std::wstring maker = Join(home, GetCompanyName());
      if (!MakeFolder(maker, 0755)) return false;
      const std::wstring product = Join(maker, GetProductName());
      if (!MakeFolder(product, 0755)) return false;
      m_settingsFolder = WithSlash(product);
      return true;
    }
    case kFolderUserUnderProgram: {
      // Without a program folder the name would be relative to wherever
      // the process happens to stand.
      if (m_programFolder.empty()) return false;
      const std::wstring user = FolderSafeUserName(QueryUserName());
      if (user.empty()) {
        m_settingsFolder = m_programFolder;
        return true;
      }
      const std::wstring folder = m_programFolder + user;
      if (!MakeFolder(folder, 0755)) return false;
      m_settingsFolder = WithSlash(folder);
      return true;
    }
    case kFolderProgram:
      if (m_programFolder.empty()) return false;
      m_settingsFolder = m_programFolder;
      return true;
    default:
      // An unknown kind changes nothing and reports success.
      return true;
  }
}

// Before any folder is recorded, this is the bare file name.
std::wstring AppSys::GetIniFilePath() const { return m_settingsFolder + GetIniFileName(); }

std::wstring AppSys::GetIniFileName() const { return std::wstring(GetProductName()) + L".ini"; }

}  // namespace libfqx_app
