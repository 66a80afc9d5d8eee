// The device report: a query receiver that turns every record into English
// lines on an ITextStream. The texts are fixed, spelling slips included.
// It keeps nothing between records but its settings. Called on the thread
// that runs the query; no lock.
#pragma once

#include <cstdint>
#include <string>

#include "libfqx/devctl/fqx_device_query.h"
#include "libfqx/devctl/fqx_text_stream.h"

namespace libfqx_devctl {

class DeviceQueryInfoPrinter : public IDeviceQueryInfoReceiver {
 public:
  explicit DeviceQueryInfoPrinter(ITextStream* stream = nullptr) : m_stream(stream) {}

  void Receive(const DeviceQueryRecord& record) override;
  bool WantsQuery(uint32_t group) override;

  // Sizes in 1000s ("k") when set, else in 1024s ("K").
  uint32_t m_decimalUnits = 0;
  // Groups 9, 10, 11, 12, (a byte nothing reads), 14, 15, 16.
  uint8_t m_groupSwitches[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  uint8_t m_identifyDump = 0;
  uint8_t m_modeDump = 0;
  uint8_t m_arrayDump = 0;
  ITextStream* m_stream;  // not owned

  // The settings of the device inspector: decimal units, every group but
  // the VPD pages, no dumps.
  void UseInspectorSettings();

 private:
  ITextStream& Out();
  std::string SizeText(uint64_t bytes) const;

  void PrintDriveLine(const DeviceQueryRecord& r);
  void PrintGeometry(const DeviceQueryRecord& r);
  void PrintPartitionInfo(const DeviceQueryRecord& r);
  void PrintLengthInfo(const DeviceQueryRecord& r);
  void PrintCapabilities(const DeviceQueryRecord& r);
  void PrintFormatHeader(const DeviceQueryRecord& r);
  void PrintFormatLine(const char* title, const DeviceQueryRecord& r, bool disc);
  void PrintPartitionEntry(const DeviceQueryRecord& r);
  void PrintFatBootSector(const DeviceQueryRecord& r, bool fat32);
  void PrintNtfsBootSector(const DeviceQueryRecord& r);
  void PrintToc(const DeviceQueryRecord& r);
  // SCSI and MMC data (fqx_report_scsi.cpp, fqx_report_mode_pages.cpp).
  void PrintVpdPage(const DeviceQueryRecord& r);
  void PrintModeSense(const DeviceQueryRecord& r);
  void PrintModePage(const uint8_t* page, size_t size);
  void PrintDefectList(const DeviceQueryRecord& r);
  void PrintConfiguration(const DeviceQueryRecord& r);
  void PrintDvdStructureList(const DeviceQueryRecord& r);
  void PrintDvdStructure(const DeviceQueryRecord& r);
  // ATA identify and SMART data (fqx_report_ata.cpp).
  void PrintSmartVersion(const DeviceQueryRecord& r);
  void PrintAtaIdentify(const DeviceQueryRecord& r);
  void PrintSmartAttributes(const DeviceQueryRecord& r);
};

const char* GetPartitionTypeName(uint8_t type);
const char* GetProfileName(uint32_t profile);
const char* GetFeatureName(uint32_t feature);
const char* GetDvdFormatName(uint32_t format);
const char* GetSmartAttributeName(uint8_t id);  // null when the table has no row
// The maker code of a drive from the start of its model text; 0 unknown.
int GetDriveMaker(const std::string& model);

}  // namespace libfqx_devctl
