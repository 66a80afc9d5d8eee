// Regular expressions over the program's wide text through the Oniguruma
// library (see fqx_onig_library.h). A pattern is compiled once and may serve
// matchers and searches on several threads; each matcher and each region is
// used by one thread at a time.
//
// Compiling and freeing (patterns and regions) run under one process-wide
// lock. A search works on its own region and reads the compiled pattern
// only, which the library allows without a lock, so searches on several
// threads run side by side and never queue behind one another.
#pragma once

#include <memory>
#include <string>

namespace libfqx_onig {

// Option bits as the library defines them.
inline constexpr unsigned kOptionNone = 0;
inline constexpr unsigned kOptionIgnoreCase = 1;

// The encoding and syntax addresses Pattern compiles with (UTF-32LE over
// wchar_t, Ruby syntax); null while the library or the entry is missing.
const void* DefaultEncoding();
const void* RubySyntax();

class Matcher;

// Where a search leaves its match. Made once and reused from search to
// search, so a search allocates nothing of ours; one thread at a time.
class Region {
 public:
  Region();
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // False when the library could not make one (not loaded, out of memory).
  bool IsValid() const { return m_region != nullptr; }
  // Character offsets of the match the last successful Search found.
  size_t MatchStart() const { return m_matchStart; }
  size_t MatchEnd() const { return m_matchEnd; }

 private:
  friend class Pattern;
  void* m_region = nullptr;  // OnigRegion*
  size_t m_matchStart = 0;
  size_t m_matchEnd = 0;
};

class Pattern {
 public:
  // Compiles `text` (null: left uncompiled) with DefaultEncoding(),
  // RubySyntax() and `options`.
  Pattern(const wchar_t* text, unsigned options);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Frees what was compiled before, then compiles [first, last). False for a
  // null text, a null encoding or syntax, a library or entry that is missing
  // and an expression the library rejects; the pattern is uncompiled then.
  bool Compile(const wchar_t* first, const wchar_t* last, const void* encoding,
               const void* syntax, unsigned options);
  // Frees the compiled expression, if any, and forgets its text.
  void Free();

  bool IsCompiled() const { return m_regex != nullptr; }
  // The text compiled; empty while uncompiled.
  const std::wstring& GetText() const { return m_text; }

  // Whether the pattern matches anywhere in [first, last), searching from
  // `first`; the match is left in `region`. False when not compiled, for an
  // invalid region and on any failure of the library. Takes no lock.
  bool Search(const wchar_t* first, const wchar_t* last, Region& region) const;

  // A matcher over the NUL-terminated `text`, which the caller keeps alive
  // and unchanged while the matcher lives, as it does this pattern. Null
  // when the pattern is not compiled.
  std::shared_ptr<Matcher> CreateMatcher(const wchar_t* text) const;

 private:
  void* m_regex = nullptr;  // OnigRegex
  std::wstring m_text;
};

// Finds the successive matches of a pattern in one text, left to right and
// without overlap; an empty match moves it on by one character.
class Matcher {
 public:
  // `regex` is the pattern's compiled handle; a null `text` reads as empty.
  Matcher(void* regex, const wchar_t* text);
  ~Matcher();
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // The next match; false once the text is used up, on no match and on any
  // failure of the library (missing entry, no region, search error).
  bool Find();

  // Character offsets of the last match found (valid after Find gave true).
  size_t MatchStart() const { return m_matchStart; }
  size_t MatchEnd() const { return m_matchEnd; }

 private:
  void* m_regex;  // OnigRegex, borrowed
  const wchar_t* m_start;
  const wchar_t* m_end;
  const wchar_t* m_current;
  const wchar_t* m_lastSearch;
  void* m_region = nullptr;  // OnigRegion*
  bool m_matched = false;
  size_t m_matchStart = 0;
  size_t m_matchEnd = 0;
};

}  // namespace libfqx_onig
