// The settings file as the Windows profile functions see it: lines of
// "[section]" and "key=value". Sections and keys match without regard to
// case (the first of several equal names wins), names and values are
// trimmed, one pair of enclosing quotes is stripped from a value read, and
// an absent key gives the caller's default. A write changes or adds one
// line; every other line, other owners' keys and comments included, is
// written back as it was.
//
// The file is read as UTF-8 (a byte-order mark is skipped), or as CP932
// when its bytes are not valid UTF-8, and written in UTF-8 with the line
// ends it had (LF for a new file). One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum class IniLoadResult {
  kOk,
  kMissing,     // no such file: the settings start empty
  kTooLarge,    // larger than IniFile::kMaxFileBytes: not read
  kUnreadable,  // open or read failed
};

class IniFile {
 public:
  // A settings file is a few hundred lines; anything this large is not one.
  static constexpr size_t kMaxFileBytes = 4u << 20;
  // A longer line is kept on rewrite but is neither a section nor a key:
  // the Windows program never read back more than 4095 characters.
  static constexpr size_t kMaxLineLength = 64u << 10;

  IniFile();
  ~IniFile();
  IniFile(IniFile&&) noexcept;
  IniFile& operator=(IniFile&&) noexcept;
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Replaces the contents with those of `bytes` (any bytes).
  void Parse(std::string_view bytes);
  // The whole file as it would be saved.
  std::string Serialize() const;

  // Empties the contents, then reads the file. Anything but kOk leaves the
  // contents empty.
  IniLoadResult Load(const std::wstring& path);
  // Writes through a temporary file and rename: a failed save leaves the
  // previous file as it was.
  bool Save(const std::wstring& path) const;

  std::wstring GetString(std::wstring_view section, std::wstring_view key,
                         std::wstring_view defaultValue) const;
  // As GetPrivateProfileInt: an absent or empty value gives the default,
  // any other is read by ProfileTextToInt.
  int32_t GetInt(std::wstring_view section, std::wstring_view key, int32_t defaultValue) const;
  bool HasKey(std::wstring_view section, std::wstring_view key) const;

  // Line breaks in `value` become blanks: a value is one line.
  void WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  // Decimal, "-1" for -1.
  void WriteInt(std::wstring_view section, std::wstring_view key, int32_t value);

 private:
  struct Contents;
  std::unique_ptr<Contents> m_contents;
};

// A present profile value as GetPrivateProfileInt reads it: at most 29
// characters, leading control characters and blanks skipped, one sign, a
// "0x", "0o" or "0b" prefix, then digits up to the first other character,
// summed with 32-bit wrap-around. No digits give 0.
int32_t ProfileTextToInt(std::wstring_view text);
