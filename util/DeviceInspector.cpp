/*
 * Lists the drives the inspector shows, and builds each drive's list line and its full report.
 * ListInspectorDrives turns each mount entry that is not a network mount into a kernel
 * block-device name through sysfs. It uses the major:minor link, or the /dev source when the major
 * is 0. It then appends the optical devices found under the sysfs block directory, skipping names
 * already listed. ProbeDriveLine opens a drive through a device query whose receiver keeps the
 * selected unit's inquiry data, and FormatDriveLine renders that data. InvestigateDrive instead
 * builds the full device report and puts any pass-through refusal line before it.
 */
#include "util/DeviceInspector.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <iterator>

#include "libfqx/devctl/fqx_device_report.h"
#include "libfqx/devctl/fqx_report_format.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "platform/codepage.h"

// Only a device record with a target entry carries inquiry data; other records leave the receiver
// untouched, so m_haveData stays 0 if none arrives.
void DeviceInquiryDataReceiver::Receive(const libfqx_devctl::DeviceQueryRecord& record) {
  if (record.kind != libfqx_devctl::DQ_DEVICE || record.target == nullptr || record.target->entry == nullptr) return;
  const libfqx_devctl::ScsiInquiryEntry& unit = *record.target->entry;
  // Zeroing first leaves any bytes the unit did not send as zeros, which FormatDriveLine still
  // reads (bytes 0, 1 and 8 to 35).
  std::memset(m_inquiryData, 0, sizeof m_inquiryData);
  // Takes the smallest of the buffer's 40 bytes, the bytes the entry holds and the length it
  // reports; an inquiryLength of 36 with 96 bytes held copies 36.
  const size_t n = std::min<size_t>({sizeof m_inquiryData, unit.inquiryData.size(), unit.inquiryLength});
  std::memcpy(m_inquiryData, unit.inquiryData.data(), n);
  // Each id keeps only its low 8 bits.
  m_pathId = static_cast<uint8_t>(unit.pathId);
  m_targetId = static_cast<uint8_t>(unit.targetId);
  m_lun = static_cast<uint8_t>(unit.lun);
  m_haveData = 1;
}

namespace hdx {
namespace {

// Resolves the sysfs major:minor link and keeps its last path component: 8:1 resolving to
// .../block/sda/sda1 gives "sda1". A link that does not resolve gives an empty name, which add
// skips.
std::string KernelName(const std::string& sysRoot, uint32_t major, uint32_t minor) {
  char buffer[PATH_MAX];
  const std::string link = sysRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  if (::realpath(link.c_str(), buffer) == nullptr) return std::string();
  const std::string real = buffer;
  return real.substr(real.rfind('/') + 1);
}

// btrfs shows numbers of its own (0:N); its source names the device. A
// name sysfs does not know is no device.
std::string SourceKernelName(const std::string& sysRoot, const std::string& source) {
  // Only sources under /dev/ can name a device; any other source gives an empty name.
  if (source.rfind("/dev/", 0) != 0) return std::string();
  char buffer[PATH_MAX];
  // A symlinked node resolves to its target; if realpath fails, the source is used as written.
  const std::string device = ::realpath(source.c_str(), buffer) ? std::string(buffer) : source;
  const std::string name = device.substr(device.rfind('/') + 1);
  struct stat st;
  if (name.empty() || ::stat((sysRoot + "/class/block/" + name).c_str(), &st) != 0) return std::string();
  return name;
}

bool IsOptical(const std::string& sysRoot, const std::string& name) {
  // Names starting with "sr" count as optical without reading sysfs. Otherwise the SCSI type file
  // must read 5; a missing or unreadable file fails the read, so the device is not optical.
  if (name.rfind("sr", 0) == 0) return true;
  std::ifstream type(sysRoot + "/block/" + name + "/device/type");
  int value = -1;
  return (type >> value) && value == 5;
}

}  // namespace

std::vector<InspectorDrive> ListInspectorDrives(const std::string& mountInfo, const std::string& sysRoot) {
  std::vector<InspectorDrive> drives;
  // Keeps the first occurrence of each name in the order added, found by a linear scan; the path
  // is always "/dev/" plus the kernel name.
  auto add = [&](const std::string& name) {
    if (name.empty()) return;
    const std::wstring wide = platform::DecodeOsName(name);
    for (const InspectorDrive& d : drives) {
      if (d.name == wide) return;
    }
    drives.push_back({wide, platform::DecodeOsName("/dev/" + name)});
  };
  for (const fqx::FqxMountEntry& mount : fqx::DriveMounts(fqx::ParseMountInfo(mountInfo))) {
    if (fqx::IsNetworkMount(mount)) continue;
    // A major of 0 means the numbers are not the block device's own, so the mount source is
    // resolved instead.
    add(mount.major != 0 ? KernelName(sysRoot, mount.major, mount.minor) : SourceKernelName(sysRoot, mount.source));
  }
  std::vector<std::string> optical;
  if (DIR* dir = ::opendir((sysRoot + "/block").c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && IsOptical(sysRoot, name)) optical.push_back(name);
    }
    ::closedir(dir);
  }
  // Sorting makes the order independent of readdir's; it is by text, so "sr10" comes before "sr2".
  std::sort(optical.begin(), optical.end());
  for (const std::string& name : optical) add(name);
  return drives;
}

std::vector<InspectorDrive> ListInspectorDrives() {
  std::ifstream in("/proc/self/mountinfo");
  // An unreadable mountinfo gives empty text, and then only the optical drives are listed.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ListInspectorDrives(text);
}

std::string FormatDriveLine(const std::wstring& name, const DeviceInquiryDataReceiver* inquiry) {
  const std::string narrow = platform::EncodeOsName(name);
  if (inquiry == nullptr || !inquiry->m_haveData) return libfqx_devctl::FormatText("%4s", narrow.c_str());
  const uint8_t* data = inquiry->m_inquiryData;
  // Bytes 8 to 35 are the vendor, product and revision text. The low 5 bits of byte 0 are the
  // peripheral device type, and bit 7 of byte 1 marks a removable medium.
  return libfqx_devctl::FormatText("%4s %X-%X-%X %28s - %23s %3s", narrow.c_str(), inquiry->m_pathId,
                                   inquiry->m_targetId, inquiry->m_lun,
                                   libfqx_devctl::CopyInquiryText(data + 8, 28).c_str(),
                                   libfqx_devctl::GetPeripheralTypeName(data[0] & 0x1F),
                                   (data[1] & 0x80) ? "RMB" : "FIX");
}

std::string ProbeDriveLine(const InspectorDrive& drive) {
  libfqx_devctl::DeviceEntry entry;
  entry.path = drive.path;
  entry.name = drive.name;
  DeviceInquiryDataReceiver receiver;
  libfqx_devctl::DeviceQuery query;
  query.m_errorStream = nullptr;
  query.m_receiver = &receiver;
  // Close runs whether or not Open succeeded; a failed open passes null, so the short line is used
  // even if the receiver got data.
  const bool opened = query.Open(entry) == 0;
  query.Close();
  return FormatDriveLine(drive.name, opened ? &receiver : nullptr);
}

std::string InvestigateDrive(const InspectorDrive& drive) {
  libfqx_devctl::DeviceEntry entry;
  entry.path = drive.path;
  entry.name = drive.name;
  const libfqx_devctl::DeviceReport report = libfqx_devctl::MakeDeviceReport(entry);
  // A drive that does not open gives a single newline-ended line and no report.
  if (!report.opened) {
    return libfqx_devctl::DescribeOpenFailure(platform::EncodeOsName(drive.name), report.failure) + "\n";
  }
  // Said before the report, whose sections then lack the unit's own data.
  const std::string refusal = libfqx_devctl::DescribePassThroughRefusal(platform::EncodeOsName(drive.name), report);
  // An empty refusal leaves the report alone; otherwise the refusal and a newline come first.
  return refusal.empty() ? report.text : refusal + "\n" + report.text;
}

}  // namespace hdx
