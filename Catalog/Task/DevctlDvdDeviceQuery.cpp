/*
 * Adapts the device layer's DeviceQuery to the task's DvdDeviceQuery: Open builds a device entry
 * from the path, Query routes records through a temporary bridge that converts disc-structure
 * records, and Close passes straight through.
 */
#include "Catalog/Task/DevctlDvdDeviceQuery.h"

#include <cerrno>

#include "libfqx/devctl/fqx_device_query.h"

namespace hdx::MakeCatalog {

namespace {

// Hands the device layer's disc-structure records on in the task's form.
class ReceiverBridge : public libfqx_devctl::IDeviceQueryInfoReceiver {
 public:
  explicit ReceiverBridge(DeviceQueryInfoReceiver& receiver) : m_receiver(receiver) {}

  void Receive(const libfqx_devctl::DeviceQueryRecord& record) override {
    // Other record kinds and records without data are dropped.
    if (record.kind != libfqx_devctl::DQ_DVD_STRUCTURE || !record.data) return;
    const auto* structure = static_cast<const libfqx_devctl::DvdStructureData*>(record.data);
    DeviceQueryRecord out;
    out.kind = kDiscStructureRecord;
    out.format = static_cast<int>(structure->format);
    out.data = structure->response;
    // `transferred` is taken from the record's size.
    out.transferred = record.size;
    m_receiver.Receive(out);
  }
  bool WantsQuery(uint32_t group) override { return m_receiver.WantsQuery(static_cast<int>(group)); }

 private:
  DeviceQueryInfoReceiver& m_receiver;
};

class DevctlDvdDeviceQuery : public DvdDeviceQuery {
 public:
  DevctlDvdDeviceQuery() { m_query.m_errorStream = nullptr; }

  int Open(const std::wstring& devicePath) override {
    libfqx_devctl::DeviceEntry entry;
    entry.path = devicePath;
    entry.name = devicePath;
    if (m_query.Open(entry) == 0) return 0;
    const int error = m_query.OpenFailureReason().error;
    // A failure reported with error 0 becomes EIO, so callers always see a nonzero result on
    // failure.
    return error != 0 ? error : EIO;
  }
  void Query(DeviceQueryInfoReceiver& receiver) override {
    ReceiverBridge bridge(receiver);
    // The bridge lives only in this stack frame, so the pointer is cleared once Query returns.
    m_query.m_receiver = &bridge;
    m_query.Query();
    m_query.m_receiver = nullptr;
  }
  void Close() override { m_query.Close(); }

 private:
  libfqx_devctl::DeviceQuery m_query;
};

}  // namespace

std::unique_ptr<DvdDeviceQuery> MakeDevctlDvdDeviceQuery() { return std::make_unique<DevctlDvdDeviceQuery>(); }

}  // namespace hdx::MakeCatalog
