// A file-name mask of the make-catalog filters: "*" any run, "?" one
// character, "." a literal dot, matched case-insensitively against the
// whole name. Every other character keeps its regular-expression meaning,
// so masks such as "*.(jpg|png)" work, and "(" alone is an invalid mask;
// saved filters rely on this.
//
// Compile is not to be called concurrently with anything on the same mask;
// Match may be called from several threads at once.
#pragma once

#include <memory>
#include <string>

namespace fqx {

class FqxWildcard {
 public:
  FqxWildcard();
  FqxWildcard(const FqxWildcard& other);
  FqxWildcard& operator=(const FqxWildcard& other);
  ~FqxWildcard();

  // False for a null mask or one that is not a valid expression; the
  // previous expression then stays.
  bool Compile(const wchar_t* mask);

  // Whether the whole name matches. False before a successful Compile, and
  // when the matcher gives up on a mask too costly for the name.
  bool Match(const std::wstring& name) const;

  // The expression the mask was turned into ("*.txt" -> "^.*[.]txt$");
  // empty before a successful Compile.
  std::wstring GetExpression() const;

 private:
  struct Compiled;
  std::shared_ptr<const Compiled> m_compiled;
};

}  // namespace fqx
