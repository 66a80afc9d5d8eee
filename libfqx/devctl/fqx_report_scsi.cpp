// The report's sections of VPD pages, defect lists, the MMC configuration
// and the DVD structures. Every walk stays within the record's bytes.
#include <algorithm>
#include <cinttypes>

#include "libfqx/devctl/fqx_device_query_info_printer.h"
#include "libfqx/devctl/fqx_report_format.h"

namespace libfqx_devctl {
namespace {

// Formats SCSI and MMC query records into report text. VPD pages and DVD structure lists are
// dumped, and defect lists are printed as grouped entries. GET CONFIGURATION data is walked
// feature by feature, with a few features decoded, and READ DVD STRUCTURE data is decoded for
// several formats and dumped otherwise. Be16, Be24 and Be32 join two, three or four bytes
// big-endian, and Field and Number put a label at column 15 with its value at a given column.
// GetProfileName, GetFeatureName and GetDvdFormatName map codes to names, giving an empty string
// for unknown codes.
uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Be24(const uint8_t* p) { return uint32_t{p[0]} << 16 | Be16(p + 1); }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

// Standards of 9 and above get an empty name.
const char* InterfaceName(uint32_t standard) {
  static const char* const kNames[] = {"Unspecified", "SCSI Family", "ATAPI",       "IEEE 1394-1995", "IEEE 1394A",
                                       "Fibre Channel", "IEEE 1394B", "Serial ATA", "USB"};
  return standard < 9 ? kNames[standard] : "";
}

// Masks the type to three bits, so all eight table entries cover every input.
const char* LoadingMechanismName(uint32_t type) {
  static const char* const kNames[] = {"Caddy/Slot type loading mechanism",
                                       "Tray type loading mechanism",
                                       "Embedded changer with individually changeable discs",
                                       "type 3",
                                       "Embedded changer using a magazine mechanism",
                                       "type 5",
                                       "type 6",
                                       "type 7"};
  return kNames[type & 7];
}

void Field(ITextStream& out, const char* label, int valueColumn, const std::string& value) {
  PrintColumns(out, {At(15, label), At(valueColumn, value)});
}

// The value is padded to ten places at column 49.
void Number(ITextStream& out, const char* label, uint32_t value) {
  Field(out, label, 49, FormatText("%10u", value));
}

}  // namespace

void DeviceQueryInfoPrinter::PrintVpdPage(const DeviceQueryRecord& r) {
  if (r.data == nullptr) return;
  const VpdPageData& page = *static_cast<const VpdPageData*>(r.data);
  // The dump length is capped by the record size.
  DumpLabelled(Out(), FormatText("VPD:Page Code %02XH (length:%3u)", page.pageCode, page.pageLength), page.bytes,
               std::min<size_t>(page.pageLength, r.size));
}

void DeviceQueryInfoPrinter::PrintDefectList(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 4) return;
  const uint8_t* d = static_cast<const uint8_t*>(r.data);
  ITextStream& out = Out();
  // Bytes 2-3 give the list length without the four-byte header, so the list ends at length + 4,
  // capped by the record size.
  const uint32_t length = Be16(d + 2);
  const size_t end = std::min<size_t>(size_t{length} + 4, r.size);
  if (m_arrayDump) {
    out.Write("defectData list\n");
    DumpArray(out, d, end);
  }
  static const char* const kLists[] = {"", "G List", "P List", "G & P List"};
  // Bits 3-4 of byte 1 choose the list name; 0 prints an empty name.
  const char* list = kLists[(d[1] >> 3) & 3];
  const uint32_t format = d[1] & 7;
  const uint8_t* entries = d + 4;
  const size_t bytes = end - 4;
  size_t entrySize = 0, perLine = 0;
  // Format 0 holds four-byte block addresses, six per line. Formats 4 and 5 hold eight-byte
  // entries, three per line. Any other format is dumped raw.
  if (format == 0) {
    out.Printf("    %-43s %s\n", "Defect List (Block Address)", list);
    entrySize = 4;
    perLine = 6;
  } else if (format == 4 || format == 5) {
    out.Printf("    %-43s %s\n", format == 4 ? "Defect List (Distance from index)" : "Defect List (Physical Sector Address)",
               list);
    entrySize = 8;
    perLine = 3;
  } else {
    out.Printf("    %-43s %s\n", "Defect List (Vender Unique)", list);
    DumpLabelled(out, "", entries, bytes);
    return;
  }
  // A trailing partial entry is not printed. For example, 10 bytes of four-byte entries give 2
  // entries, and the last 2 bytes are dropped.
  const size_t count = bytes / entrySize;
  if (count == 0) {
    out.Printf("        %s\n", "nothing");
    return;
  }
  std::string line;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = entries + i * entrySize;
    line += "    ";
    if (entrySize == 4) {
      // Each entry is printed as raw hex bytes. Eight-byte entries show bytes 0-2 as Cy, byte 3 as
      // Hd and bytes 4-7 as Bt or No.
      line += FormatText("%02X%02X%02X%02X", e[0], e[1], e[2], e[3]);
    } else {
      line += FormatText(format == 4 ? "Cy:%02X%02X%02X Hd:%02X Bt:%02X%02X%02X%02X"
                                     : "Cy:%02X%02X%02X Hd:%02X No:%02X%02X%02X%02X",
                         e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
    }
    // The line is flushed after every perLine entries and after the last one. For example, 7
    // entries at six per line give lines of 6 and 1.
    if ((i + 1) % perLine == 0 || i + 1 == count) {
      out.Write((line + "\n").c_str());
      line.clear();
    }
  }
}

void DeviceQueryInfoPrinter::PrintConfiguration(const DeviceQueryRecord& r) {
  if (r.data == nullptr || r.size < 8) return;
  const uint8_t* c = static_cast<const uint8_t*>(r.data);
  ITextStream& out = Out();
  // Bytes 0-3 give the data length without themselves, and bytes 6-7 give the current profile.
  const uint32_t length = Be32(c);
  const uint32_t profile = Be16(c + 6);
  PrintColumns(out, {At(4, FormatText("Configuration (length:%u) : Profile %04XH %s", length, profile,
                                      GetProfileName(profile)))});
  // Added in 64 bits so that a length near 2^32 cannot wrap before it is capped by the record
  // size.
  const size_t end = static_cast<size_t>(std::min<uint64_t>(uint64_t{length} + 4, r.size));
  if (m_arrayDump) {
    out.Write("GetConfiguration\n");
    DumpArray(out, c, end);
  }
  // Each feature descriptor has a four-byte header: a code in bytes 0-1 and an additional length
  // in byte 3.
  for (size_t at = 8; at + 4 <= end;) {
    const uint8_t* f = c + at;
    const uint32_t code = Be16(f);
    // Clipped to the bytes left, so a descriptor that claims too much is decoded only as far as
    // the data goes.
    const size_t dataSize = std::min<size_t>(f[3], end - at - 4);
    const uint8_t* data = f + 4;
    PrintColumns(out, {At(6, FormatText("FeatureCode %04XH (length %3u) : %s", code, f[3], GetFeatureName(code)))});
    if (code == 0x0000) {
      // Profile descriptors are four bytes each, with the profile number in their first two bytes;
      // a partial descriptor at the end is not printed.
      for (size_t i = 0; i + 4 <= dataSize; i += 4) {
        const uint32_t number = Be16(data + i);
        PrintColumns(out, {At(15, FormatText("Profile Number %04XH %s", number, GetProfileName(number)))});
      }
    } else if (code == 0x0001 && dataSize >= 4) {
      const uint32_t standard = Be32(data);
      PrintColumns(out, {At(15, "Physical Interface Standard"),
                         At(51, FormatText("%08XH %s", standard, InterfaceName(standard)))});
    } else if (code == 0x0003 && dataSize >= 4) {
      // Reads bit 0 as lock, bit 2 as prevent jumper and bit 3 as eject, and bits 5-7 name the
      // loading mechanism.
      PrintColumns(out, {At(15, "Lock"), At(56, FormatText("%3u", data[0] & 1))});
      PrintColumns(out, {At(15, "Prevent Jumper"), At(56, FormatText("%3u", (data[0] >> 2) & 1))});
      PrintColumns(out, {At(15, "Eject"), At(56, FormatText("%3u", (data[0] >> 3) & 1))});
      const std::string name = LoadingMechanismName(data[0] >> 5);
      // Names longer than 20 characters go on a line of their own so they stay clear of the label.
      if (name.size() > 20) {
        PrintColumns(out, {At(15, "Loading Mechanism Type")});
        PrintColumns(out, {RightTo(59, name)});
      } else {
        PrintColumns(out, {At(15, "Loading Mechanism Type"), RightTo(59, name)});
      }
      // The feature's data is dumped in full after the decoded lines.
      DumpLabelled(out, "", data, dataSize);
    } else {
      DumpLabelled(out, "", data, dataSize);
    }
    // Advances by the claimed length. A descriptor that runs past `end` therefore ends the walk.
    at += 4 + size_t{f[3]};
  }
}

void DeviceQueryInfoPrinter::PrintDvdStructureList(const DeviceQueryRecord& r) {
  // Prints only when both array and identify dumps are on. Bytes 0-1 give the length without
  // themselves.
  if (r.data == nullptr || r.size < 2 || !m_arrayDump || !m_identifyDump) return;
  const uint8_t* d = static_cast<const uint8_t*>(r.data);
  Out().Write("DVD Structure layer\n");
  DumpArray(Out(), d, std::min<size_t>(Be16(d) + 2, r.size));
}

void DeviceQueryInfoPrinter::PrintDvdStructure(const DeviceQueryRecord& r) {
  if (r.data == nullptr) return;
  const DvdStructureData& info = *static_cast<const DvdStructureData*>(r.data);
  // Capped by both the record size and the length the data gives, and the four-byte header must be
  // present.
  const size_t available = std::min<size_t>(r.size, info.length);
  if (available < 4) return;
  ITextStream& out = Out();
  const uint8_t* response = info.response;
  const uint32_t dataLength = Be16(response);
  // The data length counts itself out but includes two reserved bytes. For example, 2050 gives
  // 2048 structure bytes starting at offset 4, and a value under 2 gives 0.
  const uint32_t structureLength = dataLength >= 2 ? dataLength - 2 : 0;
  const uint32_t format = info.format;
  out.Write("    Read DVD Structure\n");
  const bool addressed = format == 0x05 || format == 0x08 || format == 0x0D || format == 0x30;
  // Formats 05H, 08H, 0DH and 30H show the address as 0000; the others show dashes.
  const std::string address = addressed ? FormatText("%04u", 0u) : std::string("----");
  const std::string name = GetDvdFormatName(format);
  PrintColumns(out, {At(6, FormatText("Format:%02XH Layer:%1u  Address:%s  size:%4u :", format, info.address,
                                      address.c_str(), structureLength))},
               -1);
  // A name under 28 characters finishes the header line. A longer one moves to its own line, set
  // with RightTo at column 79.
  if (name.size() < 28) {
    out.Printf(" %s\n", name.c_str());
  } else {
    out.Write("\n");
    PrintColumns(out, {RightTo(79, name)});
  }
  if (m_arrayDump) {
    out.Printf("DVD Structure layer:%u Format:%04XH\n", info.address, format);
    DumpArray(out, response, std::min<size_t>(size_t{structureLength} + 2, available));
  }
  const uint8_t* s = response + 4;
  // The structure is clipped to the bytes actually held after the header.
  const size_t size = std::min<size_t>(structureLength, available - 4);
  // Each name table is indexed by a four-bit nibble, so every lookup is in range; codes without a
  // name print empty text.
  if (format == 0x00 && size >= 17) {
    static const char* const kBooks[16] = {"DVD-ROM", "DVD-RAM", "DVD-R", "DVD-RW", "", "", "", "", "", "DVD+RW",
                                           "DVD+R", "", "", "", "", ""};
    static const char* const kRates[16] = {"2.52 Mbps", "5.04 Mbps", "10.08 Mbps", "", "", "", "", "",
                                           "", "", "", "", "", "", "", "Not Specified"};
    static const char* const kLinear[16] = {"0.267um/bit", "0.293um/bit", "0.409-0.435um/bit", "", "0.280-0.291um/bit",
                                            "", "", "", "0.353um/bit", "", "", "", "", "", "", ""};
    static const char* const kTrack[16] = {"0.74 um/track", "0.80 um/track", "0.615um/track", "", "", "", "", "",
                                           "", "", "", "", "", "", "", ""};
    Field(out, "Book Type", 58, FormatText("%1XH %s", s[0] >> 4, kBooks[s[0] >> 4]));
    Number(out, "Part Version", s[0] & 0x0F);
    const uint32_t discSize = s[1] >> 4;
    Field(out, "Disc Size", 49, FormatText("%10u %s", discSize, discSize == 0 ? "120mm" : discSize == 1 ? "80mm" : ""));
    Field(out, "Maximum Rate", 49, FormatText("%10u %s", s[1] & 0x0F, kRates[s[1] & 0x0F]));
    Number(out, "Number of Layers", (s[2] >> 5) & 3);
    Number(out, "Track Path", (s[2] >> 4) & 1);
    Field(out, "Layer Type", 58, FormatText("%1XH", s[2] & 0x0F));
    static const char* const kLayers[3] = {"Layer contains embossed data", "Layer contains recordable data",
                                           "Layer contains rewritable data"};
    // Each of the low three layer-type bits that is set adds its own line.
    for (int bit = 0; bit < 3; ++bit) {
      if (s[2] & (1 << bit)) PrintColumns(out, {RightTo(59, kLayers[bit])});
    }
    Field(out, "Linear Density", 58, FormatText("%1XH %s", s[3] >> 4, kLinear[s[3] >> 4]));
    Field(out, "Track Density", 58, FormatText("%1XH %s", s[3] & 0x0F, kTrack[s[3] & 0x0F]));
    // The three sector numbers are three-byte values at bytes 5, 9 and 13.
    Field(out, "Starting Phy. Sector # of Data Area", 53, FormatText("%06XH", Be24(s + 5)));
    Field(out, "End Phy. Sector # of Data Area", 53, FormatText("%06XH", Be24(s + 9)));
    Field(out, "End Phy. Sector # in Layer 0", 53, FormatText("%06XH", Be24(s + 13)));
    Number(out, "BCA", s[16] >> 7);
    // The bytes from offset 17 on are dumped with their offsets.
    DumpOffsets(out, s, size, 17);
    return;
  }
  if (format == 0x09 && size >= 4) {
    Number(out, "Medium in Cartridge", s[0] >> 7);
    Number(out, "Medium Out from Cartridge", (s[0] >> 6) & 1);
    Number(out, "Medium Specific Write Inhibition", (s[0] >> 3) & 1);
    Number(out, "Medium Cartrige Write Protection", (s[0] >> 2) & 1);
    Number(out, "Persistent Write Protection", (s[0] >> 1) & 1);
    Field(out, "Disc Type Identification", 56, FormatText("%02XH", s[1]));
    // A disc type of 0 prints the "shall not" text; any other value prints the "may" text.
    PrintColumns(out, {RightTo(79, s[1] == 0 ? "Disc shall not be written without a cartridge"
                                             : "Disc may be written without a cartridge")});
    Number(out, "DVD-RAM Specific Write Inhibition", s[3]);
    return;
  }
  if (format == 0x0A && size >= 12) {
    const char* labels[3] = {"Unused Primary Spare blocks", "Unused Supplemntary Spare blocks",
                             "Allocated Supplemntary Spare blocks"};
    for (int i = 0; i < 3; ++i) {
      // Three four-byte block counts follow one another at bytes 0, 4 and 8. Each is shown in
      // bytes as blocks × 2048, computed in 64 bits; for example, 1000 blocks give 2,048,000
      // bytes.
      const uint32_t blocks = Be32(s + 4 * i);
      // Twenty characters, ending at 59 as the other values do.
      Field(out, labels[i], 39,
            FormatText("%9u (%8s)", blocks, FormatSizeText(m_decimalUnits != 0, uint64_t{blocks} * 2048).c_str()));
    }
    return;
  }
  if (format == 0x0E && size >= 64) {
    Number(out, "Disc Application code", s[1]);
    Number(out, "Disc Physical code", s[2]);
    Number(out, "Last address of Data Recordable Area", Be24(s + 3));
    Number(out, "Extension code", s[6] & 0x0F);
    Number(out, "OPC Suggested Code", s[9]);
    Number(out, "Wavelength/OPC Suggested Code", s[10]);
    Field(out, "White Strategy Code", 50, FormatText("%08XH", Be32(s + 11)));
    // The manufacturer ID is six bytes of text from byte 17.
    Field(out, "Manufacturer ID", 53, FormatText("%6.6s", CopyInquiryText(s + 17, 6).c_str()));
    DumpOffsets(out, s, size, 64);
    return;
  }
  if (format == 0x0F && size >= 18) {
    Field(out, "Random Number", 54, FormatText("%04XH", Be16(s + 2)));
    // The date and time are copied as text from bytes 4-17, in fields of 4, 2, 2, 2, 2 and 2
    // bytes.
    Field(out, "Year/Month/Day hh:mm:ss", 40,
          FormatText("%4.4s/%2.2s/%2.2s %2.2s:%2.2s:%2.2s", CopyInquiryText(s + 4, 4).c_str(),
                     CopyInquiryText(s + 8, 2).c_str(), CopyInquiryText(s + 10, 2).c_str(),
                     CopyInquiryText(s + 12, 2).c_str(), CopyInquiryText(s + 14, 2).c_str(),
                     CopyInquiryText(s + 16, 2).c_str()));
    return;
  }
  // Formats not decoded above, and decoded ones that are too short, are dumped: with offsets from
  // 16 bytes up, or as a labelled dump below that.
  if (size >= 16) {
    DumpOffsets(out, s, size, 0);
  } else {
    DumpLabelled(out, "", s, size);
  }
}

// Returns an empty name for unknown profiles; the callers print it right after the code.
const char* GetProfileName(uint32_t profile) {
  switch (profile) {
    case 0x0000: return "No Current Profile";
    case 0x0001: return "Non-Removable Profile";
    case 0x0002: return "Removable Disk";
    case 0x0003: return "Magneto-Optical Erasable";
    case 0x0004: return "Optical Write Once";
    case 0x0005: return "AS-MO";
    case 0x0008: return "CD-ROM";
    case 0x0009: return "CD-R";
    case 0x000A: return "CD-RW";
    case 0x0010: return "DVD-ROM";
    case 0x0011: return "DVD-R Sequential Recording";
    case 0x0012: return "DVD-RAM";
    case 0x0013: return "DVD-RW Restricted Overwrite";
    case 0x0014: return "DVD-RW Sequential Recording";
    case 0x001A: return "DVD+RW";
    case 0x001B: return "DVD+R";
    case 0x0020: return "DDCD-ROM";
    case 0x0021: return "DDCD-R";
    case 0x0022: return "DDCD-RW";
    case 0x002A: return "DVD+RW Dual Layer";
    case 0x002B: return "DVD+R Double Layer";
    case 0x0040: return "BD-ROM";
    case 0x0041: return "BD-R Sequential Recording";
    case 0x0042: return "BD-R Random Recording";
    case 0x0043: return "BD-RE Random Recording";
    case 0x0050: return "HD DVD-ROM";
    case 0x0051: return "HD DVD-R";
    case 0x0052: return "HD DVD-RW";
    default: return "";
  }
}

// Returns an empty name for unknown features, so those lines end after the colon.
const char* GetFeatureName(uint32_t feature) {
  switch (feature) {
    case 0x0000: return "Profile List Feature";
    case 0x0001: return "Core Feature";
    case 0x0002: return "Morphing Feature";
    case 0x0003: return "Removable Medium Feature";
    case 0x0004: return "Write Protect Feature";
    case 0x0010: return "Random Readable Feature";
    case 0x001D: return "Multi-Read Feature";
    case 0x001E: return "CD Read Feature";
    case 0x001F: return "DVD Read Feature";
    case 0x0020: return "Random Writable Feature";
    case 0x0021: return "Incremental Streaming Writable";
    case 0x0022: return "Sector Erasable Feature";
    case 0x0023: return "Formattable Feature";
    case 0x0024: return "Hardware Defect Management Feature";
    case 0x0025: return "Write Once Feature";
    case 0x0026: return "Restricted Overwrite Feature";
    case 0x0027: return "CD-RW CAV Write Feature";
    case 0x0028: return "The MRW Feature";
    case 0x0029: return "Enhanced Defect Reporting Feature";
    case 0x002A: return "DVD+RW Feature";
    case 0x002B: return "DVD+R Feature";
    case 0x002C: return "Rigid Restricted Overwrite Feature";
    case 0x002D: return "CD Track at Once Feature";
    case 0x002E: return "CD Mastering (Session at Once) Feature";
    case 0x002F: return "DVD-R/-RW Write Feature";
    case 0x0030: return "Double Density CD Read Feature";
    case 0x0031: return "Double Density CD Write Feature";
    case 0x0032: return "Double Density CD-RW Write Feature";
    case 0x0033: return "Layer Jump Recording Feature";
    case 0x0037: return "CD-RW Media Write Support Feature";
    case 0x0038: return "BD-R Pseudo-Overwrite Feature";
    case 0x003A: return "DVD+RW Dual Layer Feature";
    case 0x003B: return "DVD+R Double Layer Feature";
    case 0x0040: return "BD Read Feature";
    case 0x0041: return "BD Write Feature";
    case 0x0042: return "TSR (Timely Safe Recording) Feature";
    case 0x0050: return "HD DVD Read Feature";
    case 0x0051: return "HD DVD Write Feature";
    case 0x0100: return "Power Management Feature";
    case 0x0101: return "S.M.A.T. Feature";
    case 0x0102: return "Embedded Changer Feature";
    case 0x0103: return "CD Audio External Play Feature";
    case 0x0104: return "Microcode Upgrade Feature";
    case 0x0105: return "Timeout Feature";
    case 0x0106: return "DVD CSS Feature";
    case 0x0107: return "Real Time Steaming Feature";
    case 0x0108: return "Logical Unit Serial Number Feature";
    case 0x0109: return "Media Serial Number Feature";
    case 0x010A: return "Disc Control Blocks";
    case 0x010B: return "DVD CPRM";
    case 0x010C: return "Firmware Information";
    case 0x010D: return "AACS Feature";
    case 0x0110: return "VCPS Feature";
    default: return "";
  }
}

// The name's length decides the header layout in PrintDvdStructure; unknown formats return an
// empty name.
const char* GetDvdFormatName(uint32_t format) {
  switch (format) {
    case 0x00: return "Physical Format Information";
    case 0x01: return "DVD Copyright Information";
    case 0x02: return "DISC Key";
    case 0x03: return "BCA Information";
    case 0x04: return "DVD Disc Manufacturing Information";
    case 0x05: return "Copyright Management Information";
    case 0x06: return "Media Identifier";
    case 0x07: return "Media Key Block";
    case 0x08: return "DVD-RAM Disc Definition Structure";
    case 0x09: return "DVD-RAM Medium Status";
    case 0x0A: return "DVD-RAM Spare Area Information";
    case 0x0B: return "DVD-RAM Recording Type Information";
    case 0x0C: return "RMD in the last Border-out";
    case 0x0D: return "Recording Management Area Data";
    case 0x0E: return "Pre-recording Information in Lead-in";
    case 0x0F: return "Unique Disc Indentifier";
    case 0x10: return "Format Information of Control Data Zone in the Lead-in";
    case 0x11: return "ADIP Information";
    case 0x30: return "Disc Control Blocks";
    case 0xC0: return "Write Protection Status";
    default: return "";
  }
}

}  // namespace libfqx_devctl
