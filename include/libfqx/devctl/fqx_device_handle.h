// One opened device and the requests the Windows design sent to it as
// device-control codes. Here each request is answered from the backend
// (fqx_devctl_backend.h) in the Windows record layout that the query and
// the report read, so those keep one meaning on every platform.
// One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "libfqx/devctl/fqx_devctl_backend.h"

namespace libfqx_devctl {

enum : uint32_t {
  DEVICE_OPEN_READ = 0x01,
  DEVICE_OPEN_WRITE = 0x02,
  DEVICE_OPEN_SHARE_READ = 0x10,    // no meaning here
  DEVICE_OPEN_SHARE_WRITE = 0x20,   // no meaning here
  DEVICE_OPEN_OVERLAPPED = 0x40,    // requests always wait for their answer here
  DEVICE_OPEN_NO_BUFFERING = 0x80,  // no meaning here
};

// The requests, by their Windows names. Output layouts (little-endian):
//   IOCTL_SCSI_GET_ADDRESS        8: length 8, port, path id, target, lun
//   IOCTL_SCSI_GET_INQUIRY_DATA   the SCSI_ADAPTER_BUS_INFO bytes (4096)
//   IOCTL_SCSI_GET_CAPABILITIES   24: IO_SCSI_CAPABILITIES
//   IOCTL_DISK_GET_DRIVE_GEOMETRY, IOCTL_STORAGE_GET_MEDIA_TYPES,
//   IOCTL_CDROM_GET_DRIVE_GEOMETRY  24: DISK_GEOMETRY
//   IOCTL_DISK_GET_PARTITION_INFO 32: PARTITION_INFORMATION
//   IOCTL_DISK_GET_LENGTH_INFO    8: the length in bytes
//   IOCTL_CDROM_READ_TOC          804: READ TOC format 0, addresses as MSF
//   SMART_GET_VERSION             24: GETVERSIONINPARAMS
enum class DeviceRequest {
  IOCTL_SCSI_GET_ADDRESS,
  IOCTL_SCSI_GET_INQUIRY_DATA,
  IOCTL_SCSI_GET_CAPABILITIES,
  IOCTL_DISK_GET_DRIVE_GEOMETRY,
  IOCTL_STORAGE_GET_MEDIA_TYPES,
  IOCTL_CDROM_GET_DRIVE_GEOMETRY,
  IOCTL_DISK_GET_PARTITION_INFO,
  IOCTL_DISK_GET_LENGTH_INFO,
  IOCTL_CDROM_READ_TOC,
  SMART_GET_VERSION,
};

inline constexpr size_t kInquiryDataSize = 4096;
inline constexpr size_t kTocSize = 804;

class DeviceHandle {
 public:
  DeviceHandle() = default;
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;

  // 0, or -1 when already open or the device does not open (the reason is
  // then in LastFailure()). Opens through GetDeviceOpener().
  int Open(const std::wstring& path, uint32_t flags);
  // Non-zero for success. Fails when nothing is open or the backend cannot
  // answer; `returned` gets the bytes written.
  int Control(DeviceRequest request, void* out, size_t outSize, uint32_t* returned);
  // Sets the read position; -1 when nothing is open.
  int Seek(int64_t* position);
  // Reads at the position and moves it; the bytes read or -1.
  int64_t Read(void* buffer, size_t size);
  void Close();
  void CloseHandles();

  bool IsOpen() const { return m_backend != nullptr; }
  const std::wstring& Path() const { return m_path; }
  DevicePathKind Kind() const { return m_kind; }
  uint32_t Flags() const { return m_flags; }
  const OpenFailure& LastFailure() const { return m_failure; }
  // The block layer's facts, read at open.
  const BlockFacts& Facts() const { return m_facts; }
  DeviceBackend* Backend() { return m_backend.get(); }

 private:
  std::wstring m_path;
  DevicePathKind m_kind = DEVICE_PATH_OTHER;
  uint32_t m_flags = 0;
  std::unique_ptr<DeviceBackend> m_backend;
  BlockFacts m_facts;
  OpenFailure m_failure;
  uint64_t m_position = 0;
};

}  // namespace libfqx_devctl
