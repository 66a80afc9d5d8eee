/*
 * Writes structured text in the form the reader takes: a 16-byte header line, then tab-indented
 * sections and key lines, all through one output stream it holds a reference on. A line longer
 * than the reader's limit, or nesting deeper than its limit, marks the output unreadable. IsGood
 * then reports false even though the bytes were written.
 */
#include "libfqx/cst/fqx_cst_writer.h"

#include <algorithm>

namespace fqx {
namespace {

// The longest stretch without CR or LF, as the reader measures lines.
size_t LongestLine(std::string_view bytes) {
  size_t longest = 0;
  size_t run = 0;
  for (char c : bytes) {
    run = (c == '\r' || c == '\n') ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

FqxCstWriter::~FqxCstWriter() { SetStream(nullptr); }

HRESULT FqxCstWriter::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxCstWriter) return Give(static_cast<FqxObject*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

// The new stream is referenced before the old one is flushed and released, so setting the current
// stream again keeps it alive.
void FqxCstWriter::SetStream(FqxXOutputStream* out) {
  if (out) out->AddRef();
  if (m_out) {
    m_out->Flush();
    m_out->Release();
  }
  m_out = out;
}

bool FqxCstWriter::IsGood() const {
  return m_out && !m_unreadable && !(m_out->GetState() & (kIOStateFailed | kIOStateBad));
}

void FqxCstWriter::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const uint32_t part = static_cast<uint32_t>(std::min<size_t>(bytes.size(), UINT32_MAX));
    // Writes in parts of at most UINT32_MAX bytes, and a short write drops the rest without
    // retrying.
    if (m_out->Write(bytes.data(), part) < part) return;
    bytes.remove_prefix(part);
  }
}

void FqxCstWriter::WriteLine(const std::string& line) {
  if (LongestLine(line) > kCstMaxLineBytes) m_unreadable = true;
  Put(line);
  Put(m_lineEnd);
}

bool FqxCstWriter::WriteHeader(int encoding) {
  if (!m_out || encoding > 99) return false;
  if (encoding < 0) encoding = 0;
  m_encoding = encoding;
  // Encoding 8 gives the digits "08", so the header line is always 16 bytes before its line end,
  // and a negative encoding is written as 00.
  const char digits[] = {static_cast<char>('0' + encoding / 10), static_cast<char>('0' + encoding % 10), 0};
  WriteLine(std::string("txt ") + "01" + "00" + "txt " + digits + "  ");
  return true;
}

void FqxCstWriter::BeginSection(const char* name, const char* label) {
  if (!m_out) return;
  // A null name still raises the depth, so the contents are indented one level with no opening
  // line of their own.
  if (name) {
    std::string line(static_cast<size_t>(m_depth), '\t');
    line += name;
    if (label && *label) line += ' ' + QuoteCstText(label, m_encoding);
    line += " {";
    // The line end put before each opening line leaves a blank line ahead of every section.
    Put(m_lineEnd);
    WriteLine(line);
  }
  ++m_depth;
  if (static_cast<size_t>(m_depth) > kCstMaxDepth) m_unreadable = true;
}

void FqxCstWriter::EndSection() {
  if (!m_out) return;
  // The depth never goes below zero, so an extra EndSection writes an unindented '}'.
  m_depth = std::max(m_depth - 1, 0);
  WriteLine(std::string(static_cast<size_t>(m_depth), '\t') + "}");
}

void FqxCstWriter::SetValue(const char* key, const char* value) {
  if (!m_out || !key) return;
  std::string line(static_cast<size_t>(m_depth), '\t');
  line += key;
  line += " = ";
  // The value is written as given, with no quoting or escaping; SetQuotedValue quotes and escapes
  // it.
  if (value) line += value;
  line += ';';
  WriteLine(line);
}

void FqxCstWriter::SetQuotedValue(const char* key, std::string_view value) {
  if (!m_out || !key) return;
  SetValue(key, QuoteCstText(value, m_encoding).c_str());
}

FqxCstWriter* CreateFqxCstWriter(int line, const char* file) {
  return FqxCreate<FqxCstWriter>(line, file);
}

}  // namespace fqx
