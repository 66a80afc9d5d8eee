/*
 * DeviceQueryInfoPrinter is a receiver for DeviceQuery records, and it turns each record it knows
 * into fixed-column text. WantsQuery tells the query which optional groups to run, and Receive
 * dispatches each record kind to a printer method. Each printer checks for null data and short
 * payloads before reading, reads little-endian fields through the fqx helpers and big-endian
 * fields through Be16 and Be32. Output goes to the stream set on the printer, or to a null sink
 * when none is set.
 */
#include "libfqx/devctl/fqx_device_query_info_printer.h"

#include <algorithm>
#include <cinttypes>

#include "libfqx/devctl/fqx_report_format.h"
#include "libfqx/io/fqx_little_endian.h"
#include "platform/codepage.h"

namespace libfqx_devctl {
namespace {

// A shared sink, so printing with no stream set is a no-op.
NilTextStream g_nil;

uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
// For example, the bytes {0, 0, 1, 0} give 256.
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

// Groups media type codes into floppy, removable and fixed classes; any code not listed gives
// "Unknown".
const char* MediaClass(uint32_t media) {
  switch (media) {
    case 1: case 6: case 7: case 8: case 9: case 10: case 15: case 16: case 19:
      return "5.25 floppy";
    case 2: case 3: case 4: case 5: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 24: case 25:
      return "3.5 floppy";
    case 22: return "8 floppy";
    case 11: return "Removable";
    case 12: return "Fixed";
    default: return "Unknown";
  }
}

// A boot-sector line: label at 4, value ending at 48; a hexadecimal value
// ends at 49, its "H" past the column. Only the format says which it is: a
// label or OEM name may end in "H" too.
void BootLine(ITextStream& out, const char* label, const std::string& value) {
  PrintColumns(out, {At(4, label), RightTo(48, value)});
}
// Matches BootLine except for the right edge, so a value's trailing "H" falls one column past
// where the other values end.
void HexBootLine(ITextStream& out, const char* label, const std::string& value) {
  PrintColumns(out, {At(4, label), RightTo(49, value)});
}

}  // namespace

// Switches indexes 2 and 4 off and the rest on, so WantsQuery returns false for group 11. It also
// turns on decimal units and turns off the three dump flags.
void DeviceQueryInfoPrinter::UseInspectorSettings() {
  m_decimalUnits = 1;
  const uint8_t switches[8] = {1, 1, 0, 1, 0, 1, 1, 1};
  std::copy(switches, switches + 8, m_groupSwitches);
  m_identifyDump = m_modeDump = m_arrayDump = 0;
}

// A null m_stream routes output to g_nil instead of failing.
ITextStream& DeviceQueryInfoPrinter::Out() { return m_stream ? *m_stream : g_nil; }

std::string DeviceQueryInfoPrinter::SizeText(uint64_t bytes) const { return FormatSizeText(m_decimalUnits != 0, bytes); }

// Groups 9 to 12 and 14 to 16 read their switch; any other group, 13 included, is always wanted.
bool DeviceQueryInfoPrinter::WantsQuery(uint32_t group) {
  switch (group) {
    case 9: return m_groupSwitches[0];
    case 10: return m_groupSwitches[1];
    case 11: return m_groupSwitches[2];
    case 12: return m_groupSwitches[3];
    case 14: return m_groupSwitches[5];
    case 15: return m_groupSwitches[6];
    case 16: return m_groupSwitches[7];
    default: return true;
  }
}

// Kinds with no case are ignored.
void DeviceQueryInfoPrinter::Receive(const DeviceQueryRecord& r) {
  switch (r.kind) {
    case DQ_DEVICE: PrintDriveLine(r); break;
    case DQ_DRIVE_GEOMETRY: PrintGeometry(r); break;
    case DQ_PARTITION_INFO: PrintPartitionInfo(r); break;
    case DQ_LENGTH_INFO: PrintLengthInfo(r); break;
    case DQ_SCSI_CAPABILITIES: PrintCapabilities(r); break;
    case DQ_SECTOR0_FORMAT: PrintFormatHeader(r); break;
    case DQ_FAT_BOOT_SECTOR: PrintFatBootSector(r, false); break;
    case DQ_FAT32_BOOT_SECTOR: PrintFatBootSector(r, true); break;
    case DQ_NTFS_BOOT_SECTOR: PrintNtfsBootSector(r); break;
    case DQ_PARTITION_ENTRY: PrintPartitionEntry(r); break;
    case DQ_DISC_FORMAT: PrintFormatLine("  CD/DVD DISC FORMAT      (%8u) %10" PRId64 " sectors   %2sB\n", r, true); break;
    case DQ_UNKNOWN_FORMAT: PrintFormatLine("  UNKNOWN FORMAT          (%8u) %10" PRId64 " sectors   %sB\n", r, false); break;
    case DQ_VPD_PAGE: PrintVpdPage(r); break;
    case DQ_MODE_SENSE: PrintModeSense(r); break;
    case DQ_DEFECT_LIST: PrintDefectList(r); break;
    case DQ_CONFIGURATION: PrintConfiguration(r); break;
    case DQ_DVD_STRUCTURE_LIST: PrintDvdStructureList(r); break;
    case DQ_DVD_STRUCTURE: PrintDvdStructure(r); break;
    case DQ_SMART_VERSION: PrintSmartVersion(r); break;
    case DQ_ATA_IDENTIFY: PrintAtaIdentify(r); break;
    case DQ_SMART_ATTRIBUTES: PrintSmartAttributes(r); break;
    case DQ_TOC: PrintToc(r); break;
    default: break;
  }
}

void DeviceQueryInfoPrinter::PrintDriveLine(const DeviceQueryRecord& r) {
  // The line needs a unit, so a record without a target or entry prints nothing.
  if (r.target == nullptr || r.target->entry == nullptr) return;
  const ScsiInquiryEntry& unit = *r.target->entry;
  std::wstring name = r.entry ? r.entry->name : std::wstring();
  // A long name keeps only its last 6 characters, which fits the %-6s column.
  if (name.size() > 6) name = name.substr(name.size() - 6);
  const std::vector<uint8_t>& inquiry = unit.inquiryData;
  const size_t length = std::min<size_t>(unit.inquiryLength, inquiry.size());
  // The product text is up to 28 bytes from offset 8 of the inquiry data, limited to the stored
  // length.
  const std::string product = length > 8 ? CopyInquiryText(inquiry.data() + 8, std::min<size_t>(28, length - 8)) : "";
  // The device type is the low 5 bits of byte 0, with 0x1F when there is no data; bit 0x80 of byte
  // 1 marks removable media.
  const uint8_t type = length > 0 ? inquiry[0] & 0x1F : 0x1F;
  const bool removable = length > 1 && (inquiry[1] & 0x80);
  const std::string size =
      r.target->sizesKnown ? SizeText(uint64_t{r.target->sectorSize} * r.target->sectorCount) : std::string();
  Out().Printf("%-6s %X-%X-%X %-28.28s - %-23s %3s %7s\n", platform::EncodeOsName(name).c_str(), unit.pathId,
               unit.targetId, unit.lun, product.c_str(), GetPeripheralTypeName(type), removable ? "RMB" : "FIX",
               size.c_str());
}

void DeviceQueryInfoPrinter::PrintGeometry(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 24) return;
  const uint8_t* g = static_cast<const uint8_t*>(r.data);
  // The 24-byte reply holds cylinders as a u64 at 0, then the media type, tracks, sectors and
  // bytes per sector as u32 values at 8, 12, 16 and 20.
  const int64_t cylinders = static_cast<int64_t>(fqx::GetU64(g));
  const uint32_t media = fqx::GetU32(g + 8), tracks = fqx::GetU32(g + 12), sectors = fqx::GetU32(g + 16),
                 bytes = fqx::GetU32(g + 20);
  PrintColumns(Out(), {At(4, "Disk Drive Geometry"), At(45, FormatText("Media Type:%02XH", media)),
                       At(60, MediaClass(media))});
  // For example, 1024/255/63 : 512 gives 8,422,686,720 bytes.
  const uint64_t total = static_cast<uint64_t>(cylinders) * tracks * sectors * bytes;
  PrintColumns(Out(), {At(8, "Cylinder/Track/Sector:Size"),
                       RightTo(59, FormatText(" %" PRId64 "/%u/%u : %u", cylinders, tracks, sectors, bytes)),
                       At(60, "(" + GroupedNumber(static_cast<int64_t>(total)) + ")")});
}

void DeviceQueryInfoPrinter::PrintPartitionInfo(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 32) return;
  const uint8_t* p = static_cast<const uint8_t*>(r.data);
  // The 32-byte reply holds the start at 0, the length at 8, the hidden sectors at 16, the
  // partition number at 20 and the type byte at 24.
  const int64_t start = static_cast<int64_t>(fqx::GetU64(p)), length = static_cast<int64_t>(fqx::GetU64(p + 8));
  PrintColumns(Out(), {At(4, "Disk Partition Information"), At(42, FormatText("Partition Type:%02X", p[24]))});
  auto big = [](int64_t v) { return FormatText("%20s", GroupedNumber(v).c_str()); };
  PrintColumns(Out(), {At(8, "Starting Offset"), At(39, big(start)), At(60, "(" + SizeText(static_cast<uint64_t>(start)) + ")")});
  PrintColumns(Out(), {At(8, "Partition Length"), At(39, big(length)), At(60, "(" + SizeText(static_cast<uint64_t>(length)) + ")")});
  PrintColumns(Out(), {At(8, "Hidden Sectors"), At(39, big(fqx::GetU32(p + 16)))});
  PrintColumns(Out(), {At(8, "Partition Number"), At(39, big(fqx::GetU32(p + 20)))});
}

void DeviceQueryInfoPrinter::PrintLengthInfo(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 8) return;
  const int64_t length = static_cast<int64_t>(fqx::GetU64(static_cast<const uint8_t*>(r.data)));
  PrintColumns(Out(), {At(4, "Disk Length Information"), At(39, FormatText("%20s", GroupedNumber(length).c_str())),
                       At(60, "(" + SizeText(static_cast<uint64_t>(length)) + ")")});
}

void DeviceQueryInfoPrinter::PrintCapabilities(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 24) return;
  // The reply's u32 fields at 4 to 16 are printed as numbers, and the bytes at 20 to 22 are
  // printed as flags, 1 or 0.
  const uint8_t* c = static_cast<const uint8_t*>(r.data);
  Out().Printf("%*s%-*s %10s %s\n", 4, "", 44, "Disk Capabilities", "", "");
  auto item = [&](const char* label, uint32_t value) {
    Out().Printf("%*s%-*s %10s %s\n", 8, "", 40, label, FormatText("%u", value).c_str(), "");
  };
  item("Maximum Transfer Length", fqx::GetU32(c + 4));
  item("Maximum Physical Pages", fqx::GetU32(c + 8));
  item("Supported Asynchronous Events", fqx::GetU32(c + 12));
  item("Alignment Mask", fqx::GetU32(c + 16));
  item("Tagged Queuing", c[20] ? 1 : 0);
  item("Adapter Scans Down", c[21] ? 1 : 0);
  item("Adapter Uses PIO", c[22] ? 1 : 0);
}

void DeviceQueryInfoPrinter::PrintFormatLine(const char* format, const DeviceQueryRecord& r, bool) {
  if (r.target == nullptr) return;
  const DeviceTarget& t = *r.target;
  // The byte total uses the target's computed sizes; for example, 512 * 2,048,000 gives
  // 1,048,576,000, and that figure fills the format's last %s.
  const uint64_t total = uint64_t{t.sectorSize} * t.sectorCount;
  const std::string grouped = FormatText("%20s", GroupedNumber(static_cast<int64_t>(total)).c_str());
  Out().Printf(format, t.sectorSize, static_cast<int64_t>(t.sectorCount), grouped.c_str());
}

void DeviceQueryInfoPrinter::PrintFormatHeader(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 4) return;
  // The first 32-bit field of the data picks the heading. Only the master boot record case also
  // prints the column header for the partition entry lines that follow.
  const uint32_t format = fqx::GetU32(static_cast<const uint8_t*>(r.data));
  switch (format) {
    case kFormatFatBootSector:
      PrintFormatLine("  IBM FLOPPY-DISK FORMAT  (%8u) %10" PRId64 " sectors   %sB\n", r, false);
      break;
    case kFormatMasterBootRecord:
      PrintFormatLine("  IBM HARD-DISK FORMAT    (%8u) %10" PRId64 " sectors   %sB\n", r, false);
      Out().Write("No  [Start CHS- End  CHS]   StartSec  SectorNum HH:Partition Type          SIZE\n");
      Out().Write("--- --------------------- ---------- ---------- --:-------------------- -------\n");
      break;
    case kFormatFmrIpl:
      PrintFormatLine("  FMR HARD-DISK FORMAT    (%8u) %10" PRId64 " sectors   %sB\n", r, false);
      break;
    default:
      PrintFormatLine("  UNKNOWN FORMAT          (%8u) %10" PRId64 " sectors   %sB\n", r, false);
      break;
  }
}

void DeviceQueryInfoPrinter::PrintPartitionEntry(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.target == nullptr) return;
  const PartitionEntryData& d = *static_cast<const PartitionEntryData*>(r.data);
  const uint8_t* e = d.entry;
  // The 16-byte entry holds the boot flag at 0, the start CHS at 1 to 3, the type at 4, the end
  // CHS at 5 to 7, the start sector at 8 and the count at 12.
  const uint8_t type = e[4];
  // Entries of types 0x05 and 0x0F are skipped below the top table.
  if ((type == 0x05 || type == 0x0F) && d.depth >= 1) return;
  std::string number;
  // Entries in the top table are numbered index+1; nested entries show "e" and their depth up to
  // depth 8, and two digits after that.
  if (d.depth == 0) {
    number = FormatText("%1d ", static_cast<int>(d.index + 1));
  } else if (d.depth <= 8) {
    number = FormatText("e%1d", static_cast<int>(d.depth));
  } else {
    number = FormatText("%2d", static_cast<int>(d.depth));
  }
  const uint32_t start = fqx::GetU32(e + 8), count = fqx::GetU32(e + 12);
  const uint64_t sectors = r.target->sectorCount;
  // The partition lies at its table's sector plus its start.
  const uint64_t first = d.tableSector + start;
  std::string name = GetPartitionTypeName(type);
  // An entry reaching past the target's sector count has its type name replaced by "Error" and its
  // table's sector.
  if (first >= sectors || first + count > sectors) {
    name = FormatText("Error     %10" PRId64, static_cast<int64_t>(d.tableSector));
  }
  // The cylinder is the byte plus the two high bits of the sector byte; for example, the bytes FE
  // FF FF give head 0xFE, cylinder 0x3FF and sector 0x3F.
  Out().Printf("%1s%2s [%03X %02X %02X-%03X %02X %02X] %10u %10u %02X:%-20s %7s\n", e[0] ? "*" : "",
               number.c_str(), e[3] | (e[2] & 0xC0) << 2, e[1], e[2] & 0x3F, e[7] | (e[6] & 0xC0) << 2, e[5],
               e[6] & 0x3F, static_cast<uint32_t>(first), count, type, name.c_str(),
               SizeText(uint64_t{r.target->sectorSize} * count).c_str());
}

void DeviceQueryInfoPrinter::PrintFatBootSector(const DeviceQueryRecord& r, bool fat32) {
  if (r.data == nullptr || r.size < 512) return;
  // The payload is a BootSectorData, and the 512-byte check applies to the record size. Fields are
  // read at their boot sector offsets.
  const uint8_t* s = static_cast<const BootSectorData*>(r.data)->sector;
  ITextStream& out = Out();
  const uint32_t bytesPerSector = fqx::GetU16(s + 11);
  auto u = [](uint32_t v) { return FormatText("%10u", v); };
  auto withBytes = [&](uint32_t sectors) {
    return FormatText("%10u (%s bytes)", sectors, GroupedNumber(int64_t{sectors} * bytesPerSector).c_str());
  };
  BootLine(out, "Jump Code", FormatText("%02X %02X %02X", s[0], s[1], s[2]));
  BootLine(out, "OEM ID", FormatText("%8.8s", CopyInquiryText(s + 3, 8).c_str()));
  BootLine(out, "Sector Size", u(bytesPerSector));
  BootLine(out, "Sector per Cluster", FormatText("%10u (%u bytes)", s[13], s[13] * bytesPerSector));
  BootLine(out, "Reserve Sector", u(fqx::GetU16(s + 14)));
  BootLine(out, "FAT Number", u(s[16]));
  if (!fat32) BootLine(out, "Root Entry", u(fqx::GetU16(s + 17)));
  BootLine(out, "Sector Volume", withBytes(fqx::GetU16(s + 19)));
  HexBootLine(out, "Media Descriptor", FormatText("%02XH", s[21]));
  if (!fat32) BootLine(out, "FAT Sector", u(fqx::GetU16(s + 22)));
  BootLine(out, "Sector per Track", u(fqx::GetU16(s + 24)));
  BootLine(out, "Head Number", u(fqx::GetU16(s + 26)));
  BootLine(out, "Hidden Sector", u(fqx::GetU32(s + 28)));
  BootLine(out, "Long Sector Volume", withBytes(fqx::GetU32(s + 32)));
  // FAT32 drops the root entry and FAT sector lines and adds its extended fields, which moves
  // serial, label and system name from 39, 43 and 54 to 67, 71 and 82.
  size_t serialAt = 39, labelAt = 43, systemAt = 54;
  if (fat32) {
    BootLine(out, "Big FAT Sector", u(fqx::GetU32(s + 36)));
    HexBootLine(out, "Ext Flags", FormatText("%04XH", fqx::GetU16(s + 40)));
    HexBootLine(out, "FS Version", FormatText("%04XH", fqx::GetU16(s + 42)));
    BootLine(out, "Root Cluster", u(fqx::GetU32(s + 44)));
    BootLine(out, "FS Information", u(fqx::GetU16(s + 48)));
    BootLine(out, "Backup Boot Sector", u(fqx::GetU16(s + 50)));
    HexBootLine(out, FormatText("Drive No %s", (s[64] & 0x80) ? "(primary)" : "").c_str(), FormatText("%02XH", s[64]));
    HexBootLine(out, "Boot Signature", FormatText("%02XH", s[66]));
    serialAt = 67;
    labelAt = 71;
    systemAt = 82;
  }
  const uint32_t serial = fqx::GetU32(s + serialAt);
  // The serial is printed as two 16-bit halves, so 0x1A2B3C4D shows as 1A2B-3C4D.
  BootLine(out, "Serial No", FormatText("%04X-%04X", serial >> 16, serial & 0xFFFF));
  BootLine(out, "Volume Label", FormatText("%11.11s", CopyInquiryText(s + labelAt, 11).c_str()));
  BootLine(out, "File System", FormatText("%8.8s", CopyInquiryText(s + systemAt, 8).c_str()));
}

void DeviceQueryInfoPrinter::PrintNtfsBootSector(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 512) return;
  // Unlike the FAT printer, this one reads the payload directly as the 512 sector bytes.
  const uint8_t* s = static_cast<const uint8_t*>(r.data);
  ITextStream& out = Out();
  const uint32_t bytesPerSector = fqx::GetU16(s + 11);
  auto u = [](uint32_t v) { return FormatText("%10u", v); };
  auto i64 = [](uint64_t v) { return FormatText("%10" PRId64, static_cast<int64_t>(v)); };
  BootLine(out, "Jump Code", FormatText("%02X %02X %02X", s[0], s[1], s[2]));
  BootLine(out, "OEM ID", FormatText("%8.8s", CopyInquiryText(s + 3, 8).c_str()));
  BootLine(out, "Sector Size", u(bytesPerSector));
  BootLine(out, "Sector per Cluster", FormatText("%10u (%u bytes)", s[13], s[13] * bytesPerSector));
  BootLine(out, "Reserve Sector", u(fqx::GetU16(s + 14)));
  HexBootLine(out, "Media Descriptor", FormatText("%02XH", s[21]));
  BootLine(out, "Sector per Track", u(fqx::GetU16(s + 24)));
  BootLine(out, "Head Number", u(fqx::GetU16(s + 26)));
  BootLine(out, "Hidden Sector", u(fqx::GetU32(s + 28)));
  const uint64_t total = fqx::GetU64(s + 40);
  BootLine(out, "Total Sectors",
           FormatText("%10" PRId64 " (%s bytes)", static_cast<int64_t>(total),
                      GroupedNumber(static_cast<int64_t>(total * bytesPerSector)).c_str()));
  BootLine(out, "MFT Logical Cluster", i64(fqx::GetU64(s + 48)));
  BootLine(out, "Mirror MFT Logical Cluster", i64(fqx::GetU64(s + 56)));
  // These two bytes are printed as signed values.
  BootLine(out, "File Record Segment", FormatText("%10d", static_cast<int8_t>(s[64])));
  BootLine(out, "Index Block", FormatText("%10d", static_cast<int8_t>(s[68])));
  // The serial is printed as its high u32 at 76 first, then its low u32 at 72.
  BootLine(out, "Volume Serial No", FormatText("%08X-%08X", fqx::GetU32(s + 76), fqx::GetU32(s + 72)));
  HexBootLine(out, "Checksum", FormatText("%08XH", fqx::GetU32(s + 80)));
}

void DeviceQueryInfoPrinter::PrintToc(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 4) return;
  const uint8_t* t = static_cast<const uint8_t*>(r.data);
  const size_t size = std::min<size_t>(r.size, kTocSize);
  ITextStream& out = Out();
  // Bytes 2 and 3 hold the first and last track numbers.
  out.Printf("CD/DVD TOC DATA           %13s %13s\n", FormatText("Start:%u", t[2]).c_str(),
             FormatText("End:%u", t[3]).c_str());
  out.Write("   TrackNo TrackType          StartAddr     TrackSize Pre-emphasis DigitCopy\n");
  const uint32_t length = Be16(t);
  const bool known = r.target && r.target->sizesKnown;
  // When sizes are unknown, the sector size is 0, so data track sizes print as 0.
  const uint64_t sectorSize = known ? r.target->sectorSize : 0;
  // Converts a frame count to minutes, seconds and frames; for example, 4500 prints as " 1:00:00".
  auto msf = [](uint32_t lba) { return FormatText("%2u:%02u:%02u", lba / (60 * 75), lba / 75 % 60, lba % 75); };
  // Each row reads the next descriptor's address: both must lie within
  // the bytes there are.
  for (size_t at = 4, row = 0; at + 6 < length && at + 16 <= size; at += 8, ++row) {
    const uint8_t* d = t + at;
    const uint8_t control = d[1] & 0x0F;
    // Unlike TocDataBytes, these addresses are read as 32-bit big-endian block numbers.
    const uint32_t start = Be32(d + 4), next = Be32(d + 12);
    const uint32_t span = next - start;
    const bool data = control & 0x04;
    // A track number of 0xAA prints as "--".
    const std::string number = d[2] == 0xAA ? std::string("--") : FormatText("%2u", d[2]);
    const std::string startText = data ? FormatText("%" PRId64, static_cast<int64_t>(start)) : msf(start);
    const std::string sizeText = data ? FormatText("%" PRId64, static_cast<int64_t>(uint64_t{span} * sectorSize)) : msf(span);
    // The bits 0x08, 0x01 and 0x02 of control choose the channel label, pre-emphasis and copy
    // columns; data tracks print block numbers, and audio tracks print minute:second:frame.
    out.Printf("   [%2s] %2u %-14s %13s %13s %12s %9s\n", number.c_str(), static_cast<unsigned>(row),
               data ? "Data track" : (control & 0x08) ? "Audio (4ch" : "Audio (2ch", startText.c_str(),
               sizeText.c_str(), (control & 0x01) ? "ON" : "OFF", (control & 0x02) ? "OK" : "");
  }
}

// Maps a partition type byte to the name printed by PrintPartitionEntry; any type not listed gives
// an empty name.
const char* GetPartitionTypeName(uint8_t type) {
  switch (type) {
    case 0x00: return "Empty";
    case 0x01: return "FAT12";
    case 0x02: return "XENIX root";
    case 0x03: return "XENIX user";
    case 0x04: return "FAT16 (<32M)";
    case 0x05: return "Extended";
    case 0x06: return "FAT16 (>=32M)";
    case 0x07: return "NTFS";
    case 0x08: return "OS/2";
    case 0x09: return "AIX data";
    case 0x0A: return "OS/2 Boot Manager";
    case 0x0B: return "FAT32";
    case 0x0C: return "FAT32 LBA";
    case 0x0E: return "FAT16 LBA";
    case 0x0F: return "Extended LBA";
    case 0x11: return "Hidden FAT12";
    case 0x14: return "Hidden FAT16 (<32M)";
    case 0x16: return "Hidden FAT16 (>=32M)";
    case 0x17: return "Hidden HPFS";
    case 0x1B: return "Hidden FAT32 Hidden";
    case 0x1C: return "Hidden FAT32 LBA";
    case 0x1E: return "Hidden FAT16 LBA";
    case 0x24: return "NEC DOS 3.x";
    case 0x39: return "Paln9";
    case 0x3C: return "PartitionMagic";
    case 0x3D: return "Hidden NetWare";
    case 0x40: return "Venix 80286";
    case 0x41: return "Linux/MINIX";
    case 0x42: return "Linux swap";
    case 0x43: return "Linux native";
    case 0x44: return "GoBack";
    case 0x52: return "CP/M";
    case 0x55: return "EZ-Drive";
    case 0x64: return "Novell NetWare 286";
    case 0x65: return "Novell NetWare 386";
    case 0x66: return "Novell NetWare SMS";
    case 0x67: case 0x68: case 0x69: return "Novell";
    case 0x75: return "IBM PC/IX";
    case 0x80: return "MINIX";
    case 0x81: return "MINUX";
    case 0x82: return "Linux swap/Solaris86";
    case 0x83: return "Linix native";
    case 0x84: return "Hidden partition";
    case 0x85: return "Linux extended";
    case 0x86: return "NTFS volume set";
    case 0x9F: return "BSD/OS";
    case 0xA5: return "BSD/386";
    case 0xA6: return "OpenBSD";
    case 0xA7: return "NEXTSTEP";
    case 0xA8: return "Mac OS-X";
    case 0xA9: return "NetBSD";
    case 0xAB: return "Mac OS-X boot";
    case 0xB6: return "NT mirror FAT16";
    case 0xB7: return "NT mirror NTFS";
    case 0xC2: return "Hidden Linux";
    case 0xC3: return "Hidden Linux swap";
    case 0xC6: return "NT FAT vol/stripe";
    case 0xC7: return "NT NTFS vol/stripe";
    case 0xED: return "BeOS";
    case 0xFB: return "VMware File System";
    case 0xFC: return "VMware Swap";
    case 0xFE: return "NT Disk Admin hidden";
    default: return "";
  }
}

}  // namespace libfqx_devctl
