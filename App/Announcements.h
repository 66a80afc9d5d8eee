// The what's-new notices: one per version, each shown once. The settings
// file's section "Announce" keeps a key per version, 1 once its notice was
// shown or marked read.
#pragma once

#include <string>
#include <vector>

class IniFile;

namespace hdx {

inline constexpr wchar_t kAnnounceSection[] = L"Announce";
inline constexpr wchar_t kAnnounceCaption[] = L"お知らせ";

// The lines of every notice whose key is still 0, newest first, groups
// parted by the separator text; each collected key is set to 1 at once,
// before anything is shown. Each line ends with CR LF. Empty when nothing
// is pending.
std::vector<std::wstring> CollectAnnouncements(IniFile& ini);

// A first start: every notice counts as read (keys written oldest first).
void MarkAnnouncementsRead(IniFile& ini);

// The version keys, oldest first.
std::vector<std::wstring> AnnouncementKeys();

}  // namespace hdx
