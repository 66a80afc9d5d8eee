// The device inspector's report of one device, headless: what the dialog's
// "調査" shows and hdx-devreport prints.
#pragma once

#include <string>

#include "libfqx/devctl/fqx_device_query.h"

namespace libfqx_devctl {

struct DeviceReport {
  bool opened = false;
  std::string text;     // the report, lines ending in "\n"
  OpenFailure failure;  // why it did not open
  // The errno of the kernel's refusal of SCSI pass-through; the report
  // then holds what the block device tells. 0 when nothing was refused.
  int passThroughRefused = 0;
  bool partition = false;  // the device is a partition node
};

// Opens `entry` and runs every query with the inspector's printer settings.
DeviceReport MakeDeviceReport(const DeviceEntry& entry);

// One line (no line end) saying that `name` did not open and why, naming
// the group that grants access when access was refused:
//   sda: Permission denied (members of the group "disk" may open it)
std::string DescribeOpenFailure(const std::string& name, const OpenFailure& failure);
// One line (no line end) saying that the SCSI commands to `name` were
// refused, and why; empty when nothing was refused:
//   sda1: SCSI pass-through refused: Inappropriate ioctl for device (...)
std::string DescribePassThroughRefusal(const std::string& name, const DeviceReport& report);

}  // namespace libfqx_devctl
