// The operating-system version, in the shape of the Windows version record.
#pragma once

#include <cstdint>
#include <string>

namespace libfqx_app {

// Filled from uname: the kernel release "6.1.0-18-amd64" gives 6, 1 and 0.
// The platform id is the NT one, so no check for an old Windows ever holds.
struct OsVersionInfo {
  uint32_t size = 276;
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  uint32_t buildNumber = 0;
  uint32_t platformId = 2;
  std::wstring csdVersion;  // the whole release text
  std::wstring systemName;  // "Linux"
};

// Numbers stay 0 when uname fails or the release does not start with them.
OsVersionInfo ReadOsVersion();

}  // namespace libfqx_app
