/*
 * Works out a 32-bit volume serial, type, version and label for a mounted volume, and formats
 * serials and type names the way Windows shows them. VolumeIdentity prefers what a probe reports
 * and falls back to kernel facts. It takes the serial from eight hex digits of the UUID, and
 * failing that folds the kernel's 64-bit fsid into 32 bits. A btrfs subvolume other than the top
 * one is then mixed in, so its serial differs from the top volume's. Optical serials come from a
 * byte-wise sum over an ISO descriptor.
 */
#include "libfqx/shell/fqx_volume_serial.h"

#include <cstdio>
#include <cstring>

#include "libfqx/io/fqx_big_endian.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/text/fqx_hex.h"
#include "platform/codepage.h"

namespace fqx {
namespace {

// Id of the btrfs top subvolume; a mount of it keeps the plain serial, as does a mount that
// reports no subvolume (0).
constexpr uint64_t kBtrfsTopSubvolume = 5;

// The hex digits of the UUID, dashes dropped; empty when anything else is in it.
std::string HexDigits(std::string_view uuid) {
  std::string digits;
  for (char c : uuid) {
    if (c == '-') continue;
    if (HexDigitValue(c) < 0) return {};
    digits.push_back(c);
  }
  return digits;
}

// Reads the digits as big-endian hex, e.g. "1A2B3C4D" gives 0x1A2B3C4D; callers pass exactly eight
// digits already checked by HexDigits.
uint32_t Parse32(std::string_view eight) {
  uint32_t value = 0;
  for (char c : eight) value = value << 4 | static_cast<uint32_t>(HexDigitValue(c));
  return value;
}

// libblkid's name for the type the kernel mounted.
std::string ProbeTypeOf(const std::string& fsType) {
  if (fsType == "ntfs3") return "ntfs";
  if (fsType == "msdos") return "vfat";
  // ntfs-3g, exfat-fuse: which one the mount does not say.
  if (fsType == "fuseblk") return {};
  return fsType;
}

}  // namespace

// NTFS takes the last eight digits, every other type the first eight. Example: NTFS
// "01D8A2B3C4D5E6F7" gives 0xC4D5E6F7, while vfat "1234-ABCD" gives 0x1234ABCD. Fewer than eight
// digits, or any character other than hex digits and dashes, gives 0, which VolumeIdentity treats
// as no serial.
uint32_t VolumeSerialFromUuid(std::string_view type, std::string_view uuid) {
  const std::string digits = HexDigits(uuid);
  if (digits.size() < 8) return 0;
  if (type == "ntfs") return Parse32(std::string_view(digits).substr(digits.size() - 8));
  return Parse32(std::string_view(digits).substr(0, 8));
}

// Returns 0 unless bytes 1 to 5 read "CD001". Otherwise it sums the descriptor in four-byte
// columns, each byte wrapping modulo 256, and reads the four sums little-endian for UDF and
// big-endian otherwise. descriptor must hold kIsoDescriptorSize readable bytes.
uint32_t OpticalVolumeSerial(const uint8_t* descriptor, bool udf) {
  if (std::memcmp(descriptor + 1, "CD001", 5) != 0) return 0;
  uint8_t sum[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < kIsoDescriptorSize; i += 4)
    for (size_t k = 0; k < 4; ++k) sum[k] = static_cast<uint8_t>(sum[k] + descriptor[i + k]);
  return udf ? GetU32(sum) : GetU32Be(sum);
}

FqxVolumeIdentity VolumeIdentity(const FqxMountEntry& mount, const FqxVolumeProbe* probe,
                                 const FqxKernelVolumeFacts* kernel) {
  FqxVolumeIdentity identity;
  std::string uuid;
  if (probe) {
    identity.type = probe->type;
    identity.version = probe->version;
    identity.label = probe->label;
    uuid = probe->uuid;
  } else {
    identity.type = ProbeTypeOf(mount.fsType);
    if (kernel && kernel->hasLabel) identity.label = kernel->label;
  }
  if (uuid.empty() && kernel) uuid = kernel->uuid;
  std::string serialType = identity.type;
  // Only NTFS writes its serial as 16 digits without dashes.
  if (serialType.empty() && uuid.size() == 16 && HexDigits(uuid).size() == 16) serialType = "ntfs";
  identity.serial = VolumeSerialFromUuid(serialType, uuid);
  // A serial found in the UUID counts as the volume's own; one folded from fsid counts only on
  // zfs.
  bool ownSerial = identity.serial != 0;
  if (identity.serial == 0 && kernel) {
    // Folds the high half onto the low half, e.g. fsid 0x0000000100000002 becomes 0x00000003.
    identity.serial = static_cast<uint32_t>(kernel->fsid ^ kernel->fsid >> 32);
    ownSerial = mount.fsType == "zfs";
  }
  // known needs an own serial plus either probe data or a kernel label.
  identity.known = ownSerial && (probe || (kernel && kernel->hasLabel));
  const uint64_t subvolume = BtrfsSubvolumeId(mount);
  // XOR keeps the base serial recoverable, e.g. 0xC4D5E6F7 with subvolume 257 (0x101) becomes
  // 0xC4D5E7F6.
  if (subvolume != 0 && subvolume != kBtrfsTopSubvolume) identity.serial ^= static_cast<uint32_t>(subvolume);
  return identity;
}

std::wstring FormatVolumeSerial(uint32_t serial) {
  wchar_t text[16];
  // Upper and lower 16 bits as four uppercase hex digits each, e.g. 0xC4D5E6F7 prints "C4D5-E6F7";
  // nine characters and the terminator fit in 16.
  std::swprintf(text, 16, L"%04X-%04X", serial >> 16, serial & 0xFFFF);
  return text;
}

std::wstring WindowsFileSystemName(std::string_view type, std::string_view version) {
  // vfat reads as FAT32 only when the version says so; any other version, empty included, gives
  // FAT.
  if (type == "vfat") return version == "FAT32" ? L"FAT32" : L"FAT";
  if (type == "ntfs" || type == "ntfs3") return L"NTFS";
  if (type == "exfat") return L"exFAT";
  if (type == "iso9660") return L"CDFS";
  if (type == "udf") return L"UDF";
  // Types without a Windows name pass through as their own name, decoded from the OS encoding.
  return platform::DecodeOsName(type);
}

}  // namespace fqx
