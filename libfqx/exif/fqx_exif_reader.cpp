/*
 * Walks a JPEG's marker sections from memory, a file or a stream, keeps the sections it needs and
 * records their values in a dictionary, which the reader owns when none is passed in. ReadSections
 * checks the start-of-image bytes and then handles one section at a time: it skips the 0xFF
 * padding, reads the two-byte length and the body, and dispatches on the marker. Frame headers
 * give the size and colour, the first comment is stored as text, an Exif APP1 block goes to
 * ReadExifBlock, and a start of scan ends the walk successfully.
 */
#include "libfqx/exif/fqx_exif_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "libfqx/exif/fqx_exif_byte_source.h"
#include "libfqx/exif/fqx_exif_dict_put.h"
#include "libfqx/io/fqx_big_endian.h"
#include "platform/posix_file.h"

using fqx::ExifByteSource;

namespace {

// The seventh 0xFF in a row, counting the marker prefix, fails the read.
constexpr int kMaxPaddingBytes = 7;  // 0xFF bytes in a row before a marker
constexpr int kMarkerEndOfImage = 0xD9;
constexpr int kMarkerStartOfScan = 0xDA;
constexpr int kMarkerApp0 = 0xE0;
constexpr int kMarkerApp1 = 0xE1;
constexpr int kMarkerComment = 0xFE;
// The frame header holds the length at bytes 0 to 1, the precision at 2, the height at 3, the
// width at 5 and the component count at 7.
constexpr size_t kFrameHeaderSize = 8;
// The comment is taken up to section byte 999, at most 998 bytes.
constexpr size_t kCommentEnd = 1000;

bool IsStartOfFrame(int marker) {
  // 0xC4, 0xC8 and 0xCC are tables and a reserved code, not frames.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
         marker != 0xCC;
}

}  // namespace

// Without a dictionary the reader makes and owns one, so m_dict is never null afterwards.
ExifReader::ExifReader(FqxDict* dict) : m_dict(dict) {
  if (!m_dict) {
    m_ownDict = std::make_unique<FqxDict>();
    m_dict = m_ownDict.get();
  }
}

ExifReader::~ExifReader() = default;

bool ExifReader::ReadJpegSections(platform::PosixFile& file) {
  fqx::ExifFileSource in(file);
  return ReadSections(in);
}

bool ExifReader::ReadJpegSections(fqx::FqxXInputStream& in) {
  fqx::ExifStreamSource source(in);
  return ReadSections(source);
}

bool ExifReader::ReadJpegFile(std::wstring_view path) {
  platform::PosixFile file;
  if (!file.OpenRegular(path)) return false;
  return ReadJpegSections(file);
}

bool ExifReader::ReadJpegMemory(const void* data, size_t size) {
  fqx::ExifMemorySource in(data, size);
  return ReadSections(in);
}

void ExifReader::SetError(const wchar_t* text) {
  m_errorText.assign(text);
  if (m_errorText.size() > kErrorTextChars) m_errorText.resize(kErrorTextChars);
}

bool ExifReader::ReadSections(ExifByteSource& in) {
  // A source that does not start with 0xFF 0xD8 is refused without setting an error text.
  if (in.ReadByte() != 0xFF || in.ReadByte() != 0xD8) return false;
  try {
    // Sections kept by earlier calls count toward the limit.
    if (m_sections.size() >= kMaxSections) {
      SetError(L"Too many sections in jpg file");
      return false;
    }
    for (;;) {
      int marker = -1;
      for (int padding = 0;;) {
        marker = in.ReadByte();
        if (marker != 0xFF) break;
        if (++padding == kMaxPaddingBytes) {
          std::fputs("too many padding unsigned chars\n", stdout);
          return false;
        }
      }
      // The end of the data where a length belongs is no valid length either.
      int high = in.ReadByte();
      int low = in.ReadByte();
      // The length counts its own two bytes, so a value below 2 is malformed; for example, high 0
      // and low 1 give 1.
      if (marker < 0 || high < 0 || low < 0 || ((high << 8) | low) < 2) {
        SetError(L"invalid marker");
        return false;
      }
      size_t length = static_cast<size_t>((high << 8) | low);
      // Refused before allocating when the source knows it is shorter.
      if (in.Available() < length - 2) {
        SetError(L"Premature end of file?");
        return false;
      }
      ExifSection section;
      section.marker = marker;
      section.data.resize(length);
      // The stored section keeps its length bytes, so body data starts at index 2.
      section.data[0] = static_cast<uint8_t>(high);
      section.data[1] = static_cast<uint8_t>(low);
      if (in.Read(section.data.data() + 2, length - 2) != length - 2) {
        SetError(L"Premature end of file?");
        return false;
      }
      // The section is pushed before dispatch so that the handlers work on the stored copy;
      // sections not worth keeping are popped again below.
      m_sections.push_back(std::move(section));
      const ExifSection& kept = m_sections.back();

      bool keep = true;
      if (IsStartOfFrame(marker)) {
        StoreFrameHeader(kept);
      } else if (marker == kMarkerEndOfImage) {
        std::fputs("No image in jpeg!\n", stdout);
        return false;
      } else if (marker == kMarkerStartOfScan) {
        return true;
      } else if (marker == kMarkerApp1) {
        // ReadExifBlock gets the body from the Exif tag onward together with the full section
        // length, and its result is recorded as IsExif.
        if (length - 2 >= 4 && std::memcmp(kept.data.data() + 2, "Exif", 4) == 0)
          fqx::PutBool(*m_dict, "IsExif", ReadExifBlock(kept.data.data() + 2, length));
        else
          keep = false;
      } else if (marker == kMarkerComment) {
        // Only the first comment section is stored and kept; later ones are dropped.
        if (!m_haveComment) {
          m_haveComment = true;
          StoreComment(kept);
        } else {
          keep = false;
        }
      } else if (marker == kMarkerApp0) {
        // APP0 sections, and APP1 sections without the Exif tag, are dropped and so do not count
        // toward the section limit.
        keep = false;
      }
      if (!keep) m_sections.pop_back();

      if (m_sections.size() >= kMaxSections) {
        SetError(L"Too many sections in jpg file");
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    SetError(L"Could not allocate memory");
    return false;
  }
}

// Sections shorter than 8 bytes set nothing. Process records which start-of-frame marker was seen,
// such as 0xC0 or 0xC2.
void ExifReader::StoreFrameHeader(const ExifSection& section) {
  const std::vector<uint8_t>& d = section.data;
  if (d.size() < kFrameHeaderSize) return;
  fqx::PutInt32(*m_dict, "Height", fqx::GetU16Be(&d[3]));
  fqx::PutInt32(*m_dict, "Width", fqx::GetU16Be(&d[5]));
  fqx::PutInt32(*m_dict, "IsColor", d[7] == 3 ? 1 : 0);
  fqx::PutInt32(*m_dict, "Process", section.marker);
}

void ExifReader::StoreComment(const ExifSection& section) {
  const std::vector<uint8_t>& d = section.data;
  size_t end = std::min(d.size(), kCommentEnd);
  std::string text;
  text.reserve(end);
  for (size_t i = 2; i < end; ++i) {
    uint8_t c = d[i];
    // A CR directly before an LF is dropped, so CRLF becomes LF; a lone CR becomes '?' like the
    // other control bytes.
    if (c == '\r' && i + 1 < end && d[i + 1] == '\n') continue;
    // Tab, newline, printable bytes and bytes 0x80 and above are kept as they are.
    text.push_back(c == '\t' || c == '\n' || c >= 0x20 ? static_cast<char>(c) : '?');
  }
  // A comment with no body stores nothing and leaves any existing Comment key untouched.
  if (!text.empty()) fqx::PutBytes(*m_dict, "Comment", text.data(), text.size());
}
