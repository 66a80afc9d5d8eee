// Writes a structured-text (CST) file: the header, then sections of key
// lines indented by one tab per level. Layout: fqx_cst_format.h.
#pragma once

#include <string>
#include <string_view>

#include "libfqx/core/fqx_object.h"
#include "libfqx/cst/fqx_cst_format.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

// Writes narrow text the caller has already converted to the file's
// encoding. Every operation does nothing while no stream is set; a failing
// stream shows in the stream's state and in IsGood. One thread at a time.
class FqxCstWriter : public FqxObject, public FqxIsNoncopyable {
 public:
  FqxCstWriter() = default;
  // Flushes and releases the stream.
  ~FqxCstWriter() override;
  const char* GetClassId() const override { return kClassIdFqxCstWriter; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Flushes and releases the previous stream and holds a reference to `out`
  // (null detaches).
  void SetStream(FqxXOutputStream* out);

  // "txt 0100txt NN  " and a line end; a negative encoding is written as 00.
  // Also selects how labels and quoted values are escaped (as ANSI text
  // until a header is written). False, writing nothing, without a stream or
  // for an encoding above 99, which has no two-digit form.
  bool WriteHeader(int encoding);
  // An empty line, then `name "label" {` (` {` without a label) at the
  // current depth; the label is quoted and escaped, the name written as it
  // is. Nothing is written for a null name, yet the depth grows all the same.
  void BeginSection(const char* name, const char* label);
  // "}" at the depth of the section it closes.
  void EndSection();
  // `key = value;` with the value as given: the caller quotes and escapes it
  // (QuoteCstText). Nothing for a null key; a null value writes nothing
  // between "= " and ";".
  void SetValue(const char* key, const char* value);
  // `key = "value";` with the value escaped, so any text reads back as it was.
  void SetQuotedValue(const char* key, std::string_view value);

  int GetDepth() const { return m_depth; }
  // False without a stream, once the stream failed, or once something was
  // written that the reader refuses (a line beyond kCstMaxLineBytes, sections
  // nested beyond kCstMaxDepth).
  bool IsGood() const;

 private:
  void WriteLine(const std::string& line);
  void Put(std::string_view bytes);

  int m_depth = 0;
  FqxXOutputStream* m_out = nullptr;
  const char* m_lineEnd = "\r\n";
  int m_encoding = CST_ENCODING_ANSI;
  bool m_unreadable = false;
};

FqxCstWriter* CreateFqxCstWriter(int line, const char* file);

}  // namespace fqx
