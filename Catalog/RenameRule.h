// The rule of the bulk rename: a search text found plainly or as a regular
// expression (Boost.Regex, Perl syntax), replaced by a template that may
// name groups of the match and, in the extended format, a counter.
//
// Template, read left to right: a backslash makes the next character
// literal and outputs nothing (a second one in a row outputs one); "$0" to
// "$9" (expressions only) give a group of the match, empty when it did not
// take part; with the extended format "$N<d>" gives the counter and
// "$n<d>" the counter plus 1, at least <d> digits (1 to 9) padded with
// zeros; a "$" that starts no token is dropped.
//
// Fill the fields, Prepare(), then Rename() once per name, raising
// m_counter in between. A prepared rule is not changed by Rename, so one
// thread at a time may use it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hdx {

struct CompiledRenamePattern;

class RenameRule {
 public:
  RenameRule();
  ~RenameRule();
  RenameRule(const RenameRule&);
  RenameRule& operator=(const RenameRule&);

  // Compiles the expression (regular-expression mode) or prepares the plain
  // search text; false when the expression does not compile.
  bool Prepare();
  // The new name for the current counter. False when the matcher gave up
  // (an expression too costly for this name) or the rule is not prepared;
  // `*out` is then left alone.
  bool Rename(const std::wstring& name, std::wstring* out) const;

  bool m_regex = false;
  bool m_ignoreCase = false;
  bool m_extended = false;
  std::wstring m_search;
  std::wstring m_replacement;
  int m_counter = 0;

 private:
  std::wstring RenamePlain(const std::wstring& name) const;
  bool RenameRegex(const std::wstring& name, std::wstring* out) const;

  std::wstring m_plainSearch;  // lower-cased when ignoring case
  std::shared_ptr<const CompiledRenamePattern> m_compiled;
};

// The template expanded for one match. `regex`: "$0".."$9" name `groups`
// (missing ones give nothing); `extended`: the counter tokens are read.
std::wstring ExpandRenameTemplate(std::wstring_view pattern, bool regex, bool extended, int counter,
                                  const std::vector<std::wstring>& groups);

}  // namespace hdx
