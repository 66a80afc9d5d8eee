/*
 * Reads DVD disc-structure data from the optical drive behind the catalog's root and stores it as
 * catalog extensions. Run resolves the drive's device node from the mount table and builds a query
 * from a replaceable factory. It opens the device and lets the query feed records to a
 * DvdInfoReceiver. The receiver parses two structure formats into extension blocks, each replacing
 * any earlier extension with the same name.
 */
#include "Catalog/Task/ReadDvdInfoTask.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/ReadFileModule.h"
#include "Main/LogQueue.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/shell/fqx_volume_system.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"

namespace hdx::MakeCatalog {
namespace {

DvdDeviceQueryFactory& Factory() {
  // A function-local static, created on first use. SetDvdDeviceQueryFactory swaps it and returns
  // the previous one so a caller can restore it.
  static DvdDeviceQueryFactory factory;
  return factory;
}

// The structure bytes a disc-structure response holds: its claimed length
// (which counts the two reserved bytes after it), bounded by what the
// device transferred; -1 for a response too short to say.
long StructureBytes(const DeviceQueryRecord& record) {
  if (!record.data || record.transferred < 4) return -1;
  // The first two bytes hold the big-endian length. For example, a claimed 2050 with 100 bytes
  // transferred gives min(2050, 98) − 2 = 96 structure bytes.
  const long claimed = (static_cast<long>(record.data[0]) << 8) | record.data[1];
  const long present = static_cast<long>(record.transferred) - 2;
  return std::min(claimed, present) - 2;
}

}  // namespace

DvdDeviceQueryFactory SetDvdDeviceQueryFactory(DvdDeviceQueryFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

const DvdDeviceQueryFactory& GetDvdDeviceQueryFactory() { return Factory(); }

void DvdInfoReceiver::Receive(const DeviceQueryRecord& record) {
  if (record.kind != kDiscStructureRecord || !m_catalog) return;
  const long bytes = StructureBytes(record);
  // The four header bytes are added back to get the response size handed to the parser; a response
  // too short to say gives 0.
  const size_t size = bytes < 0 ? 0 : static_cast<size_t>(bytes) + 4;
  if (record.format == 0x0E) {
    DvdPreRecordedInfo info;
    // Each format has its own minimum structure length, checked before parsing; short or
    // unparsable responses are ignored.
    if (bytes < 64 || !DvdPreRecordedInfo::FromResponse(record.data, size, &info)) return;
    auto extension = std::make_shared<CatalogExtensionDvdPreRecordedInfoInLeadIn>();
    extension->m_block = info.Pack();
    Replace(std::move(extension));
  } else if (record.format == 0x00) {
    DvdPhysicalFormatInfo info;
    if (bytes < 17 || !DvdPhysicalFormatInfo::FromResponse(record.data, size, &info)) return;
    auto extension = std::make_shared<CatalogExtensionDvdPhysicalFormatInfo>();
    extension->m_block = info.Pack();
    Replace(std::move(extension));
  }
}

void DvdInfoReceiver::Replace(std::shared_ptr<CatalogExtension> record) {
  const std::wstring name = record->GetName();
  // Same-named extensions are removed first so the catalog keeps only the newest one; null entries
  // are skipped.
  std::erase_if(m_catalog->m_extensions,
                [&](const std::shared_ptr<CatalogExtension>& old) { return old && old->GetName() == name; });
  m_catalog->AddExtension(std::move(record));
}

std::wstring OpticalDeviceOf(const std::wstring& mountPoint) {
  fqx::FqxVolumeSystem& system = fqx::GetVolumeSystem();
  // The mount point is encoded to the OS name form so it can be compared with the mount table's
  // entries.
  const std::string point = platform::EncodeOsName(mountPoint);
  for (const fqx::FqxMountEntry& mount : fqx::DriveMounts(fqx::ParseMountInfo(system.ReadMountInfo()))) {
    if (mount.mountPoint != point) continue;
    // The first entry whose mount point matches decides the result: a drive that is not a CD-ROM,
    // or a source outside /dev/, gives no device.
    if (fqx::DriveTypeOf(mount, system.BlockDevice(mount)) != fqx::DRIVE_CDROM) return std::wstring();
    if (mount.source.rfind("/dev/", 0) != 0) return std::wstring();
    return platform::DecodeOsName(mount.source);
  }
  return std::wstring();
}

int ReadDvdInfoTask::Run() {
  // −1 only when there is no context. Every other exit returns 0, including a missing factory,
  // drive, catalog or device, so missing DVD data does not fail the run.
  if (!m_context) return -1;
  const DvdDeviceQueryFactory& factory = GetDvdDeviceQueryFactory();
  if (!factory || !m_context->drive || !m_context->catalog) return 0;
  const std::wstring device = OpticalDeviceOf(m_context->drive->m_root);
  if (device.empty()) return 0;
  std::unique_ptr<DvdDeviceQuery> query = factory();
  if (!query) return 0;
  // A nonzero result from Open is an error code. It is logged with its reason text and the device,
  // and the log is flushed right away.
  if (const int error = query->Open(device)) {
    QueueLogLine(fqx::FormatString(L"error: デバイスを開けませんでした [%s] (%s)", ReadErrorReason(error).c_str(),
                                   device.c_str()));
    FlushLog();
    return 0;
  }
  DvdInfoReceiver receiver(m_context->catalog);
  query->Query(receiver);
  // The device is closed once the query has delivered all its records to the receiver.
  query->Close();
  return 0;
}

}  // namespace hdx::MakeCatalog
