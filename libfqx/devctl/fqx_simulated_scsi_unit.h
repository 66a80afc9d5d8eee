// SCSI answers for devices without a SCSI layer (NVMe, virtio, loop, MMC,
// image files): INQUIRY, TEST UNIT READY, READ CAPACITY and READ come from
// the device's size and bytes; every other command is refused with ILLEGAL
// REQUEST, as a device that does not know it would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "libfqx/devctl/fqx_devctl_backend.h"

namespace libfqx_devctl {

struct SimulatedUnitFacts {
  uint8_t peripheralType = 0;
  bool removable = false;
  uint32_t sectorSize = 512;
  uint64_t sectorCount = 0;
  std::string vendor;    // up to 8 characters
  std::string product;   // up to 16
  std::string revision;  // up to 4
};

using ByteReader = std::function<int64_t(uint64_t offset, void* buffer, size_t size)>;

// Always true (the command was "sent"); the answer is in `result`.
bool AnswerSimulatedCommand(const SimulatedUnitFacts& facts, const ByteReader& read,
                            const ScsiRequest& request, ScsiResult* result);

// CHECK CONDITION, fixed-format sense with key 5 (ILLEGAL REQUEST) and
// additional sense code `asc`.
void SetIllegalRequest(ScsiResult* result, uint8_t asc = 0x20);

}  // namespace libfqx_devctl
