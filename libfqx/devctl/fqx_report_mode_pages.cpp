// The report's mode pages: the block descriptor, the header's protection
// bits, then each page, decoded when it is one of the known ones and long
// enough, else dumped under its title. Field places follow the SCSI page
// layouts; a field is read only when the page holds it.
#include <algorithm>
#include <iterator>

#include "libfqx/devctl/fqx_device_query_info_printer.h"
#include "libfqx/devctl/fqx_report_format.h"

namespace libfqx_devctl {
namespace {

// Turns a mode sense response into report lines. PrintModeSense bounds the response by its mode
// data length and the record size, and may dump it raw. It then prints the block descriptor and,
// for some units, the write-protect bits, and walks the pages by their length bytes, handing each
// one to PrintModePage. PrintModePage finds the page code in kPages, dumps unknown or short pages,
// and otherwise prints a title and decodes the fields, through a ModeField table and PrintFields
// or by hand. Be, used throughout, joins `bytes` bytes big-endian into 32 bits, so more than four
// bytes would shift the high ones out.
uint32_t Be(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// Picks the text form ValueText gives a field's value; kNumber is the plain ten-wide number.
enum class Show { kNumber, kOnOff, kHex4, kMs, kKbits, kKBps, kKB };

// One field: byte offset into the page, then either a bit field (shift and
// width) or a big-endian number of `bytes` bytes.
struct ModeField {
  const char* label;
  int offset;
  int bytes;  // 0: a bit field of the byte at offset
  // Used only when `bytes` is 0: the field is (byte >> shift) masked to `width` bits.
  int shift;
  int width;
  // kOnOff suits one-bit flags; the unit forms suit multi-byte counts.
  Show show;
};

// Puts the label at column 15 and hands the value to RightTo with column 59, so every decoded
// field shares one layout.
void FieldLine(ITextStream& out, const char* label, const std::string& value) {
  PrintColumns(out, {At(15, label), RightTo(59, value)});
}

// Unit forms pad the number to ten places and then append the unit. kHex4 prints at least four hex
// digits with no padding, and kNumber falls through to the plain %10u after the switch.
std::string ValueText(const ModeField& f, uint32_t v) {
  switch (f.show) {
    case Show::kOnOff: return v ? "ON" : "OFF";
    case Show::kHex4: return FormatText("%04X", v);
    case Show::kMs: return FormatText("%10u ms", v);
    case Show::kKbits: return FormatText("%10ukbit/s", v);
    case Show::kKBps: return FormatText("%10ukBps", v);
    case Show::kKB: return FormatText("%10uKB", v);
    case Show::kNumber: break;
  }
  return FormatText("%10u", v);
}

// Stops at the first field that would run past `size`, not just skipping it. This holds because
// every table lists its fields in non-decreasing offset order, so no later field could fit either.
void PrintFields(ITextStream& out, const uint8_t* page, size_t size, const ModeField* fields, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ModeField& f = fields[i];
    // A bit field needs only its own byte. For example, the two-byte "Recovery Time Limit" at
    // offset 10 needs 12 bytes, so an 11-byte page ends the list just before it.
    const size_t need = static_cast<size_t>(f.offset) + (f.bytes ? f.bytes : 1);
    if (need > size) break;
    // For BITS("Task Set Type", 2, 5, 3) the mask is (1 << 3) - 1 = 7, giving bits 5-7 of byte 2
    // as 0-7.
    const uint32_t v = f.bytes ? Be(page + f.offset, f.bytes) : (page[f.offset] >> f.shift) & ((1u << f.width) - 1);
    FieldLine(out, f.label, ValueText(f, v));
  }
}

// BIT makes a one-bit ON/OFF flag, BITS a multi-bit number and NUM a big-endian number. Entries
// that need a unit form are written out in full.
#define BIT(label, offset, bit) {label, offset, 0, bit, 1, Show::kOnOff}
#define BITS(label, offset, shift, width) {label, offset, 0, shift, width, Show::kNumber}
#define NUM(label, offset, bytes) {label, offset, bytes, 0, 0, Show::kNumber}

// Fields of page 01H; every offset lies inside the 12 bytes that the page's minimum length of 10
// guarantees.
const ModeField kErrorRecovery[] = {
    BIT("Automatic Write Reallocation Enabled", 2, 7), BIT("Automatic Read  Reallocation Enabled", 2, 6),
    BIT("Transfer Block", 2, 5), BIT("Read Continuous", 2, 4), BIT("Enable Early Recovery", 2, 3),
    BIT("Post Error", 2, 2), BIT("Disable Tranfer on Error", 2, 1), BIT("Disable Correction", 2, 0),
    NUM("Read Retry Count", 3, 1), NUM("Correction Span", 4, 1), NUM("Head Offset", 5, 1),
    NUM("Data Strobe Offset", 6, 1), NUM("Write Retry Count", 8, 1), {"Recovery Time Limit", 10, 2, 0, 0, Show::kMs},
};
// Fields of page 02H; the last one, at offset 14, can be cut off by PrintFields when the page is
// shorter than 16 bytes.
const ModeField kDisconnect[] = {
    NUM("Buffer Full Ratio", 2, 1), NUM("Buffer Empty Ratio", 3, 1), NUM("Bus Inactive Limit", 4, 2),
    NUM("Disconnect Time Limit", 6, 2), NUM("Connect Time Limit", 8, 2), NUM("Maximum Burst Size", 10, 2),
    BITS("Data Transfer Disconnect Control", 12, 0, 3), BIT("Disconnect Immediate", 12, 3),
    BITS("Fair Arbitration", 12, 4, 3), BIT("Enable Modify Data Pointers", 12, 7), NUM("First Burst Size", 14, 2),
};
const ModeField kDriveParameters[] = {
    NUM("Number of Cylinders", 2, 3), NUM("Number of Heads", 5, 1),
    NUM("Starting Cylinder-Write Precompensation", 6, 3), NUM("Starting Cylinder-Reduced Write Current", 9, 3),
    NUM("Drive Step Rate", 12, 2), NUM("Landing Zone Cylinder", 14, 3), BITS("Rotational Position Locking", 17, 0, 2),
    NUM("Rotational offset", 18, 1), NUM("Medium rotation rate", 20, 2),
};
// Used only when page 05H's length is at least 30; its first fields are printed by hand in
// PrintModePage.
const ModeField kFlexibleMore[] = {
    NUM("Start Cyl. Write Precompensation", 10, 2), NUM("Start Cyl. Reduced Write Current", 12, 2),
    NUM("Device Step Rate", 14, 2), NUM("Device Step Plus Width", 16, 1), NUM("Head Settle Delay", 17, 2),
    NUM("Motor On Delay", 19, 1), NUM("Motor Off Delay", 20, 1), BIT("Motor ON", 21, 5),
    BIT("Start Sector Number", 21, 6), BIT("True Ready", 21, 7), BITS("Step Plus per Cylinder", 22, 0, 4),
    NUM("Write Compensation", 23, 1), NUM("Head Load Delay", 24, 1), NUM("Head Unload Delay", 25, 1),
};
// Fields of page 08H.
const ModeField kCaching[] = {
    BIT("Write Cache Enable", 2, 2), BIT("Multiplication Factor", 2, 1), BIT("Read Cache Disable", 2, 0),
    BITS("Demand Read Retention Priority", 3, 4, 4), BITS("Write Retention Priority", 3, 0, 4),
    NUM("Disable Pre-fetch Transfer Length", 4, 2), NUM("Minimum Pre-fetch", 6, 2), NUM("Maximum Pre-fetch", 8, 2),
    NUM("Maximum Pre-fetch Ceiling", 10, 2),
};
// The last two entries are left out by PrintModePage when the page length is under 10.
const ModeField kControl[] = {
    BIT("Report Log Exception Condition", 2, 0), BIT("Global Logging Target Save Disable", 2, 1),
    BIT("Descriptor Format Sense Data", 2, 2), BITS("Task Set Type", 2, 5, 3), BITS("Queue Error Managemnt", 3, 1, 2),
    BITS("Queue Algorithm Modifier", 3, 4, 4), BIT("Software Write Protected", 4, 3),
    BITS("Unit Attention Interlocks control", 4, 4, 2), BIT("Report Check", 4, 6), BIT("Task Aborted Status", 5, 6),
    BITS("Autoload Mode", 5, 0, 3), BIT("Application Tag Owner", 5, 7), NUM("Busy Timeout Period", 8, 2),
    NUM("Extended Self-Test Completion Time", 10, 2),
};
// Fields of page 1AH; the two four-byte timers end at byte 11, inside the 12 bytes that its
// minimum length guarantees.
const ModeField kPowerCondition[] = {
    BIT("Idle", 3, 1), BIT("Standby", 3, 0), NUM("Idle Timer", 4, 4), NUM("Standby Timer", 8, 4),
};
// Split from kCapabilitiesRest so that PrintCapabilitiesPage can print the lock status line
// between the two tables.
const ModeField kCapabilitiesMore[] = {
    BIT("Audio Play", 4, 0), BIT("Composite Audio/Video Data Stream", 4, 1), BIT("Digital Port (1)", 4, 2),
    BIT("Digital Port (2)", 4, 3), BIT("Mode 2 From 1", 4, 4), BIT("Mode 2 From 2", 4, 5), BIT("Multi Session", 4, 6),
    BIT("Buffer Under-run Free Recording", 4, 7), BIT("CD-DA Command supported", 5, 0),
    BIT("CD-DA Stream is Accurate", 5, 1), BIT("Sub-channels R-W Reading Supported", 5, 2),
    BIT("R-W Sub-ch De-interleaved & Corrected", 5, 3), BIT("C2 Error Pointers and C2 Block Error", 5, 4),
    BIT("International Standard Recording Code", 5, 5), BIT("Media Catalog #(Uniform Product Code)", 5, 6),
    BIT("Disc Bar Code", 5, 7), BIT("Lock", 6, 0),
};
// Fields of page 2AH from byte 6 on; the entries past the guaranteed 22 bytes are cut off by
// PrintFields on short pages.
const ModeField kCapabilitiesRest[] = {
    BIT("Prevent/Allow Jumper", 6, 2), BIT("Eject", 6, 3), BITS("Loading Mechanism Type", 6, 5, 3),
    BIT("Separate Audio Volume Levels", 7, 0), BIT("Separate Audio Channel Mute", 7, 1),
    BIT("Changer Supports Disc Present", 7, 2), BIT("Software Slot Selection", 7, 3), BIT("Side Change Capable", 7, 4),
    BIT("R through W in Lead-in", 7, 5), {"Maximum Read Speed", 8, 2, 0, 0, Show::kKBps},
    NUM("Number of Volume Levels Supportted", 10, 2), {"Buffer size Supported", 12, 2, 0, 0, Show::kKB},
    {"Current Read Speed", 14, 2, 0, 0, Show::kKBps}, BIT("BCKF", 17, 1), BIT("RCK", 17, 2), BIT("LSBF", 17, 3),
    BITS("Word Length", 17, 4, 2), {"Maximum Write Speed", 18, 2, 0, 0, Show::kKBps},
    {"Current Write Speed", 20, 2, 0, 0, Show::kKBps},
};

#undef BIT
#undef BITS
#undef NUM

struct PageDecoder {
  uint8_t code;
  // Compared with the page's length byte, which leaves out the two code and length bytes.
  uint32_t minimumLength;
  const char* title;  // "%-33s" form when it has a "%", else a text at column 38
};

// Codes missing from this list are always dumped raw. The two title forms are told apart in
// PrintModePage by their two leading spaces.
const PageDecoder kPages[] = {
    {0x01, 10, "    %-33s - Read/Write Error Recovery Parameter\n"},
    {0x02, 14, "    %-33s - Disconnect/Reconnect\n"},
    {0x04, 22, " - Drive Parameter"},
    {0x05, 8, "    %-33s - Flexible Disk Mode\n"},
    {0x08, 10, "    %-33s - Cache Control Parameter\n"},
    {0x09, 7, "    %-33s - Periphery Device Parameter\n"},
    {0x0A, 4, "    %-33s - Control Mode Parameter\n"},
    {0x0B, 6, " - Media Type Parameter"},
    {0x0C, 22, " - Notch/Partition Parameter"},
    {0x0D, 6, " - CD Device Parameters"},
    {0x1A, 10, " - Power Condition"},
    {0x2A, 20, " - MM Capabilities & Mechanical Status"},
};

// The caller passes the value masked to 3 bits. Any value without a name, and any pin without a
// case, such as pin 2, prints "Open".
const char* PinName(int pin, uint32_t value) {
  switch (pin) {
    case 34: return value == 1 ? "Ready" : value == 2 ? "Disk changed" : "Open";
    case 4: return value == 1 ? "In Use" : value == 2 ? "Eject" : value == 3 ? "Head load" : "Open";
    case 1: return value == 1 ? "Disk Change reset" : "Open";
    default: return "Open";
  }
}

// Reads bytes 2, 3 and 6 without checking their range. This works because PrintModePage calls it
// only when the length is at least 20 and the page holds length + 2 bytes, so at least 22 bytes
// are present.
void PrintCapabilitiesPage(ITextStream& out, const uint8_t* p, size_t size) {
  static const char* const kRead[] = {"CD-R", "CD-RW", "DVD-ROM", "DVD-R", "DVD-RAM"};
  // The read flags skip bit 2 and the write flags skip bit 3, so each bit list lines up index by
  // index with its name list.
  static const int kReadBits[] = {0, 1, 3, 4, 5};
  static const char* const kWrite[] = {"CD-R", "CD-R/RW", "Test", "DVD-R", "DVD-RAM"};
  static const int kWriteBits[] = {0, 1, 2, 4, 5};
  for (int i = 0; i < 5; ++i) {
    PrintColumns(out, {At(15, i == 0 ? "Read" : ""), At(22, kRead[i]),
                       At(49, FormatText("%10s", (p[2] >> kReadBits[i]) & 1 ? "ON" : "OFF"))});
  }
  for (int i = 0; i < 5; ++i) {
    PrintColumns(out, {At(15, i == 0 ? "Write" : ""), At(22, kWrite[i]),
                       At(49, FormatText("%10s", (p[3] >> kWriteBits[i]) & 1 ? "ON" : "OFF"))});
  }
  PrintFields(out, p, size, kCapabilitiesMore, std::size(kCapabilitiesMore));
  FieldLine(out, "Lock Status", (p[6] >> 1) & 1 ? "LOCKED" : "UNLOCKED");
  PrintFields(out, p, size, kCapabilitiesRest, std::size(kCapabilitiesRest));
  // Past byte 21 each line is guarded by the size it needs, since the page's minimum length covers
  // only up to byte 21.
  if (size >= 24) FieldLine(out, "Copy Management Revision Supported", FormatText("%04XH", Be(p + 22, 2)));
  if (size >= 28) FieldLine(out, "Rotation Control Selected", FormatText("%10u", p[27] & 3));
  if (size >= 30) FieldLine(out, "Current Write Speed Selected", FormatText("%10ukBps", Be(p + 28, 2)));
  if (size >= 32) {
    const uint32_t descriptors = Be(p + 30, 2);
    // Each four-byte descriptor at 32 + 4i must fit entirely. For example, with size 40 and a
    // count of 5, i = 0 (ends at 36) and i = 1 (ends at 40) are printed, and i = 2 (ends at 44)
    // stops the loop.
    for (uint32_t i = 0; i < descriptors && 32 + 4 * size_t{i} + 4 <= size; ++i) {
      const uint8_t* d = p + 32 + 4 * i;
      // Prints the descriptor's index as the block number, with the speed taken from its bytes
      // 2-3.
      PrintColumns(out, {At(15, "Write Speed Performance Desciptor #"),
                         RightTo(79, FormatText("Block #%3u %18s", i, FormatText("%ukBps", Be(d + 2, 2)).c_str()))});
    }
  }
}

}  // namespace

// Needs both the data and the target. The target's inquiry entry decides whether the header's
// protection bits are printed.
void DeviceQueryInfoPrinter::PrintModeSense(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.target == nullptr) return;
  const ModeSenseData& mode = *static_cast<const ModeSenseData*>(r.data);
  const bool six = mode.cdbSize == 6;
  const size_t header = six ? 4 : 8;
  // The length field leaves itself out, so one byte is added for the 6-byte command and two for
  // the 10-byte one. For example, a 10-byte response with length 30 gives 32 bytes, capped by the
  // record size.
  const size_t total = std::min<size_t>(size_t{mode.length} + (six ? 1 : 2), r.size);
  if (total < header) return;
  const uint8_t* d = mode.response;
  ITextStream& out = Out();
  // An array dump takes precedence over a labelled dump, and neither stops the decoding that
  // follows.
  if (m_arrayDump) {
    out.Write(six ? "modeSense (6)\n" : "modeSense (10)\n");
    DumpArray(out, d, total);
  } else if (m_modeDump) {
    DumpLabelled(out, "modeSense", d, total);
  }
  // Capped by the bytes left after the header, so a long descriptor length cannot push the page
  // walk past the response.
  const size_t descriptorLength = std::min<size_t>(mode.descriptorLength, total - header);
  if (descriptorLength >= 8) {
    const uint8_t* b = d + header;
    // Reads the short eight-byte descriptor: byte 0, then bytes 5-7 in parentheses and bytes 1-3
    // last. Any further descriptor bytes are skipped by the walk.
    out.Printf("    modeSense: %-22s (%8u) %10u\n", FormatText("Block Descripter %02XH", b[0]).c_str(), Be(b + 5, 3),
               Be(b + 1, 3));
  }
  const ScsiInquiryEntry* unit = r.target->entry;
  // The device-specific byte is byte 2 of the 6-byte header and byte 3 of the 10-byte header.
  const uint8_t specific = d[six ? 2 : 3];
  // Printed only when the entry has at least two inquiry bytes and the low six bits of the second
  // one are zero.
  if (unit && unit->inquiryData.size() > 1 && (unit->inquiryData[1] & 0x3F) == 0) {
    out.Printf("    modeSense: %-33s %10u\n", "Write Protect", specific >> 7);
    out.Printf("               %-33s %10u\n", "Disable PageOut/Force Unit Access", (specific >> 4) & 1);
  }
  // Each page needs its code and length bytes in range. A zero length ends the walk.
  for (size_t at = header + descriptorLength; at + 2 <= total;) {
    const uint8_t length = d[at + 1];
    if (length == 0) break;
    // A page whose claimed length runs past the response is passed on clipped. PrintModePage then
    // dumps it, and the advance below moves past `total`, which ends the loop.
    const size_t size = std::min<size_t>(size_t{length} + 2, total - at);
    PrintModePage(d + at, size);
    at += size_t{length} + 2;
  }
}

void DeviceQueryInfoPrinter::PrintModePage(const uint8_t* p, size_t size) {
  ITextStream& out = Out();
  // The top two bits are masked off so that only the page code selects the decoder.
  const uint8_t code = p[0] & 0x3F;
  const uint32_t length = p[1];
  const std::string title = FormatText("modeSense: pagecode %02XH size:%3u", code, length);
  const PageDecoder* decoder = nullptr;
  // No break: the last match would win, but each code appears only once in kPages.
  for (const PageDecoder& page : kPages) {
    if (page.code == code) decoder = &page;
  }
  // Decoded only when the page holds all the bytes its length claims.
  if (decoder == nullptr || length < decoder->minimumLength || size < size_t{length} + 2) {
    DumpLabelled(out, title, p, size);
    return;
  }
  // Titles with two leading spaces are printf formats that take the "pagecode" text. The others
  // are plain text placed at column 38.
  if (decoder->title[0] == ' ' && decoder->title[1] == ' ') {
    out.Printf(decoder->title, title.c_str());
  } else {
    PrintColumns(out, {At(4, title), At(38, decoder->title)});
  }
  switch (code) {
    case 0x01: PrintFields(out, p, size, kErrorRecovery, std::size(kErrorRecovery)); break;
    case 0x02: PrintFields(out, p, size, kDisconnect, std::size(kDisconnect)); break;
    case 0x04: PrintFields(out, p, size, kDriveParameters, std::size(kDriveParameters)); break;
    case 0x05:
      // The minimum length of 8 ensures 10 bytes, which covers bytes 2-9: cylinders from bytes
      // 8-9, sectors from byte 5, heads from byte 4 and sector size from bytes 6-7.
      FieldLine(out, "Transfer Rate", FormatText("%10ukbit/s", Be(p + 2, 2)));
      FieldLine(out, "Cyl/Sec/Head sector size", FormatText("%u/%u/%u %u", Be(p + 8, 2), p[5], p[4], Be(p + 6, 2)));
      // A length of 30 ensures 32 bytes, so the pin nibbles and bytes 28-29 are in range.
      if (length >= 30) {
        PrintFields(out, p, size, kFlexibleMore, std::size(kFlexibleMore));
        const struct {
          const char* name;
          int pin;
          uint32_t value;
        } pins[] = {{"PIN34", 34, uint32_t{p[26]} >> 4}, {"PIN4", 4, uint32_t{p[27]} >> 4}, {"PIN1", 1, p[27] & 15u}, {"PIN2", 2, p[26] & 15u}};
        for (const auto& pin : pins) {
          // The whole nibble is printed in hex, but only its low three bits choose the name. For
          // example, PIN34 value 9 prints "9H Ready", because 9 & 7 = 1.
          FieldLine(out, pin.name, FormatText("%1XH %s", pin.value, PinName(pin.pin, pin.value & 7)));
        }
        FieldLine(out, "Medium Rotation Rate", FormatText("%10u", Be(p + 28, 2)));
      }
      break;
    case 0x08: PrintFields(out, p, size, kCaching, std::size(kCaching)); break;
    case 0x09:
      FieldLine(out, "interface ID", FormatText("%04X", Be(p + 2, 2)));
      // Everything from byte 8 on is dumped as one block.
      if (size > 8) DumpLabelled(out, "          vender depended", p + 8, size - 8);
      break;
    // A length of 4 ensures only 6 bytes. The two-byte fields at 8 and 10 are listed only for
    // lengths of 10 or more, and PrintFields cuts off any others that do not fit.
    case 0x0A: PrintFields(out, p, size, kControl, length >= 10 ? std::size(kControl) : std::size(kControl) - 2); break;
    case 0x0B:
      // A length of 6 ensures 8 bytes, so bytes 4-7 are in range.
      FieldLine(out, "Media Type 1-4", FormatText("%02XH %02XH %02XH %02XH", p[4], p[5], p[6], p[7]));
      break;
    case 0x0C:
      // A length of 22 ensures 24 bytes, the last one read being byte 23.
      FieldLine(out, "Nocthed Device", p[2] & 0x80 ? "ON" : "OFF");
      FieldLine(out, "Logical or Physical Notch", p[2] & 0x40 ? "LOGICAL" : "PHYSICAL");
      FieldLine(out, "Maximum Number of Notches", FormatText("%10u", Be(p + 4, 2)));
      FieldLine(out, "Active Notch ", FormatText("%10u", Be(p + 6, 2)));
      FieldLine(out, "Starting Boundary", FormatText("%10u", Be(p + 8, 4)));
      FieldLine(out, "Ending boundary", FormatText("%10u", Be(p + 12, 4)));
      FieldLine(out, "Pages Notched Parameter",
                FormatText("%02X%02X%02X%02X%02X%02X%02X%02X", p[16], p[17], p[18], p[19], p[20], p[21], p[22], p[23]));
      break;
    case 0x0D: {
      static const char* const kTimes[16] = {"Vender-specific", "125ms", "250ms", "500ms", "1s",    "2s",
                                             "4s",              "8s",    "16s",   "32s",   "1min",  "2min",
                                             "4min",            "8min",  "16min", "32min"};
      // Masking to four bits keeps the index inside the 16-entry table.
      FieldLine(out, "Inactivity Timer Multiplier", FormatText("%15s", kTimes[p[3] & 15]));
      FieldLine(out, "MSF# - S Units Per MSF - M Unit", FormatText("%10u", Be(p + 4, 2)));
      FieldLine(out, "MSF# - F Units Per MSF - S Unit", FormatText("%10u", Be(p + 6, 2)));
      break;
    }
    case 0x1A: PrintFields(out, p, size, kPowerCondition, std::size(kPowerCondition)); break;
    case 0x2A: PrintCapabilitiesPage(out, p, size); break;
    default: break;
  }
}

}  // namespace libfqx_devctl
