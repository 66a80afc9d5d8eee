// Recorded device answers: a replay backend that answers from a text, and a
// recorder around any backend that writes such a text.
//
// The text: one answer a line, "#" starts a comment, fields separated by
// blanks; CDBs, statuses and data in hexadecimal (two digits a byte, no
// separators), numbers in decimal. Data is padded with zero bytes, so an
// answer of zeros alone has none.
//   scsi CDB STATUS [DATA]   answers that exact CDB; several lines for one
//                            CDB answer in turn, the last one repeating.
//                            Status 00: DATA zero-padded to the transfer
//                            length; 02: DATA is the sense.
//   ata identify|smart-values|smart-thresholds [DATA]   (512 bytes, padded)
//   block SECTOR-SIZE SECTOR-COUNT
//   sector LBA [DATA]        (one sector, padded)
//   device drive|volume|port|other [removable] [optical]
//   address HOST CHANNEL TARGET LUN
//   geometry CYLINDERS HEADS SECTORS-PER-TRACK
//   partition NUMBER START-BYTE TYPE
//   capabilities MAX-TRANSFER-BYTES SEGMENTS ALIGNMENT-MASK TAGGED
//   refused ERRNO            the kernel refused SCSI pass-through
//   unit CHANNEL TARGET LUN CLAIMED [INQUIRY]   a unit of the device's host,
//                            in the host's order; CLAIMED and TAGGED 0 or 1
// Anything not answered fails as a refusing device would: ILLEGAL REQUEST.
// Without a device line the replay is a physical drive, without an address
// line the unit 0-0-0, without unit lines a device without a host list.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libfqx/devctl/fqx_devctl_backend.h"

namespace libfqx_devctl {

// Parses `text`; null with "line N: reason" in `error` when a line does
// not parse.
std::unique_ptr<DeviceBackend> ParseReplay(const std::string& text, std::string* error);

// Opens replays: a path named in `texts` answers from that text; any other
// path is a replay file read from disk. A path in `refused` fails with its
// failure instead.
class ReplayDeviceOpener : public DeviceOpener {
 public:
  std::unique_ptr<DeviceBackend> Open(const std::string& path, bool write,
                                      OpenFailure* failure) override;

  std::map<std::string, std::string> texts;
  std::map<std::string, OpenFailure> refused;
};

// Opens through `inner` and wraps every backend so that its answers are
// appended to `*log` in the replay text. `inner` and `log` must outlive
// the backends.
class RecordingDeviceOpener : public DeviceOpener {
 public:
  RecordingDeviceOpener(DeviceOpener& inner, std::string* log) : m_inner(inner), m_log(log) {}
  std::unique_ptr<DeviceBackend> Open(const std::string& path, bool write,
                                      OpenFailure* failure) override;

 private:
  DeviceOpener& m_inner;
  std::string* m_log;
};

}  // namespace libfqx_devctl
