/*
 * Fills the OS version from uname, taking the leading numbers of the kernel release:
 * "6.5.0-14-generic" gives 6, 5 and 0.
 */
#include "libfqx/app/fqx_os_version.h"

#include <sys/utsname.h>

#include <cstdio>

#include "platform/codepage.h"

namespace libfqx_app {

OsVersionInfo ReadOsVersion() {
  OsVersionInfo info;
  struct utsname names;
  // On failure every field keeps its default.
  if (::uname(&names) != 0) return info;
  unsigned major = 0, minor = 0, build = 0;
  std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
  info.majorVersion = major;
  info.minorVersion = minor;
  info.buildNumber = build;
  info.csdVersion = platform::DecodeOsName(names.release);
  info.systemName = platform::DecodeOsName(names.sysname);
  return info;
}

}  // namespace libfqx_app
