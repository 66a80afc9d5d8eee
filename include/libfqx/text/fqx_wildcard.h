// A wildcard mask matched against a whole name: "*" any run, "?" one
// character. Two syntaxes:
//
// - kRegexMask, the masks of the make-catalog filters: "." is a literal dot,
//   every other character keeps its regular-expression meaning, so masks
//   such as "*.(jpg|png)" work and "(" alone is an invalid mask; saved
//   filters rely on this. Only A to Z ignore case.
// - kShellMask, the shell's file-name masks: every character but "*" and
//   "?" stands for itself, and letters of every script ignore case.
//
// Compile is not to be called concurrently with anything on the same mask;
// Match may be called from several threads at once.
#pragma once

#include <memory>
#include <string>

namespace fqx {

enum class WildcardSyntax { kRegexMask, kShellMask };

class FqxWildcard {
 public:
  FqxWildcard();
  FqxWildcard(const FqxWildcard& other);
  FqxWildcard& operator=(const FqxWildcard& other);
  ~FqxWildcard();

  // False for a null mask or one that is not a valid expression; the
  // previous expression then stays. Running out of memory throws
  // std::bad_alloc, here and in Match.
  bool Compile(const wchar_t* mask, WildcardSyntax syntax = WildcardSyntax::kRegexMask);
  // The same for the mask [first, last), which may hold NUL characters
  // (two null pointers: the empty mask).
  bool Compile(const wchar_t* first, const wchar_t* last, WildcardSyntax syntax);

  // Whether the whole name matches. False before a successful Compile, and
  // when the matcher gives up on a mask too costly for the name.
  bool Match(const std::wstring& name) const;
  bool Match(const wchar_t* first, const wchar_t* last) const;

  // The expression the mask was turned into ("*.txt" -> "^.*[.]txt$", or
  // "^.*\.txt$" as a shell mask); empty before a successful Compile.
  std::wstring GetExpression() const;

 private:
  struct Compiled;
  std::shared_ptr<const Compiled> m_compiled;
};

}  // namespace fqx
