// Feeds arbitrary search texts and subject texts to the keyword finders.
// Input: a switch byte (bits 0-1 the mode, bit 2 ignore case, bit 3 ignore
// width), then UTF-8 lines: the search text, then the texts to match.
// Splitting, ordering and preparing must agree with one another, the fast
// foldings with the library's normalisation, and every finder and its
// prepared copy must give the same answer twice; nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Search/DefaultFinder.h"
#include "Search/SearchFolding.h"
#include "Search/SearchRequest.h"
#include "Search/SearchTokens.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "libfqx/text/fqx_normalize.h"
#include "platform/codepage.h"

namespace {

// Bounds on what one input may cost: a regular expression or a mask with
// many stars is dear on long texts.
constexpr size_t kMaxSearchText = 160;
constexpr size_t kMaxSubjectText = 32;
constexpr size_t kMaxSubjects = 4;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckFolding(const std::wstring& text, unsigned folds) {
  std::wstring fast;
  hdx::FoldSearchText(text, folds, fast);
  std::wstring slow = text;
  if (folds & hdx::kFoldCase) slow = fqx::NormalizeString(slow, fqx::kNormalizeIgnoreCase);
  if (folds & hdx::kFoldWidth) slow = fqx::NormalizeString(slow, fqx::kNormalizeIgnoreWidth);
  Check(fast == slow);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  libfqx_onig::LoadOniguruma();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t switches = data[0];
  std::vector<std::wstring> lines;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (lines.size() <= kMaxSubjects) {
    const size_t end = rest.find('\n');
    lines.push_back(platform::DecodeOsName(rest.substr(0, end)));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const std::wstring& text = lines[0];
  if (text.size() > kMaxSearchText) return 0;
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].size() > kMaxSubjectText) return 0;

  std::vector<std::wstring> tokens;
  const size_t count = SplitSearchTokens(text, tokens);
  Check(count == tokens.size() || count == 0);
  std::vector<std::wstring> postfix{L"sentinel"};
  const bool ordered = ToPostfixTokens(text, postfix);
  if (!ordered) Check(postfix.size() == 1 && postfix[0] == L"sentinel");
  if (ordered) Check(count > 0);

  const int mode = switches & 3;
  const bool icase = switches & 4;
  const bool iwidth = switches & 8;
  for (const std::wstring& line : lines) CheckFolding(line, hdx::SearchFolds(icase, iwidth));

  hdx::DefaultFinderPtr finder = NewFinderForMode(mode);
  if (!finder) return 0;  // mode 3 names no finder
  finder->m_text = text;
  finder->m_options.m_switches[SearchOptions::kIgnoreCase] = icase;
  finder->m_options.m_switches[SearchOptions::kIgnoreWidth] = iwidth;
  const bool prepared = finder->Prepare();
  // Only a pattern or mask that does not compile may fail a text that orders.
  if (mode == SearchSettings::kModePlain) Check(prepared == ordered);
  if (!ordered) Check(!prepared);
  if (!prepared) {
    Check(!finder->Match(L"x"));
    return 0;
  }
  Check(finder->m_tokens.size() == postfix.size());
  hdx::DefaultFinderPtr copy = finder->ClonePrepared();
  Check(copy != nullptr);
  for (size_t i = 1; i < lines.size(); ++i) {
    const bool first = finder->Match(lines[i]);
    Check(finder->Match(lines[i]) == first);
    Check(copy->Match(lines[i]) == first);
  }
  return 0;
}
