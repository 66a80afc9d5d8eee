// What the DVD information task needs of the device layer: open an optical
// drive's block device, run its queries, and hand each result record to a
// receiver. The device layer installs a factory of its queries; without
// one the task records nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hdx::MakeCatalog {

// The kind of a disc-structure record (READ DVD STRUCTURE).
inline constexpr int kDiscStructureRecord = 33;

// One result record of a device query.
struct DeviceQueryRecord {
  int kind = 0;
  int format = 0;                  // a disc structure's format code
  const uint8_t* data = nullptr;   // the response as the device gave it
  size_t transferred = 0;          // bytes the device really transferred
};

class DeviceQueryInfoReceiver {
 public:
  virtual ~DeviceQueryInfoReceiver() = default;
  virtual void Receive(const DeviceQueryRecord& record) = 0;
  // Whether the optional query of `kind` is to be run.
  virtual bool WantsQuery(int kind) = 0;
};

class DvdDeviceQuery {
 public:
  virtual ~DvdDeviceQuery() = default;
  // Opens the block device at `devicePath`; 0, or the errno of the failure.
  virtual int Open(const std::wstring& devicePath) = 0;
  // Runs the device's queries, handing every result to `receiver`.
  virtual void Query(DeviceQueryInfoReceiver& receiver) = 0;
  virtual void Close() = 0;
};

using DvdDeviceQueryFactory = std::function<std::unique_ptr<DvdDeviceQuery>()>;

// Installs the factory (empty: none) and returns the previous one. Before
// a run starts only.
DvdDeviceQueryFactory SetDvdDeviceQueryFactory(DvdDeviceQueryFactory factory);
const DvdDeviceQueryFactory& GetDvdDeviceQueryFactory();

}  // namespace hdx::MakeCatalog
