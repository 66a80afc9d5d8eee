/*
 * Holds a profile-style settings file as its own lines, so a rewrite gives back every line it did
 * not change. Parse decodes the bytes, splits them at each LF, classifies each line and files it
 * under the section opened by the last header before it; sections[0] takes what precedes the first
 * header. Contents::index and each Section::keys map a case-folded name to its first section or
 * line, and every lookup and write goes through them. Load reads the bytes with a size cap and
 * hands them to Parse; Save writes what Serialize builds by joining all lines with the line end
 * Parse found.
 */
#include "Main/IniFile.h"

#include <fcntl.h>

#include <cerrno>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "util/TextCompare.h"

namespace {

// kOther covers every line kept only as text: blank, over-long, or neither a bracketed header nor
// holding an "=".
enum class LineKind { kOther, kSection, kKey };

// One line without its line end. For a section the name span lies inside
// the brackets; for a key the name span precedes the first "=" and the
// value span follows it. Both are trimmed.
struct Line {
  std::wstring text;
  LineKind kind = LineKind::kOther;
  // Offsets rather than views, so they stay valid when the Line is copied or moved.
  size_t nameBegin = 0, nameEnd = 0;
  size_t valueBegin = 0, valueEnd = 0;

  std::wstring_view Name() const { return std::wstring_view(text).substr(nameBegin, nameEnd - nameBegin); }
  std::wstring_view Value() const { return std::wstring_view(text).substr(valueBegin, valueEnd - valueBegin); }
};

// The profile functions count ^Z as white space as well.
bool IsProfileSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1A; }

void Trim(const std::wstring& text, size_t& begin, size_t& end) {
  while (begin < end && IsProfileSpace(text[begin])) ++begin;
  while (end > begin && IsProfileSpace(text[end - 1])) --end;
}

// Names hash and compare as folded, so a lookup makes no folded copy.
struct FoldedHash {
  using is_transparent = void;
  // Each character is folded before it is mixed in, so spellings that differ only in case and fold
  // alike hash alike; is_transparent lets find take a wstring_view without building a key.
  size_t operator()(std::wstring_view name) const {
    size_t hash = 14695981039346656037u;  // FNV-1a
    for (wchar_t c : name) hash = (hash ^ static_cast<size_t>(FoldNoCase(c))) * 1099511628211u;
    return hash;
  }
};

struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const { return EqualsNoCase(a, b); }
};

// Name as first spelled: index of its first line or section.
using NameIndex = std::unordered_map<std::wstring, size_t, FoldedHash, FoldedEqual>;

// Example: "  [ Main ] " trims to offsets 2..10; the last "]" at or before 9 is at 9, so the name
// span 3..9 trims to "Main". A "[" with no later "]" is tried as a key, so "[a=b" is a key named
// "[a".
Line Classify(std::wstring text) {
  Line line;
  line.text = std::move(text);
  // An over-long line stays kOther: written back, never indexed.
  if (line.text.size() > IniFile::kMaxLineLength) return line;
  size_t begin = 0, end = line.text.size();
  Trim(line.text, begin, end);
  if (begin == end) return line;
  if (line.text[begin] == L'[') {
    // rfind takes the last "]", so "[S] ; note" still opens section "S".
    const size_t close = line.text.rfind(L']', end - 1);
    if (close != std::wstring::npos && close > begin) {
      line.kind = LineKind::kSection;
      line.nameBegin = begin + 1;
      line.nameEnd = close;
      Trim(line.text, line.nameBegin, line.nameEnd);
      return line;
    }
  }
  const size_t equals = line.text.find(L'=', begin);
  // Nothing marks a comment, so ";x=1" is a key named ";x"; only the first "=" splits, so "a=b=c"
  // has the value "b=c".
  if (equals == std::wstring::npos || equals >= end) return line;
  line.kind = LineKind::kKey;
  line.nameBegin = begin;
  line.nameEnd = equals;
  Trim(line.text, line.nameBegin, line.nameEnd);
  line.valueBegin = equals + 1;
  line.valueEnd = end;
  Trim(line.text, line.valueBegin, line.valueEnd);
  return line;
}

bool IsBlank(const Line& line) {
  size_t begin = 0, end = line.text.size();
  Trim(line.text, begin, end);
  return begin == end;
}

// Windows strips one pair of equal enclosing quotes, double or single.
std::wstring_view StripQuotes(std::wstring_view value) {
  // Example: 'abc' and "abc" give abc; "abc' and a lone quote come back unchanged.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// A leading mark means UTF-8 and is dropped; other bytes that are valid UTF-8, plain ASCII among
// them, read as UTF-8, and only the rest as CP932.
std::wstring DecodeFileBytes(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return platform::Utf8ToWideLossy(bytes.substr(3));
  if (platform::IsValidUtf8(bytes)) return platform::Utf8ToWideLossy(bytes);
  return platform::Cp932ToWide(bytes);
}

// A line written by the program; built directly, so no value can make it
// look like a section.
Line KeyLine(std::wstring prefix, size_t nameBegin, size_t nameEnd, std::wstring_view value) {
  Line line;
  line.kind = LineKind::kKey;
  line.text = std::move(prefix);
  line.nameBegin = nameBegin;
  line.nameEnd = nameEnd;
  line.text += L'=';
  line.valueBegin = line.text.size();
  line.text += value;
  line.valueEnd = line.text.size();
  Trim(line.text, line.valueBegin, line.valueEnd);
  return line;
}

// hasHeader is false only for sections[0]. Blank lines between stored lines are kept as empty
// Lines; those after the last non-blank line wait in trailingBlanks, so a key added later lands
// before them and the gap before the next header survives.
struct Section {
  bool hasHeader = false;
  Line header;
  std::vector<Line> lines;  // trailing blank lines are counted instead
  size_t trailingBlanks = 0;
  NameIndex keys;

  void Add(Line line) {
    // emplace keeps an existing entry, so the first of several equal key names is the one read and
    // written.
    if (line.kind == LineKind::kKey) keys.emplace(line.Name(), lines.size());
    lines.push_back(std::move(line));
  }
  const Line* Find(std::wstring_view key) const {
    auto found = keys.find(key);
    return found == keys.end() ? nullptr : &lines[found->second];
  }
};

}  // namespace

// Sections whose names repeat an earlier header stay in file order for writing, but index reaches
// only the first.
struct IniFile::Contents {
  std::vector<Section> sections{1};  // [0]: the lines before the first header
  NameIndex index;
  bool crlf = false;  // the line ends the file had

  const Section* Find(std::wstring_view name) const {
    auto found = index.find(name);
    return found == index.end() ? nullptr : &sections[found->second];
  }
};

IniFile::IniFile() : m_contents(std::make_unique<Contents>()) {}
IniFile::~IniFile() = default;
// A file moved from is left empty, not unusable.
IniFile::IniFile(IniFile&& other) noexcept
    : m_contents(std::exchange(other.m_contents, std::make_unique<Contents>())) {}
IniFile& IniFile::operator=(IniFile&& other) noexcept {
  if (this != &other) m_contents = std::exchange(other.m_contents, std::make_unique<Contents>());
  return *this;
}

void IniFile::Parse(std::string_view bytes) {
  m_contents = std::make_unique<Contents>();
  Contents& c = *m_contents;
  const std::wstring text = DecodeFileBytes(bytes);
  const size_t firstBreak = text.find(L'\n');
  // Only the first break decides: "a\r\nb\nc" is written back with CRLF throughout; text with no
  // LF keeps LF.
  if (firstBreak != std::wstring::npos && firstBreak > 0 && text[firstBreak - 1] == L'\r') c.crlf = true;

  size_t pos = 0;
  // Text after the last LF makes a final line; a closing LF adds no empty line, because pos then
  // equals the size.
  while (pos < text.size()) {
    size_t end = text.find(L'\n', pos);
    const size_t next = end == std::wstring::npos ? text.size() : end + 1;
    if (end == std::wstring::npos) end = text.size();
    while (end > pos && text[end - 1] == L'\r') --end;
    // Every CR before the LF is dropped, so "a\r\r\n" gives "a"; a CR elsewhere stays in the text.
    Line line = Classify(text.substr(pos, end - pos));
    pos = next;

    Section& current = c.sections.back();
    // Blank lines just before a header stay counted on the previous section, so they are written
    // before the header again.
    if (line.kind == LineKind::kSection) {
      Section section;
      section.hasHeader = true;
      section.header = std::move(line);
      c.index.emplace(section.header.Name(), c.sections.size());
      c.sections.push_back(std::move(section));
    } else if (IsBlank(line)) {
      ++current.trailingBlanks;
    } else {
      // Pending blanks become stored empty lines once a non-blank line follows; a blank line made
      // of spaces thus comes back empty.
      for (; current.trailingBlanks > 0; --current.trailingBlanks) current.Add(Line{});
      current.Add(std::move(line));
    }
  }
}

// Every header, line and trailing blank is followed by the line end, so "[A]\nk=1" comes back as
// "[A]\nk=1\n"; empty contents give an empty string.
std::string IniFile::Serialize() const {
  std::wstring text;
  const std::wstring lineEnd = m_contents->crlf ? L"\r\n" : L"\n";
  for (const Section& section : m_contents->sections) {
    if (section.hasHeader) {
      text += section.header.text;
      text += lineEnd;
    }
    for (const Line& line : section.lines) {
      text += line.text;
      text += lineEnd;
    }
    for (size_t i = 0; i < section.trailingBlanks; ++i) text += lineEnd;
  }
  // A text that begins with U+FEFF needs a mark before it, or reading would
  // take that character for the mark.
  const std::string bom = !text.empty() && text[0] == 0xFEFF ? "\xEF\xBB\xBF" : "";
  return bom + platform::WideToUtf8Lossy(text);
}

// Emptied before anything else, so each failure return leaves the contents empty.
IniLoadResult IniFile::Load(const std::wstring& path) {
  m_contents = std::make_unique<Contents>();
  platform::PosixFile file;
  if (!file.Open(path, O_RDONLY)) {
    // Only a missing file or a missing folder on the path is kMissing; any other open error is
    // kUnreadable.
    return file.LastError() == ENOENT || file.LastError() == ENOTDIR ? IniLoadResult::kMissing
                                                                     : IniLoadResult::kUnreadable;
  }
  const int64_t size = file.Size();
  if (size < 0) return IniLoadResult::kUnreadable;
  if (static_cast<uint64_t>(size) > kMaxFileBytes) return IniLoadResult::kTooLarge;
  // One byte more than allowed tells a file that grew since fstat.
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  // Example: fstat says 100, so the buffer holds 101. Reading 101 means the file grew: the buffer
  // widens to kMaxFileBytes + 1, the rest is read, and a total above kMaxFileBytes is kTooLarge.
  int64_t got = file.Read(bytes.data(), bytes.size());
  if (got < 0) return IniLoadResult::kUnreadable;
  if (static_cast<size_t>(got) == bytes.size()) {
    bytes.resize(kMaxFileBytes + 1);
    const int64_t more = file.Read(bytes.data() + got, bytes.size() - static_cast<size_t>(got));
    if (more < 0) return IniLoadResult::kUnreadable;
    got += more;
    if (static_cast<size_t>(got) > kMaxFileBytes) return IniLoadResult::kTooLarge;
  }
  // Shrinks to what was read, which also covers a file that shrank after fstat.
  bytes.resize(static_cast<size_t>(got));
  Parse(bytes);
  return IniLoadResult::kOk;
}

bool IniFile::Save(const std::wstring& path) const {
  const std::string bytes = Serialize();
  return platform::SaveFileAtomically(path, [&bytes](platform::PosixFile& file) {
    return file.Write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
  });
}

// A present key with an empty value gives an empty string, not the default.
std::wstring IniFile::GetString(std::wstring_view section, std::wstring_view key,
                                std::wstring_view defaultValue) const {
  const Section* found = m_contents->Find(section);
  const Line* line = found ? found->Find(key) : nullptr;
  return std::wstring(line ? StripQuotes(line->Value()) : defaultValue);
}

int32_t IniFile::GetInt(std::wstring_view section, std::wstring_view key, int32_t defaultValue) const {
  const Section* found = m_contents->Find(section);
  const Line* line = found ? found->Find(key) : nullptr;
  if (!line) return defaultValue;
  const std::wstring_view value = StripQuotes(line->Value());
  // Example: k="" strips to empty and gives the default; k=12abc gives 12 and k=abc gives 0.
  return value.empty() ? defaultValue : ProfileTextToInt(value);
}

bool IniFile::HasKey(std::wstring_view section, std::wstring_view key) const {
  const Section* found = m_contents->Find(section);
  return found && found->Find(key);
}

void IniFile::WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  Contents& c = *m_contents;
  // CR and LF become spaces, since Parse would split the value there and read the rest as other
  // lines.
  std::wstring oneLine(value);
  for (wchar_t& ch : oneLine)
    if (ch == L'\n' || ch == L'\r') ch = L' ';

  // The lookup ignores case, so a write to "Main" lands in an existing "[main]" and keeps its
  // spelling.
  auto found = c.index.find(section);
  if (found == c.index.end()) {
    // Example: writing to an empty file gives "[A]\nk=1\n" with no blank first line; after an
    // earlier section one blank line is added unless one is already there.
    Section& last = c.sections.back();
    // A blank line before a new section, as long as something precedes it.
    if (last.trailingBlanks == 0 && (last.hasHeader || !last.lines.empty())) last.trailingBlanks = 1;
    Section added;
    added.hasHeader = true;
    added.header.kind = LineKind::kSection;
    added.header.text = L"[" + std::wstring(section) + L"]";
    added.header.nameBegin = 1;
    added.header.nameEnd = 1 + section.size();
    found = c.index.emplace(section, c.sections.size()).first;
    c.sections.push_back(std::move(added));
  }
  Section& target = c.sections[found->second];

  auto keyFound = target.keys.find(key);
  if (keyFound != target.keys.end()) {
    // The prefix kept ends with the name, so leading spaces stay but spaces before "=" go: "  Key
    // = 1" becomes "  Key=2".
    Line& line = target.lines[keyFound->second];
    // Keep the key as it was spelled; only the value changes.
    line = KeyLine(line.text.substr(0, line.nameEnd), line.nameBegin, line.nameEnd, oneLine);
    return;
  }
  // A new key is written as "key=value" without spaces, after the section's last non-blank line
  // and ahead of its trailing blanks.
  target.Add(KeyLine(std::wstring(key), 0, key.size(), oneLine));
}

void IniFile::WriteInt(std::wstring_view section, std::wstring_view key, int32_t value) {
  WriteString(section, key, std::to_wstring(value));
}

int32_t ProfileTextToInt(std::wstring_view text) {
  // The profile function reads the value into a buffer of 30 characters.
  text = text.substr(0, 29);
  size_t i = 0;
  while (i < text.size() && text[i] <= L' ') ++i;
  bool negative = false;
  // One sign only: "--5" stops at the second "-" and gives 0.
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  uint32_t base = 10;
  // Only lowercase x, o and b count, so "0x1F" gives 31 while "0X1F" reads the digit 0, stops at
  // "X" and gives 0.
  if (text.size() - i >= 2 && text[i] == L'0') {
    const wchar_t prefix = text[i + 1];
    if (prefix == L'x') base = 16;
    if (prefix == L'o') base = 8;
    if (prefix == L'b') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t total = 0;
  for (; i < text.size(); ++i) {
    const wchar_t c = text[i];
    uint32_t digit;
    if (c >= L'0' && c <= L'9') {
      digit = static_cast<uint32_t>(c - L'0');
    } else if (c >= L'A' && c <= L'Z') {
      digit = static_cast<uint32_t>(c - L'A' + 10);
    } else if (c >= L'a' && c <= L'z') {
      digit = static_cast<uint32_t>(c - L'a' + 10);
    } else {
      break;
    }
    // Letters count from 10, so the base check ends the number: "0b102" stops at "2" and gives 2.
    if (digit >= base) break;
    // Overflow wraps modulo 2^32: "4294967297" gives 1.
    total = total * base + digit;
  }
  // Negation happens in unsigned arithmetic, so "-1" becomes 0xFFFFFFFF and the cast returns -1.
  if (negative) total = 0u - total;
  return static_cast<int32_t>(total);
}
