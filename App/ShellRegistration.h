// The document type's registration with the desktop: a shared-mime-info
// package for "*.hdxc" and a .desktop entry that opens such files with the
// program, both in the user's own data folder ($XDG_DATA_HOME, by default
// ~/.local/share) and nowhere else. The desktop's caches are refreshed with
// update-mime-database and update-desktop-database where they are
// installed. Any thread, one at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hdx {

inline constexpr char kHdxcMimeType[] = "application/x-harrowdex-catalog";

// Runs the helper program of that name (looked up on PATH) with its
// arguments: RunToolIfPresent in the program, a recorder in tests.
using ToolRunner = std::function<void(const std::string& program, const std::vector<std::string>& arguments)>;

struct ShellRegistrationPaths {
  std::wstring mimePackage;  // <data>/mime/packages/harrowdex-hdxc.xml
  std::wstring desktopEntry; // <data>/applications/harrowdex.desktop
};
// Empty paths when `dataHome` is not an absolute path.
ShellRegistrationPaths RegistrationPaths(const std::wstring& dataHome);

std::string MimePackageText();
// The entry that starts `program` (absolute) with the chosen file.
std::string DesktopEntryText(const std::wstring& program);

// Writes both files (creating their folders) and refreshes the caches.
// False when a file cannot be written.
bool RegisterDocumentType(const std::wstring& dataHome, const std::wstring& program, const ToolRunner& run);
// Removes both files and refreshes the caches; true when neither remains.
bool UnregisterDocumentType(const std::wstring& dataHome, const ToolRunner& run);

// Runs the program found on PATH by `name`, when there is one, with a
// deadline; nothing otherwise.
void RunToolIfPresent(const std::string& name, const std::vector<std::string>& arguments);

}  // namespace hdx
