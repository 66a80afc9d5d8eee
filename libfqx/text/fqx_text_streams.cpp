/*
 * Reads lines of text from a byte input stream it holds a reference to, decoding each line's bytes
 * through a subclass's Convert: AnsiToWide for FqxInputSjisTextStream and Utf8ToWide for
 * FqxInputUtf8TextStream. GetChar reads one byte at a time, and PeekChar keeps one byte of
 * look-ahead in m_pushed, which GetChar hands out first. Interface queries are answered for the
 * stream itself first, then forwarded to the source.
 */
#include "libfqx/text/fqx_text_streams.h"

#include "libfqx/text/fqx_convert.h"

namespace fqx {

FqxInputTextStreamBase::~FqxInputTextStreamBase() {
  if (m_source) m_source->Release();
}

HRESULT FqxInputTextStreamBase::QueryInterface(const GUID& id, void** out) {
  if (id == OwnId()) return Give(static_cast<FqxObject*>(this), out);
  if (id == kGuidFqxXInputTextStream) return Give(static_cast<FqxXInputTextStream*>(this), out);
  if (m_source && m_source->QueryInterface(id, out) == S_OK) return S_OK;
  return FqxObject::QueryInterface(id, out);
}

void FqxInputTextStreamBase::SetSource(FqxXInputStream* source) {
  // AddRef comes before Release, so passing in the current source again cannot free it.
  if (source) source->AddRef();
  if (m_source) m_source->Release();
  m_source = source;
  // A pushed-back byte belonged to the old source and is dropped.
  m_pushed = -1;
  m_state = source ? source->GetState() : kIOStateBad;
}

void FqxInputTextStreamBase::Close() {
  if (!m_source) return;
  m_state = kIOStateBad;
  m_source->Release();
  m_source = nullptr;
  m_pushed = -1;
}

int FqxInputTextStreamBase::GetChar() {
  if (m_pushed >= 0) {
    int c = m_pushed;
    m_pushed = -1;
    return c;
  }
  // Once the source is no longer good nothing more is read, but a pushed byte above is still
  // returned.
  if (!m_source || m_source->GetState() != kIOStateGood) return -1;
  unsigned char byte;
  if (m_source->Read(&byte, 1) != 1) {
    // An empty file only learns at its first read that nothing is left.
    m_state = m_source->GetState() | kIOStateEnd;
    return -1;
  }
  m_state = m_source->GetState();
  return byte;
}

int FqxInputTextStreamBase::PeekChar() {
  if (m_pushed >= 0) return m_pushed;
  if (!m_source || m_source->GetState() != kIOStateGood) return -1;
  // At end GetChar returns -1, and storing that leaves m_pushed negative, so nothing is held back.
  int c = GetChar();
  m_pushed = c;
  return c;
}

size_t FqxInputTextStreamBase::ReadLine(std::wstring& line) {
  line.clear();
  std::string bytes;
  // A held byte keeps the loop going after the state changed, so a byte peeked after a '\r' is not
  // lost.
  while (m_state == kIOStateGood || m_pushed >= 0) {
    int c = GetChar();
    if (c < 0 || c == '\n') break;
    // Line ends are "\n", "\r\n" or a lone "\r".
    if (c == '\r') {
      if (PeekChar() == '\n') GetChar();
      break;
    }
    bytes.push_back(static_cast<char>(c));
  }
  // An empty line, end of input and a failed conversion all return 0.
  if (!bytes.empty()) line = Convert(bytes);
  return line.size();
}

std::wstring FqxInputSjisTextStream::Convert(const std::string& bytes) const {
  SharedPtr<wchar_t> wide = AnsiToWide(bytes);
  return wide ? std::wstring(wide.get()) : std::wstring();
}

std::wstring FqxInputUtf8TextStream::Convert(const std::string& bytes) const {
  SharedPtr<wchar_t> wide = Utf8ToWide(bytes);
  return wide ? std::wstring(wide.get()) : std::wstring();
}

FqxInputSjisTextStream* CreateFqxInputSjisTextStream(int line, const char* file) {
  return FqxCreate<FqxInputSjisTextStream>(line, file);
}

FqxInputUtf8TextStream* CreateFqxInputUtf8TextStream(int line, const char* file) {
  return FqxCreate<FqxInputUtf8TextStream>(line, file);
}

}  // namespace fqx
