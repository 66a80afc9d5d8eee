// What the device inspector does without a window: which drives it lists,
// the list line of each, and the report of one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libfqx/devctl/fqx_device_query.h"
#include "libfqx/devctl/fqx_text_stream.h"

// Keeps the inquiry data of the unit the open selects (record kind 0) and
// asks for no optional query.
class DeviceInquiryDataReceiver : public libfqx_devctl::IDeviceQueryInfoReceiver {
 public:
  void Receive(const libfqx_devctl::DeviceQueryRecord& record) override;
  bool WantsQuery(uint32_t) override { return false; }

  uint8_t m_inquiryData[40] = {};
  uint8_t m_pathId = 0, m_targetId = 0, m_lun = 0;
  uint8_t m_haveData = 0;
};

// The report's text, gathered for the report box.
class TextBuffer : public libfqx_devctl::TextStreamBase {
 public:
  void Write(const char* text) override { m_text += text; }
  std::string m_text;
};

namespace hdx {

// A drive as the inspector lists it: the kernel's name of its block device
// ("sr0", "sda1") and the device node.
struct InspectorDrive {
  std::wstring name;
  std::wstring path;
};

// The block devices behind the drives of `mountInfo` (in mount-point
// order), then every optical drive of `sysRoot`/block not listed yet, disc
// or not. Network shares and devices sysfs does not know are left out.
std::vector<InspectorDrive> ListInspectorDrives(const std::string& mountInfo, const std::string& sysRoot = "/sys");
// The same for this machine.
std::vector<InspectorDrive> ListInspectorDrives();

// "%4s %X-%X-%X %28s - %23s %3s" with the inquiry data, or "%4s" with the
// name alone when there is none.
std::string FormatDriveLine(const std::wstring& name, const DeviceInquiryDataReceiver* inquiry);
// Opens the drive and formats its line; a drive that does not open or
// gives no inquiry data gets the short line.
std::string ProbeDriveLine(const InspectorDrive& drive);
// The full report; for a drive that does not open, one line naming it, the
// reason and the group that grants access. A line saying that the kernel
// refused the drive's SCSI commands comes before a report without them.
std::string InvestigateDrive(const InspectorDrive& drive);

}  // namespace hdx
