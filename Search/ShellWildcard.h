// The shell's file-name mask, as the wildcard search and the query
// operators LIKE and ILIKE test a text: "*" stands for any run of
// characters, "?" for any one character, and every other character for
// itself, letters of every script matching without regard to case ("*.JPG"
// matches "a.jpg", "Ä*" matches "äb"). The mask must match the whole text.
// ";" and "*.*" have no meaning of their own.
//
// A compiled mask is immutable: Match may run on several threads at once.
#pragma once

#include <string_view>

#include "libfqx/text/fqx_wildcard.h"

namespace hdx {

class ShellWildcard {
 public:
  // False, with the previous mask kept, only when the matcher cannot take
  // the mask (one too large for it).
  bool Compile(std::wstring_view mask);
  bool IsCompiled() const { return m_compiled; }

  // Whether the whole text matches. False before a successful Compile, and
  // when the matcher gives up on a mask too costly for the text.
  bool Match(std::wstring_view text) const;

 private:
  fqx::FqxWildcard m_wildcard;
  bool m_compiled = false;
};

// One text against one mask, compiled for the call.
bool MatchShellWildcard(std::wstring_view text, std::wstring_view mask);

}  // namespace hdx
