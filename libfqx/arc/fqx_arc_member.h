// Turning what libarchive says about a member into the interface's record:
// the name's text, the MS-DOS local time and the attribute bits.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_time.h"

namespace fqx::arc_detail {

// Member names are bytes: UTF-8 when they are valid UTF-8, else CP932, the
// code page Japanese archivers wrote without saying so.
std::wstring DecodeMemberName(std::string_view bytes);

// The MS-DOS date and time of a local FILETIME, seconds rounded down to even.
// Times before 1980 give 1980-01-01 00:00:00, times after 2107 give
// 2107-12-31 23:59:58: the nearest the format holds.
void ToDosDateTime(platform::FILETIME local, uint16_t* date, uint16_t* time);

// Directory for folders, read-only when the owner may not write, hidden for
// base names beginning with ".", archive for everything else, encrypted when
// the data is.
uint32_t MemberAttributes(mode_t mode, std::wstring_view name, bool encrypted);

}  // namespace fqx::arc_detail
