// Writing one extracted member. Nothing of the member's name but a cleaned
// base name reaches the file system, and only inside the process's private
// temporary folder.
#pragma once

#include <string>

namespace fqx::arc_detail {

class ArcReader;

// The base name a member is written under; false for a name that must not
// be extracted: empty, absolute ("/x", "\x", "C:\x"), with a ".." part, or
// ending in a separator, "." or "..".
bool CleanMemberBaseName(const std::wstring& memberName, std::wstring* baseName);

// The folder as a native path when it is an existing folder inside the
// private temporary folder (after resolving links); empty otherwise.
std::string ExtractFolderInsideTemp(const std::wstring& folder);

// Writes the reader's current member as `baseName` in `folderNative`: into a
// new file made with O_EXCL|O_NOFOLLOW (0600), renamed over any earlier copy
// once complete, so a link planted under that name is replaced, never
// followed. 0, or an error code; nothing is left behind on failure.
int WriteCurrentMember(ArcReader& reader, const std::string& folderNative, const std::wstring& baseName);

}  // namespace fqx::arc_detail
