// A query receiver for the tests: keeps the kind of every record, with the
// sizes each kind-0 record showed, and answers the groups the test allows.
#pragma once

#include <set>
#include <vector>

#include "libfqx/devctl/fqx_device_query.h"

namespace hdxtest {

// One per partition-entry record: its index and depth, the extended base and table sector, and
// byte 4 of the raw entry.
struct SeenPartition {
  uint32_t index, depth;
  uint64_t base, table;
  uint8_t type;
};

class QueryRecorder : public libfqx_devctl::IDeviceQueryInfoReceiver {
 public:
  // Every record's kind is appended first, so `kinds` keeps all records in arrival order while the
  // other vectors keep only the kinds they pick out; `r.data` is cast by kind, so each kind must
  // carry the payload type named here.
  void Receive(const libfqx_devctl::DeviceQueryRecord& r) override {
    kinds.push_back(r.kind);
    using namespace libfqx_devctl;
    // Lun and target id are kept only when both target and entry are present, so `units` can hold
    // fewer items than there are DQ_DEVICE records.
    if (r.kind == DQ_DEVICE && r.target && r.target->entry) {
      units.push_back(r.target->entry->lun);
      targets.push_back(r.target->entry->targetId);
    }
    // A DQ_SIZES record must carry a target, since its sector size and count are read from it.
    if (r.kind == DQ_SIZES) sizes.push_back({r.target->sectorSize, r.target->sectorCount});
    if (r.kind == DQ_PARTITION_ENTRY) {
      const auto& d = *static_cast<const PartitionEntryData*>(r.data);
      partitions.push_back({d.index, d.depth, d.extendedBase, d.tableSector, d.entry[4]});
    }
    if (r.kind == DQ_DISC_FORMAT) {
      for (const auto& node : static_cast<const VolumeDescriptorList*>(r.data)->nodes) {
        descriptors.push_back({node.id, node.sector});
      }
    }
    if (r.kind == DQ_DVD_STRUCTURE) {
      const auto& d = *static_cast<const DvdStructureData*>(r.data);
      dvd.push_back({d.format, d.length});
    }
    if (r.kind == DQ_MODE_SENSE) modeCdb.push_back(static_cast<const ModeSenseData*>(r.data)->cdbSize);
    if (r.kind == DQ_SECTOR0_FORMAT) formats.push_back(*static_cast<const uint32_t*>(r.data));
  }
  // Any group is wanted unless a test has put it in `unwanted`.
  bool WantsQuery(uint32_t group) override { return !unwanted.count(group); }

  // Counts arrivals of one kind: kinds {0, 3, 0} gives Count(0) == 2.
  size_t Count(uint32_t kind) const {
    size_t n = 0;
    for (uint32_t k : kinds) n += k == kind;
    return n;
  }

  std::set<uint32_t> unwanted;
  std::vector<uint32_t> kinds;
  std::vector<uint32_t> units;    // lun of each kind-0 record
  std::vector<uint32_t> targets;  // and its target id
  std::vector<std::pair<uint32_t, uint64_t>> sizes;
  std::vector<SeenPartition> partitions;
  std::vector<std::pair<uint32_t, uint32_t>> descriptors;
  std::vector<std::pair<uint32_t, uint32_t>> dvd;
  std::vector<uint32_t> modeCdb;
  std::vector<uint32_t> formats;
};

}  // namespace hdxtest
