// The shell's file-name mask, as the wildcard search and the query
// operators LIKE and ILIKE test a text: "*" stands for any run of
// characters, "?" for any one character, and every other character for
// itself, letters of every script matching without regard to case ("*.JPG"
// matches "a.jpg", "Ä*" matches "äb"). The mask must match the whole text.
// ";" and "*.*" have no meaning of their own.
//
// A compiled mask is immutable: Match may run on several threads at once.
#pragma once

#include <cstddef>
#include <string>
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
  // Most texts fail at the mask's ends: its length without stars and the
  // runs before the first and after the last star are checked first, by
  // the matcher's own rule for case, and only a text that passes goes on
  // to the matcher.
  bool Passes(std::wstring_view text) const;

  fqx::FqxWildcard m_wildcard;
  bool m_compiled = false;
  bool m_star = false;       // the mask holds a "*"
  size_t m_length = 0;       // characters of the mask other than "*"
  std::wstring m_head;       // before the first "*" (the whole mask without one)
  std::wstring m_tail;       // after the last "*"
};

// One text against one mask, compiled for the call.
bool MatchShellWildcard(std::wstring_view text, std::wstring_view mask);

}  // namespace hdx
