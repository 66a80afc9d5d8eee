/*
 * Reads a structured text file into calls on virtual hooks. Load reads the 16-byte header, picks a
 * decoding text stream by its encoding, and puts a CstLineGuard between that stream and the raw
 * one. Parse then takes tokens from NextToken, which reads one decoded line at a time through
 * GetNextChar, and hands each to TakeToken. TakeToken is a state machine that calls BeginSection,
 * EndSection and SetValue as sections open and close and key lines end. It skips any section that
 * BeginSection refuses, along with everything nested in it.
 */
#include "libfqx/cst/fqx_cst_reader.h"

#include <utility>

#include "libfqx/cst/fqx_cst_line_guard.h"
#include "libfqx/io/fqx_file_streams.h"

namespace fqx {
namespace {

bool IsSeparator(wchar_t c) { return c == L',' || c == L';' || c == L'=' || c == L'{' || c == L'}'; }

// What a character after a backslash stands for.
wchar_t Unescape(wchar_t c) {
  if (c == L'r') return L'\r';
  if (c == L'n') return L'\n';
  return c;
}

// True only for an unquoted one-character token, so a quoted "{" stays a plain word.
bool Is(const std::wstring& token, bool quoted, wchar_t c) {
  return !quoted && token.size() == 1 && token[0] == c;
}

}  // namespace

HRESULT FqxCstReader::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxCstReader) return Give(static_cast<FqxObject*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

bool FqxCstReader::CheckHeader(const CstHeader&) { return true; }

std::wstring FqxCstReader::GetCurrentSection() const {
  return m_sections.empty() ? std::wstring() : m_sections.back();
}

wchar_t FqxCstReader::GetNextChar(FqxXInputTextStream* in) {
  // A separator held back by NextToken comes out before any new character is read.
  if (m_pending) return std::exchange(m_pending, L'\0');
  // An empty line gets no newline appended, so this loop passes over it, though its line number is
  // still counted.
  while (m_pos >= m_line.size()) {
    // A failed stream ends the text as well; its state tells Load why.
    if (!in || in->GetState() != kIOStateGood) {
      m_end = true;
      m_line.clear();
      m_pos = 0;
      return 0;
    }
    in->ReadLine(m_line);
    ++m_lineNumber;
    m_pos = 0;
    // The appended '\n' lets NextToken see each line end, which ends comments, words and quoted
    // text.
    if (!m_line.empty()) m_line.push_back(L'\n');
  }
  return m_line[m_pos++];
}

const std::wstring& FqxCstReader::NextToken(std::wstring& token, FqxXInputTextStream* in) {
  token.clear();
  m_quoted = false;
  m_quoteCut = false;
  bool inQuote = false;
  bool inComment = false;
  bool escape = false;
  // Only a word that begins with "//" becomes a comment: "a//b" stays one word, because the token
  // reads "a//" and never equals "//".
  auto append = [&](wchar_t c) {
    token.push_back(c);
    if (token == L"//") {
      token.clear();
      inComment = true;
    }
  };
  while (!m_end) {
    const wchar_t c = GetNextChar(in);
    if (m_end) break;
    // An escape applies only to the one character right after the backslash.
    const bool escaped = std::exchange(escape, false);
    if (c == L'\n') {
      if (inComment) {
        inComment = false;
        token.clear();
        continue;
      }
      // A line end inside quotes returns the text so far with m_quoteCut set. Parse keeps that
      // flag only for the latest token, so CheckEnd reports it only when it was the last token.
      if (inQuote) {
        m_quoteCut = true;
        return token;
      }
      if (!token.empty()) return token;
      continue;
    }
    if (inComment) continue;
    if (inQuote) {
      if (escaped) {
        token.push_back(Unescape(c));
      } else if (c == L'"') {
        return token;
      } else if (c == L'\\') {
        escape = true;
      } else {
        token.push_back(c);
      }
      continue;
    }
    if (c == L' ' || c == L'\t') {
      if (!token.empty()) return token;
    } else if (c == L'"') {
      // An escaped quote outside quotes becomes a literal character of the word.
      if (escaped) {
        append(c);
      } else {
        inQuote = true;
        m_quoted = true;
        m_quoteLine = m_lineNumber;
      }
    } else if (IsSeparator(c)) {
      // A separator ends a word in progress and is held in m_pending to be the next token: "a;"
      // gives "a" and then ";".
      if (!token.empty()) {
        m_pending = c;
        return token;
      }
      token.push_back(c);
      return token;
    } else if (c == L'\\') {
      if (escaped)
        append(c);
      else
        escape = true;
    } else {
      append(escaped ? Unescape(c) : c);
    }
  }
  // Input that ends inside quotes is flagged the same way as a quote cut by a line end.
  if (inQuote) m_quoteCut = true;
  return token;
}

void FqxCstReader::Reset() {
  m_header = CstHeader();
  m_sections.clear();
  m_line.clear();
  m_pos = 0;
  m_pending = 0;
  m_end = false;
  m_lineNumber = 0;
  m_status = CstLoadStatus();
  m_quoted = false;
  m_quoteCut = false;
  m_quoteLine = 0;
  m_state = State::kOutside;
  m_name.clear();
  m_label.clear();
  m_key.clear();
  m_values.clear();
  m_skipDepth = 0;
  m_lastQuoteCut = false;
}

// Inside a skipped section, the section named is the refused one, because it is no longer on
// m_sections. Always returns false, so callers can return its result.
bool FqxCstReader::Fail(CstLoadCode code) {
  m_status.code = code;
  m_status.line = m_lineNumber;
  m_status.section = m_state == State::kSkipping ? m_name : GetCurrentSection();
  return false;
}

bool FqxCstReader::Load(FqxXInputStream* in) {
  Reset();
  if (!in) return Fail(CstLoadCode::kNoInput);

  uint8_t bytes[kCstHeaderSize];
  size_t got = 0;
  // Read may return fewer bytes than asked, so it repeats until all 16 bytes are in or a read
  // returns nothing.
  while (got < kCstHeaderSize) {
    const uint32_t n = in->Read(bytes + got, static_cast<uint32_t>(kCstHeaderSize - got));
    if (n == 0) break;
    got += n;
  }
  if (got < kCstHeaderSize) return Fail(CstLoadCode::kShortHeader);
  m_header = ParseCstHeader(bytes);
  if (!CheckHeader(m_header)) return Fail(CstLoadCode::kHeaderRefused);

  FqxPtr<FqxInputTextStreamBase> text;
  if (m_header.encoding == CST_ENCODING_ANSI)
    text.Attach(CreateFqxInputSjisTextStream(FQX_HERE));
  else if (m_header.encoding == CST_ENCODING_UTF8)
    text.Attach(CreateFqxInputUtf8TextStream(FQX_HERE));
  else
    return Fail(CstLoadCode::kUnknownEncoding);
  FqxPtr<CstLineGuard> guard = FqxAdopt(FqxCreate<CstLineGuard>(FQX_HERE, in, kCstMaxLineBytes));
  if (!text || !guard) return Fail(CstLoadCode::kOutOfMemory);

  // The line starting at byte 16 is line 1 still.
  text->SetSource(guard.get());
  const bool parsed = Parse(text.get());
  text->Close();
  // A parse failure has already recorded its status through Fail.
  if (!parsed) return false;
  // A cut-off input looks like an early end to the parser, so the causes of
  // a cut come before what the parser saw at that end.
  if (guard->Tripped()) return Fail(CstLoadCode::kLineTooLong);
  if (in->GetState() & (kIOStateFailed | kIOStateBad)) return Fail(CstLoadCode::kReadError);
  if (!CheckEnd()) return false;
  // If the raw stream is not at its end, reading stopped for some cause other than the end of the
  // file.
  if (!(in->GetState() & kIOStateEnd)) return Fail(CstLoadCode::kNotAtEnd);
  return true;
}

bool FqxCstReader::LoadFile(const std::wstring& path) {
  FqxPtr<FqxInputFileStream> file = FqxAdopt(CreateFqxInputFileStream(FQX_HERE));
  if (!file || !file->Open(path.c_str())) {
    // Reset comes first so that a status left from an earlier load does not carry into this
    // failure.
    Reset();
    return Fail(CstLoadCode::kOpenFailed);
  }
  return Load(file.get());
}

bool FqxCstReader::Parse(FqxXInputTextStream* text) {
  std::wstring token;
  do {
    NextToken(token, text);
    // The end of the input gives an empty token that is no token.
    if (m_end && token.empty() && !m_quoted) break;
    // Kept for each token, so a cut quote counts only when it was the last token read.
    m_lastQuoteCut = m_quoteCut;
    if (!TakeToken(token, m_quoted)) return false;
  } while (!m_end);
  return true;
}

void FqxCstReader::CloseSection() {
  if (m_sections.empty()) return;
  // EndSection runs while the section is still on the stack, so GetCurrentSection still names it
  // there. A '}' with no section open is ignored.
  EndSection(m_sections.back());
  m_sections.pop_back();
}

bool FqxCstReader::TakeToken(const std::wstring& token, bool quoted) {
  switch (m_state) {
    case State::kOutside:
      // Outside an item, '}' closes the innermost section, and any other token, quoted or not,
      // becomes the name of a new item.
      if (Is(token, quoted, L'}')) {
        CloseSection();
      } else {
        m_name = token;
        m_label.clear();
        m_state = State::kNamed;
      }
      break;
    case State::kNamed:
      if (Is(token, quoted, L'{')) {
        // A section refused by BeginSection is popped again and skipped, with m_skipDepth counting
        // the sections opened inside it.
        if (m_sections.size() >= kCstMaxDepth) return Fail(CstLoadCode::kTooDeep);
        m_sections.push_back(m_name);
        if (BeginSection(m_name, m_label)) {
          m_key.clear();
          m_values.clear();
          m_state = State::kOutside;
        } else {
          m_sections.pop_back();
          m_skipDepth = 0;
          m_state = State::kSkipping;
        }
      } else if (Is(token, quoted, L'}')) {
        CloseSection();
        m_state = State::kOutside;
      } else if (Is(token, quoted, L'=')) {
        m_key = m_name;
        m_values.clear();
        m_state = State::kValues;
      } else {
        // Each further word before '{' or '=' replaces the label, so "disk a b {" gets the label
        // "b".
        m_label = token;
      }
      break;
    case State::kValues:
      if (Is(token, quoted, L';')) {
        SetValue(m_key, m_values);
        m_key.clear();
        m_values.clear();
        m_state = State::kOutside;
      } else if (Is(token, quoted, L'}')) {
        // A key line closed by '}' without ';' is kept only if it has both a key and a value, so
        // "k = }" drops k.
        if (!m_key.empty() && !m_values.empty()) SetValue(m_key, m_values);
        m_key.clear();
        m_values.clear();
        CloseSection();
        m_state = State::kOutside;
      } else if (!Is(token, quoted, L',')) {
        if (m_values.size() >= kCstMaxValues) return Fail(CstLoadCode::kTooManyValues);
        m_values.push_back(token);
      }
      break;
    case State::kSkipping:
      // The refused section itself is one level below the open ones.
      if (Is(token, quoted, L'{')) {
        // With s sections open and d skipped inside the refused one, a new '{' opens level s + d +
        // 2, and the check allows that only up to kCstMaxDepth.
        if (m_sections.size() + 1 + m_skipDepth >= kCstMaxDepth) return Fail(CstLoadCode::kTooDeep);
        ++m_skipDepth;
      } else if (Is(token, quoted, L'}')) {
        // The '}' at skip depth zero closes the refused section itself, and EndSection is not
        // called for it because it was never begun.
        if (m_skipDepth == 0)
          m_state = State::kOutside;
        else
          --m_skipDepth;
      }
      break;
  }
  return true;
}

bool FqxCstReader::CheckEnd() {
  // A cut quote is reported at the line where the quote opened, not where reading stopped.
  if (m_lastQuoteCut) {
    m_status.code = CstLoadCode::kUnterminatedQuote;
    m_status.line = m_quoteLine;
    m_status.section = m_state == State::kSkipping ? m_name : GetCurrentSection();
    return false;
  }
  if (m_state == State::kSkipping || !m_sections.empty()) return Fail(CstLoadCode::kUnclosedSection);
  // An item still named or collecting values is incomplete, such as a last "k = v" with no ';' at
  // top level.
  if (m_state != State::kOutside) return Fail(CstLoadCode::kIncompleteItem);
  return true;
}

}  // namespace fqx
