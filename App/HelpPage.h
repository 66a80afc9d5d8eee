// The help: a short HTML page made from the README when the program is
// built (scripts/help-page.cmake), kept beside the program and opened with
// the desktop's default application.
#pragma once

#include <string>

namespace hdx {

inline constexpr wchar_t kHelpPageName[] = L"Harrowdex.html";
inline constexpr wchar_t kHelpMissingMessage[] = L"ヘルプファイルが見つかりませんでした";

// What the user is told when no program could be started to show the page
// at `path` (no browser, or nothing to start one with).
std::wstring HelpNotShownMessage(const std::wstring& path);

// The page in `programFolder` (ending with "/") when it is a file there;
// empty otherwise.
std::wstring FindHelpPage(const std::wstring& programFolder);

}  // namespace hdx
