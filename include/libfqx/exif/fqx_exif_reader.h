// Reads the header sections of a JPEG file up to the start of scan and puts
// the frame size, the comment and the EXIF values the program shows into a
// typed dictionary: the keys and their value types are fixed, because the
// EXIF columns read them by name and the document file stores them by index.
//
// A JPEG file is a row of sections, each a 0xFF marker byte pair and (for
// every marker read here) a big-endian 16-bit length that counts itself. An
// APP1 section that starts with "Exif\0\0" holds a TIFF block: a byte-order
// mark ("II" little-endian, "MM" big-endian), the number 42, and directories
// of 12-byte entries {tag, format, component count, value or value offset},
// each followed by a link to a further directory. Offsets count from the
// block start. A directory reached through such a link describes another
// image (the thumbnail): its values fill only keys the photo's directories
// left missing, so its resolution and orientation never pass for the
// photo's. The bytes come from anywhere: every offset and count is checked
// against the block, and the directories walked per block are limited in
// depth, number and entries, so links that loop or overlap end the walk.
//
// One reader serves one file, on one thread: construct, read, optionally
// AddDerivedValues, destroy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libfqx/dict/fqx_dict.h"
#include "libfqx/dict/fqx_exif_rational.h"

namespace platform {
class PosixFile;
}

namespace fqx {
class FqxXInputStream;
class ExifByteSource;
}  // namespace fqx

// A JPEG section as read: its bytes start with the two length bytes.
struct ExifSection {
  std::vector<uint8_t> data;
  int marker = 0;
};

class ExifReader {
 public:
  static constexpr size_t kMaxSections = 20;
  static constexpr size_t kErrorTextChars = 255;

  // Fills `dict`, which must outlive the reader; with null the reader makes
  // a dictionary of its own.
  explicit ExifReader(FqxDict* dict = nullptr);
  ~ExifReader();
  ExifReader(const ExifReader&) = delete;
  ExifReader& operator=(const ExifReader&) = delete;

  // True when the start-of-scan section was reached; on false, what was
  // found before the failure stays in the dictionary (callers store nothing
  // then). The file and stream forms read from their current position, which
  // for a freshly opened file is its start; neither is closed.
  bool ReadJpegSections(platform::PosixFile& file);
  bool ReadJpegSections(fqx::FqxXInputStream& in);
  // False when the file is not a regular file (a link is not followed, a
  // FIFO or device not opened) or cannot be opened; the error text stays as
  // it was.
  bool ReadJpegFile(std::wstring_view path);
  bool ReadJpegMemory(const void* data, size_t size);

  // Adds "=CCDWidth", "=ShutterSpeedInverse", "=ShutterSpeed" and
  // "=ApertureFNumber" (doubles), each only when missing and its sources are
  // in the dictionary. Also serves dictionaries loaded from a document.
  void AddDerivedValues();

  FqxDict& GetDict() { return *m_dict; }
  const FqxDict& GetDict() const { return *m_dict; }
  // The last error message (not shown to the user); empty when none.
  const std::wstring& GetErrorText() const { return m_errorText; }
  // The sections kept, in file order; they live as long as the reader.
  const std::vector<ExifSection>& GetSections() const { return m_sections; }

 private:
  struct Block;
  struct Value;

  bool ReadSections(fqx::ExifByteSource& in);
  void StoreFrameHeader(const ExifSection& section);
  void StoreComment(const ExifSection& section);
  bool ReadExifBlock(const uint8_t* payload, size_t sectionLength);
  bool WalkDirectory(Block& block, uint32_t dir, int depth);
  // A directory reached through the link after another's entries; its
  // values never replace those already stored.
  void WalkLinkedDirectory(Block& block, uint32_t dir, int depth);
  void WalkGpsDirectory(Block& block, uint32_t dir);
  bool EnterDirectory(Block& block, uint32_t dir, int depth);
  void StoreTag(uint16_t tag, const Value& value);
  void StoreGpsTag(uint16_t tag, const Value& value);
  void StoreCcdWidthInches();
  double ValueAsNumber(const Value& value) const;
  ExifRational ValueAsRational(const Value& value, uint32_t component = 0) const;
  unsigned Read16(const uint8_t* p) const;
  int32_t Read32(const uint8_t* p) const;
  void SetError(const wchar_t* text);

  FqxDict* m_dict;
  std::unique_ptr<FqxDict> m_ownDict;
  std::wstring m_errorText;
  int32_t m_largestDimension = 0;
  bool m_motorola = false;
  bool m_haveComment = false;
  std::vector<ExifSection> m_sections;
};

// 2 raised to the rational's quotient, as the shutter-speed texts show it.
double ExifRationalPow2(const ExifRational& r);
