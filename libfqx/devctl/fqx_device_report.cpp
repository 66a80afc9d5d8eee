/*
 * Opens the device of one entry, runs its query with every record going to an info printer that
 * writes into a string, and keeps that text in a DeviceReport. The two Describe functions turn a
 * failed open, or a refused SCSI pass-through, into one line of text for a named device.
 */
#include "libfqx/devctl/fqx_device_report.h"

#include <cstring>

#include "libfqx/devctl/fqx_device_query_info_printer.h"

namespace libfqx_devctl {

DeviceReport MakeDeviceReport(const DeviceEntry& entry) {
  DeviceReport report;
  DeviceQuery query;
  query.m_errorStream = nullptr;
  if (query.Open(entry) != 0) {
    report.failure = query.OpenFailureReason();
    // An open failure with neither an errno nor a detail gets a fixed detail, so
    // DescribeOpenFailure does not fall back to the strerror text of 0.
    if (report.failure.error == 0 && report.failure.detail.empty()) {
      report.failure.detail = "no SCSI unit answers";
    }
    return report;
  }
  report.opened = true;
  report.passThroughRefused = query.DeviceFacts().passThroughRefused;
  report.partition = query.DeviceFacts().kind == DEVICE_PATH_VOLUME;
  StringTextStream text;
  DeviceQueryInfoPrinter printer(&text);
  printer.UseInspectorSettings();
  // The printer must be the receiver before Query runs; the text is taken only after Close.
  query.m_receiver = &printer;
  query.Query();
  query.Close();
  report.text = text.Text();
  return report;
}

std::string DescribeOpenFailure(const std::string& name, const OpenFailure& failure) {
  std::string line = name + ": ";
  if (!failure.detail.empty()) {
    line += failure.detail;
  } else {
    line += std::strerror(failure.error);
  }
  // The group note is added after either the detail or the errno text.
  if (!failure.group.empty()) {
    line += " (members of the group \"" + failure.group + "\" may open it)";
  }
  return line;
}

std::string DescribePassThroughRefusal(const std::string& name, const DeviceReport& report) {
  // An errno of 0 means pass-through was accepted, and the caller gets an empty string.
  if (report.passThroughRefused == 0) return std::string();
  std::string line = name + ": SCSI pass-through refused: " + std::strerror(report.passThroughRefused);
  if (report.partition) {
    line += " (the kernel takes SCSI commands for a partition only from a process with CAP_SYS_RAWIO)";
  }
  return line;
}

}  // namespace libfqx_devctl
