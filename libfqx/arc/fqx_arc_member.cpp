/*
 * Converts member details into the archiver interface's forms: names, DOS date and time words, and
 * attribute bits.
 */
#include "libfqx/arc/fqx_arc_member.h"

#include <sys/stat.h>

#include "libfqx/arc/fqx_arc_library.h"
#include "platform/codepage.h"

namespace fqx::arc_detail {

std::wstring DecodeMemberName(std::string_view bytes) {
  if (platform::IsValidUtf8(bytes)) return platform::Utf8ToWideLossy(bytes);
  return platform::Cp932ToWide(bytes);
}

void ToDosDateTime(platform::FILETIME local, uint16_t* date, uint16_t* time) {
  platform::SYSTEMTIME st{};
  // A failed conversion or a year after 2107 gives the last DOS moment, 2107-12-31 23:59:58.
  if (!platform::FileTimeToSystemTime(local, &st) || st.wYear > 2107) {
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  // A year before 1980 gives 1980-01-01 00:00; other dates pack year minus 1980, month and day,
  // and hour, minute and halved seconds: 2024-03-15 14:30:46 gives date 22639 and time 29655.
  if (st.wYear < 1980) {
    *date = static_cast<uint16_t>((1 << 5) | 1);
    *time = 0;
    return;
  }
  *date = static_cast<uint16_t>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  *time = static_cast<uint16_t>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
}

uint32_t MemberAttributes(mode_t mode, std::wstring_view name, bool encrypted) {
  uint32_t bits = S_ISDIR(mode) ? kArcAttributeDirectory : kArcAttributeArchive;
  if (!(mode & S_IWUSR)) bits |= kArcAttributeReadOnly;
  while (!name.empty() && (name.back() == L'/' || name.back() == L'\\')) name.remove_suffix(1);
  const size_t slash = name.find_last_of(L"/\\");
  const std::wstring_view base = slash == std::wstring_view::npos ? name : name.substr(slash + 1);
  // A name such as ".git/" gives the base ".git", which is hidden; "." and ".." are not.
  if (base.size() > 1 && base[0] == L'.' && base != L"..") bits |= kArcAttributeHidden;
  if (encrypted) bits |= kArcAttributeEncrypted;
  return bits;
}

}  // namespace fqx::arc_detail
