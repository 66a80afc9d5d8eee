// The report's ATA sections: the SMART version, the identify data and the
// SMART attributes with their thresholds.
#include <cinttypes>
#include <strings.h>

#include "libfqx/devctl/fqx_device_query_info_printer.h"
#include "libfqx/devctl/fqx_report_format.h"
#include "libfqx/io/fqx_little_endian.h"

namespace libfqx_devctl {
namespace {

// A row is printed when the bit's value equals condition, so rows with condition 0 name what the
// drive lacks.
struct BitRow {
  int bit;
  int condition;
  const char* name;
};

const BitRow kWord82[] = {
    {14, 1, "NOP command"}, {13, 1, "READ BUFFER command"}, {12, 1, "WRITE BUFFER command"},
    {10, 1, "Host Protected feature set"}, {9, 0, "DEVICE RESET command"}, {8, 0, "SERVICE interrupt"},
    {7, 1, "RELEASE interrupt"}, {6, 1, "LOOK AHEAD"}, {5, 1, "WRITE CACHE"}, {4, 0, "PACKAET command fearure set"},
    {3, 1, "Power Management fearure set"}, {2, 0, "Removable fearure set"}, {1, 1, "Security fearure set"},
    {0, 1, "SMART fearure set"},
};
const BitRow kWord83[] = {
    {13, 1, "FLUSH CACHE EXT command"}, {12, 1, "FLUSH CACHE command"},
    {11, 1, "Device Configuration Overlay command"}, {10, 1, "48-bit Address feature set"},
    {9, 1, "Automatic Acoustic mode"}, {8, 1, "SET Max Security extension"},
    {7, 1, "Set Features Address Offset feature mode"}, {6, 1, "SET FEATURES subcommand required to spin-up"},
    {5, 1, "Power-Up In Standby feature set supported"}, {4, 0, "Removable Media Status Notification feature"},
    {3, 1, "Advanced Power Management feature set"}, {2, 1, "CFA feature set"}, {1, 1, "READ/WRITE DMA QUEUED"},
    {0, 0, "DOWNLOAD MICROCODE command"},
};
const BitRow kWord84[] = {
    {5, 1, "General purpose logging feature set"}, {1, 1, "SMART self-test supported"},
    {0, 0, "SMART error logging supported"},
};
const BitRow kWord85[] = {
    {14, 1, "NOP command"}, {13, 1, "READ BUFFER command"}, {12, 1, "WRITE BUFFER command"},
    {10, 1, "Host Protected Area Feature set"}, {9, 1, "DEVICE RESET command"}, {8, 1, "SERVICE interrupt"},
    {7, 1, "RELEASE interrupt"}, {6, 1, "LOOK AHEAD"}, {5, 1, "WRITE CACHE"}, {4, 1, "PACKAET command fearure set"},
    {3, 1, "Power Management fearure set"}, {2, 1, "Removable fearure set"}, {1, 1, "Security fearure set"},
    {0, 1, "SMART fearure set"},
};
const BitRow kWord86[] = {
    {13, 1, "FLUSH CACHE EXT command"}, {12, 1, "FLUSH CACHE command"},
    {11, 1, "Device Configuration Overlay command"}, {10, 1, "48-bit Address feature set"},
    {9, 1, "Automatic Acoustic mode"}, {8, 1, "SET Max Security extension"},
    {7, 1, "Set Features Address Offset feature mode"},
    {6, 1, "SET FEATURES subcommand required to spin-up after power-up"},
    {5, 1, "Power-Up In Standby feature set supported"}, {4, 1, "Removable Media Status Notification feature"},
    {3, 1, "Advanced Power Management feature set"}, {2, 1, "CFA feature set"}, {1, 1, "READ/WRITE DMA QUEUED"},
    {0, 1, "DOWNLOAD MICROCODE command"},
};
const BitRow kWord87[] = {
    {5, 1, "General purpose logging feature set"}, {1, 1, "SMART self-test supported"},
    {0, 1, "SMART error logging supported"},
};

// The bits are printed most significant first, ending at column 59, and the hex at column 60;
// 0x4021 gives 0100000000100001 and 4021H.
void BitLine(ITextStream& out, const char* label, uint16_t word) {
  std::string bits;
  for (int bit = 15; bit >= 0; --bit) bits += (word >> bit) & 1 ? '1' : '0';
  PrintColumns(out, {At(8, label), RightTo(59, bits), At(60, FormatText("%04XH", word))});
}

template <size_t N>
void BitTable(ITextStream& out, const char* label, uint16_t word, const BitRow (&rows)[N]) {
  BitLine(out, label, word);
  for (const BitRow& row : rows) {
    const unsigned value = (word >> row.bit) & 1;
    if (static_cast<int>(value) != row.condition) continue;
    PrintColumns(out, {RightTo(59, row.name), At(60, FormatText("(bit%2u=%u", static_cast<unsigned>(row.bit), value))});
  }
}

struct SmartName {
  uint8_t id;
  // GetSmartAttributeName does not consult maker.
  int maker;
  const char* name;
};

const SmartName kSmartNames[] = {
    {1, 0, "Raw Read Error Rate"}, {2, 0, "Throughput Performance"}, {3, 0, "Spin Up Time"},
    {4, 0, "Start/Stop Count"}, {5, 0, "Reallocated Sectors Count"}, {6, 0, "Read Channel Margin"},
    {7, 0, "Seek Error Rate"}, {8, 0, "Seek Time Performance"}, {9, 0, "Power-On Hours"},
    {10, 0, "Spin Retry Count"}, {11, 0, "Recalibration Retries"}, {12, 0, "Device Power Cycle Count"},
    {13, 0, "Soft Read Error Rate"}, {191, 0, "Gsense Error Rate"}, {192, 0, "Power off Retract Count"},
    {193, 0, "Load/Unload Cycle Count"}, {194, 0, "Temperature"}, {195, 0, "Hardware ECC Recovered"},
    {196, 0, "Reallocation Event Count"}, {197, 0, "Current Pending Sector Count"},
    {198, 0, "Uncorrectable Sector Count"}, {199, 0, "UltraDMA CRC Error Rate"}, {200, 8, "Multi Zone Error Rate"},
    {200, 1, "Write Error Rate"}, {201, 0, "Soft Read Error Rate"}, {202, 4, "Data Address Mark Errors"},
    {202, 1, "TA Increase Count"}, {203, 4, "ECC Errors"}, {203, 1, "Run Out Cancel"},
    {204, 4, "Soft ECC Correction"}, {204, 1, "Shock Count Write Opern"}, {205, 4, "Thermal Aspirates"},
    {205, 1, "Shock Rate Write Opern"}, {206, 1, "Flying_Height"}, {207, 4, "Spin High Current"},
    {208, 4, "Spin Buzz"}, {209, 4, "Offline Seek Performnce"}, {220, 0, "Disk Shift"},
    {221, 0, "G-Sense Error Rate"}, {222, 0, "Loaded Hours"}, {223, 0, "Load/Unload Retry Count"},
    {224, 0, "Load Friction"}, {225, 0, "Load Cycle Count"}, {226, 0, "Load-in Time"},
    {227, 0, "Torque Amplification Count"}, {228, 0, "Power-off Retract Count"}, {230, 0, "GMR Head Amplitude"},
    {231, 0, "Temperature Celsius"}, {240, 0, "Head Flying Hours"}, {250, 0, "Read Error Retry Rate"},
};

// Identify data is little-endian 16-bit words, so word n sits at byte 2n.
uint16_t Word(const uint8_t* identify, int index) { return fqx::GetU16(identify + 2 * index); }

}  // namespace

// The first row with the id wins: 200 gives "Multi Zone Error Rate". An unlisted id gives nullptr.
const char* GetSmartAttributeName(uint8_t id) {
  for (const SmartName& row : kSmartNames) {
    if (row.id == id) return row.name;
  }
  return nullptr;
}

// Prefixes are tried in table order, and the first match gives the code. The first five prefixes
// ignore case; "IC3", "HDS", "ST3" and "WDC" must match exactly. For example, "ibm-dtla" gives 3,
// "WDC WD800" gives 8, and no match gives 0.
int GetDriveMaker(const std::string& model) {
  const struct {
    const char* prefix;
    bool ignoreCase;
    int code;
  } kMakers[] = {{"FUJITSU", true, 1}, {"IBM", true, 3},    {"IC3", false, 3}, {"HDS", false, 2},
                 {"MAXTOR", true, 4},  {"ST3", false, 6},   {"TOSHIBA", true, 7}, {"WDC", false, 8}};
  for (const auto& m : kMakers) {
    const size_t n = std::char_traits<char>::length(m.prefix);
    if (model.size() < n) continue;
    const bool match = m.ignoreCase ? strncasecmp(model.c_str(), m.prefix, n) == 0 : model.compare(0, n, m.prefix) == 0;
    if (match && m.code != 0) return m.code;
  }
  return 0;
}

void DeviceQueryInfoPrinter::PrintSmartVersion(const DeviceQueryRecord& r) {
  // Needs 24 bytes. Byte 0 is printed as the version; byte 3 is a bit mask whose set bits print
  // the kMap names from bit 0 up, so 0x05 prints Primary master and Secondary master.
  if (r.data == nullptr || r.size < 24) return;
  const uint8_t* v = static_cast<const uint8_t*>(r.data);
  ITextStream& out = Out();
  PrintColumns(out, {At(4, "S.M.A.R.T. Version"), At(39, FormatText("%20u", v[0]))});
  PrintColumns(out, {At(8, "IDE Device map"), At(57, FormatText("%02XH", v[3]))});
  static const char* const kMap[8] = {"IDE Primary master",     "IDE Primary slave",     "IDE Secondary master",
                                      "IDE Secondary slave",    "ATAPI Primary master",  "ATAPI Primary slave",
                                      "ATAPI Secondary master", "ATAPI Secondary slave"};
  for (int bit = 0; bit < 8; ++bit) {
    if (v[3] & (1 << bit)) PrintColumns(out, {RightTo(59, kMap[bit])});
  }
}

void DeviceQueryInfoPrinter::PrintAtaIdentify(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 512) return;
  const uint8_t* id = static_cast<const uint8_t*>(r.data);
  ITextStream& out = Out();
  if (m_identifyDump) DumpAddressed(out, id, 512);
  // Model, firmware and serial are words 27 to 46, 23 to 26 and 10 to 19, read as swapped-byte ATA
  // text.
  const std::string model = CopyAtaText(40, id + 54);
  (void)GetDriveMaker(model);  // worked out as the Windows report does; not shown
  PrintColumns(out, {At(8, "Model"), RightTo(59, model)});
  PrintColumns(out, {At(8, "Firmware"), RightTo(59, CopyAtaText(8, id + 46))});
  PrintColumns(out, {At(8, "Serial Number"), RightTo(59, CopyAtaText(20, id + 20))});
  uint64_t sectors = 0;
  // Without the LBA bit (word 49 bit 9), the capacity stays 0.
  if (Word(id, 49) & 0x0200) {
    const uint16_t w83 = Word(id, 83);
    uint64_t lba48 = 0;
    // The 48-bit count is taken only when word 83 has bit 14 set, bit 15 clear and bit 10 (48-bit
    // feature set) set.
    if ((w83 & 0x4000) && !(w83 & 0x8000) && (w83 & 0x0400)) {
      lba48 = uint64_t{Word(id, 100)} | uint64_t{Word(id, 101)} << 16 | uint64_t{Word(id, 102)} << 32 |
              uint64_t{Word(id, 103)} << 48;
    }
    const uint64_t lba28 = uint64_t{Word(id, 60)} | uint64_t{Word(id, 61)} << 16;
    sectors = lba48;
    // The 28-bit count from words 60 and 61 is used when the 48-bit count is 0, or is under 2^32
    // and smaller than the 28-bit count.
    if (lba48 == 0 || (lba48 < (uint64_t{1} << 32) && lba48 < lba28)) sectors = lba28;
  }
  // Bytes are computed with a fixed 512-byte sector.
  PrintColumns(out, {At(8, "Capacity (LBA)"), At(39, FormatText("%20s", GroupedNumber(static_cast<int64_t>(sectors)).c_str())),
                     At(60, "(" + SizeText(sectors * 512) + ")")});
  // Word 21 is taken in 512-byte units; 512 gives 262,144 bytes.
  const uint16_t buffer = Word(id, 21);
  PrintColumns(out, {At(8, "Buffer size"), At(39, FormatText("%20s", GroupedNumber(buffer).c_str())),
                     At(60, "(" + SizeText(uint64_t{buffer} * 512) + ")")});
  const uint16_t w0 = Word(id, 0);
  // Word 0 bit 15 picks ATAPI or ATA; bits 7, 6 and 2 add a line each.
  PrintColumns(out, {At(8, "Device classificaion"), At(54, FormatText("%04XH", w0))});
  PrintColumns(out, {RightTo(59, (w0 & 0x8000) ? "ATAPI drive" : "ATA drive")});
  if (w0 & 0x0080) PrintColumns(out, {At(34, "Removable cartridge drive")});
  if (w0 & 0x0040) PrintColumns(out, {At(48, "Fixed drive")});
  if (w0 & 0x0004) PrintColumns(out, {At(46, "Soft sectored")});
  // Words 82 to 84 list supported features, and 85 to 87 the enabled ones.
  BitTable(out, "Command set supported", Word(id, 82), kWord82);
  BitTable(out, "Command set supported", Word(id, 83), kWord83);
  BitTable(out, "Command set extension", Word(id, 84), kWord84);
  BitTable(out, "Command set/feature enabled", Word(id, 85), kWord85);
  BitTable(out, "Command set/feature enabled", Word(id, 86), kWord86);
  BitTable(out, "Command set/feature enabled", Word(id, 87), kWord87);
  const uint16_t w88 = Word(id, 88);
  // The high byte of word 88 marks the active Ultra DMA mode and the low byte the supported modes.
  // For 0x203F, mode 5 is active and modes 5 to 0 are supported; modes 5, 4 and 2 also show 100,
  // 66 and 33.
  BitLine(out, "Ultra DMA transfer mode", w88);
  for (int mode = 7; mode >= 0; --mode) {
    if (w88 & (0x100 << mode)) PrintColumns(out, {At(12, "Current"), RightTo(59, FormatText("Mode %d", mode)), At(60, "Active")});
  }
  for (int mode = 7; mode >= 0; --mode) {
    if (!(w88 & (1 << mode))) continue;
    const char* speed = mode == 2 ? " 33" : mode == 4 ? " 66" : mode == 5 ? " 100" : mode == 6 ? " 133" : "";
    PrintColumns(out, {RightTo(59, FormatText("Mode %d", mode)), At(60, FormatText("Support%s", speed))});
  }
}

void DeviceQueryInfoPrinter::PrintSmartAttributes(const DeviceQueryRecord& r) {
  if (r.data == nullptr) return;
  // Both tables hold 30 entries of 12 bytes after a 2-byte header. Attribute id 0 marks an empty
  // slot and is skipped.
  const SmartAttributesData& data = *static_cast<const SmartAttributesData*>(r.data);
  ITextStream& out = Out();
  PrintColumns(out, {At(4, "ID# S.M.A.R.T. Attribute"), At(38, "Val Wst Ths Flags"), At(70, "RAW Value")});
  for (int i = 0; i < 30; ++i) {
    const uint8_t* a = data.values + 2 + 12 * i;
    const uint8_t id = a[0];
    if (id == 0) continue;
    std::string threshold = "???";
    for (int j = 0; j < 30; ++j) {
      const uint8_t* t = data.thresholds + 2 + 12 * j;
      if (t[0] == id) {
        threshold = FormatText("%3u", t[1]);
        break;
      }
    }
    const uint16_t flags = fqx::GetU16(a + 1);
    // Flag bits 5 down to 0 print left to right; bit 1 shows O and bit 0 shows P.
    auto bit = [&](int b, char on) { return (flags >> b) & 1 ? on : '-'; };
    const std::string flagText =
        FormatText("%c%c%c%c%c%c", bit(5, '1'), bit(4, '1'), bit(3, '1'), bit(2, '1'), bit(1, 'O'), bit(0, 'P'));
    uint64_t raw = 0;
    // The raw value is bytes 5 to 10, least significant first; 10 27 00 00 00 00 gives 0x2710,
    // which is 10000.
    for (int b = 5; b >= 0; --b) raw = raw << 8 | a[5 + b];
    const char* name = GetSmartAttributeName(id);
    const std::string nameText = name ? name : FormatText("Unknown ID#%3d (%02XH)", id, id);
    PrintColumns(out, {At(4, FormatText("%3u %s", id, nameText.c_str())),
                       At(38, FormatText("%3u %3u %3s %s", a[3], a[4], threshold.c_str(), flagText.c_str())),
                       RightTo(79, FormatText("%" PRIu64 " ", raw))});
  }
}

}  // namespace libfqx_devctl
