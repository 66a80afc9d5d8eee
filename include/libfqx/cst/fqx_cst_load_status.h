// What became of a structured-text load, and where it stopped.
#pragma once

#include <cstdint>
#include <string>

namespace fqx {

enum class CstLoadCode {
  kOk,
  kNoInput,           // null stream
  kOpenFailed,        // the file could not be opened
  kShortHeader,       // fewer than 16 bytes
  kHeaderRefused,     // CheckHeader said no
  kUnknownEncoding,   // neither 00 nor 03
  kOutOfMemory,
  kReadError,         // the stream failed under the reader
  kLineTooLong,       // a line beyond kCstMaxLineBytes
  kTooDeep,           // sections nested beyond kCstMaxDepth
  kTooManyValues,     // a key line beyond kCstMaxValues
  kUnterminatedQuote, // the input ended inside quotes
  kIncompleteItem,    // the input ended inside a key line or section heading
  kUnclosedSection,   // the input ended inside a section
  kNotAtEnd,          // the stream stopped short of its end
};

struct CstLoadStatus {
  CstLoadCode code = CstLoadCode::kOk;
  // Text line where the load stopped, counting the header's line as 1; 0 for
  // faults found before the text.
  uint32_t line = 0;
  // The innermost open section then (the refused one while skipping).
  std::wstring section;

  bool ok() const { return code == CstLoadCode::kOk; }
};

// One English line for the log, e.g.
// `line 12: the file ends before a section is closed (section "Preset")`.
std::wstring DescribeCstLoadStatus(const CstLoadStatus& status);

}  // namespace fqx
