// Reads a structured-text (CST) file and hands its sections and key lines to
// a subclass. Layout: fqx_cst_format.h.
#pragma once

#include <string>
#include <vector>

#include "libfqx/core/fqx_object.h"
#include "libfqx/cst/fqx_cst_format.h"
#include "libfqx/cst/fqx_cst_load_status.h"
#include "libfqx/io/fqx_stream.h"
#include "libfqx/text/fqx_text_streams.h"

namespace fqx {

// A subclass decides which headers and sections it takes and collects what
// it is given; one object reads one file. One thread at a time.
class FqxCstReader : public FqxObject, public FqxIsNoncopyable {
 public:
  const char* GetClassId() const override { return kClassIdFqxCstReader; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // The base takes every header.
  virtual bool CheckHeader(const CstHeader& header);
  // At a section's "{". False skips the section with everything nested in
  // it; no EndSection follows then.
  virtual bool BeginSection(const std::wstring& name, const std::wstring& label) = 0;
  // At the closing "}" of a section BeginSection took.
  virtual void EndSection(const std::wstring& name) = 0;
  // Once per key line; a line without values gives an empty list.
  virtual void SetValue(const std::wstring& key, const std::vector<std::wstring>& values) = 0;
  // The next token into `token` (returned): empty only at the end of the
  // input or for an empty quoted text. TokenWasQuoted tells the two apart.
  virtual const std::wstring& NextToken(std::wstring& token, FqxXInputTextStream* in);

  // Reads `in` from its 16-byte header to its end; `in` is only used during
  // the call. True when the whole input was read and every section closed.
  // On false GetLoadStatus says why and where; the calls made to the
  // subclass before the fault (whole sections and key lines) stay made, so
  // a caller that must not keep half a file drops what it collected.
  bool Load(FqxXInputStream* in);
  // Load on a file opened for reading.
  bool LoadFile(const std::wstring& path);
  const CstLoadStatus& GetLoadStatus() const { return m_status; }
  const CstHeader& GetHeader() const { return m_header; }

  // The innermost open section; empty outside every section.
  std::wstring GetCurrentSection() const;
  // The tokeniser's character source: the next character, a line feed at
  // the end of every non-empty line, and 0 with the end flag at the end.
  wchar_t GetNextChar(FqxXInputTextStream* in);
  // Whether the last token had a quoted part: such a token is text even
  // when it reads "{", ";" or "//".
  bool TokenWasQuoted() const { return m_quoted; }

 protected:
  FqxCstReader() = default;

 private:
  enum class State { kOutside, kNamed, kValues, kSkipping };

  void Reset();
  bool Fail(CstLoadCode code);
  bool Parse(FqxXInputTextStream* text);
  bool TakeToken(const std::wstring& token, bool quoted);
  void CloseSection();
  bool CheckEnd();

  CstHeader m_header;
  std::vector<std::wstring> m_sections;
  std::wstring m_line;
  size_t m_pos = 0;
  wchar_t m_pending = 0;
  bool m_end = false;
  uint32_t m_lineNumber = 0;
  CstLoadStatus m_status;

  // Tokeniser marks of the last token.
  bool m_quoted = false;
  bool m_quoteCut = false;  // its quote was ended by a line end
  uint32_t m_quoteLine = 0;

  // Parser state across tokens.
  State m_state = State::kOutside;
  std::wstring m_name;
  std::wstring m_label;
  std::wstring m_key;
  std::vector<std::wstring> m_values;
  size_t m_skipDepth = 0;
  bool m_lastQuoteCut = false;
};

}  // namespace fqx
