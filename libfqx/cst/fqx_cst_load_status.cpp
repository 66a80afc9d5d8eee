/*
 * Turns a load status into a message: an optional "line N: " prefix, the text for its code, and,
 * for a failure, the section it happened in.
 */
#include "libfqx/cst/fqx_cst_load_status.h"

namespace fqx {
namespace {

const wchar_t* CodeText(CstLoadCode code) {
  switch (code) {
    case CstLoadCode::kOk: return L"loaded";
    case CstLoadCode::kNoInput: return L"no input stream";
    case CstLoadCode::kOpenFailed: return L"the file cannot be opened";
    case CstLoadCode::kShortHeader: return L"the file is shorter than its 16-byte header";
    case CstLoadCode::kHeaderRefused: return L"the header is not one this reader takes";
    case CstLoadCode::kUnknownEncoding: return L"the header names an unknown text encoding";
    case CstLoadCode::kOutOfMemory: return L"out of memory";
    case CstLoadCode::kReadError: return L"the file could not be read to its end";
    case CstLoadCode::kLineTooLong: return L"a line is too long";
    case CstLoadCode::kTooDeep: return L"sections are nested too deeply";
    case CstLoadCode::kTooManyValues: return L"a key line has too many values";
    case CstLoadCode::kUnterminatedQuote: return L"the file ends inside a quoted text";
    case CstLoadCode::kIncompleteItem: return L"the file ends inside an item";
    case CstLoadCode::kUnclosedSection: return L"the file ends before a section is closed";
    case CstLoadCode::kNotAtEnd: return L"reading stopped before the end of the file";
  }
  // Reached only for a value outside the listed codes, since each listed case returns.
  return L"unknown failure";
}

}  // namespace

std::wstring DescribeCstLoadStatus(const CstLoadStatus& status) {
  std::wstring text;
  if (status.line > 0) text = L"line " + std::to_wstring(status.line) + L": ";
  text += CodeText(status.code);
  if (!status.ok() && !status.section.empty()) text += L" (section \"" + status.section + L"\")";
  return text;
}

}  // namespace fqx
