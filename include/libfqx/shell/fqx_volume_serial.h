// Volume serial numbers as Windows reports them, and their text. Pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "libfqx/shell/fqx_volume_system.h"

namespace fqx {

// From libblkid's TYPE and UUID: the FAT and exFAT volume id ("ABCD-1234"),
// the low 32 bits of the NTFS serial (16 hex digits), otherwise the first
// four bytes of the UUID. 0 when the UUID does not hold them.
uint32_t VolumeSerialFromUuid(std::string_view type, std::string_view uuid);

inline constexpr size_t kIsoDescriptorSize = 2048;
inline constexpr uint64_t kIsoDescriptorOffset = 16 * 2048;

// Windows' serial of an optical volume: the four byte columns of the
// 2048-byte volume descriptor at sector 16 summed separately, the first
// column's sum the top byte (for UDF the bottom byte). 0 when the
// descriptor is no ISO 9660 one ("CD001" at offset 1).
uint32_t OpticalVolumeSerial(const uint8_t* descriptor, bool udf);

// "%04X-%04X".
std::wstring FormatVolumeSerial(uint32_t serial);

// The name Windows gives the file system: "FAT32", "FAT", "NTFS", "exFAT",
// "CDFS", "UDF"; others keep their Linux name.
std::wstring WindowsFileSystemName(std::string_view type, std::string_view version);

// A volume's identity as the drives show it.
struct FqxVolumeIdentity {
  std::string type;     // libblkid's name of the file system
  std::string version;
  std::string label;    // bytes
  uint32_t serial = 0;  // before the optical volumes' own rule
  // Whether label and serial are the volume's own: false where no source
  // told the label, or the serial is only folded from f_fsid, which for
  // many file systems is the device's numbers or 0 (FUSE), whatever medium
  // is in it.
  bool known = false;
};

// One rule, whichever source answered, so root (whose probe reads the
// device) and a user (whose probe is refused) see the same volume: type and
// label from libblkid or udev (`probe`) when they answered, else from the
// mount and what the kernel tells (`kernel`); the serial from the file
// system's UUID wherever either gives it, else folded from f_fsid (the
// volume's own only for ZFS, whose datasets have no UUID). A btrfs
// subvolume other than the top one has its id mixed into the serial, so
// each is a volume of its own. Either source may be null.
FqxVolumeIdentity VolumeIdentity(const FqxMountEntry& mount, const FqxVolumeProbe* probe,
                                 const FqxKernelVolumeFacts* kernel);

}  // namespace fqx
