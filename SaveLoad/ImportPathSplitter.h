// Cuts a category path at "/" for the importers. A leading "/" is skipped;
// each step takes the characters up to the next "/" (a "/" at the step's
// start is consumed without ending it), so x//y gives x, an empty token
// (consumed "x/") and y (consumed "x//y"), and x/ gives x and an empty
// token.
#pragma once

#include <string>

namespace hdx {

class ImportPathSplitter {
 public:
  explicit ImportPathSplitter(std::wstring source);

  // Takes the next token; false when the path is used up.
  bool Next();
  // The characters of the last token, without separators.
  const std::wstring& Token() const { return m_token; }
  // Every character taken so far, separators included.
  const std::wstring& Consumed() const { return m_consumed; }

 private:
  std::wstring m_source;
  std::wstring m_consumed;
  std::wstring m_token;
  long m_position;  // next character; -1 when done
  long m_length;
  wchar_t m_separator = L'/';
};

}  // namespace hdx
