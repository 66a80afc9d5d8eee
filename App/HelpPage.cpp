/*
 * Builds the help-not-shown message and looks for the help page in the program folder.
 */
#include "App/HelpPage.h"

#include <filesystem>
#include <system_error>

#include "platform/codepage.h"

namespace hdx {

std::wstring HelpNotShownMessage(const std::wstring& path) {
  return path + L"\nヘルプを表示するブラウザを起動できませんでした。";
}

std::wstring FindHelpPage(const std::wstring& programFolder) {
  // Only an absolute folder is tried; an empty or relative one yields an empty result without
  // touching the file system.
  if (programFolder.empty() || programFolder.front() != L'/') return {};
  const std::wstring page = programFolder + kHelpPageName;
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::EncodeOsName(page), ec) ? page : std::wstring();
}

}  // namespace hdx
