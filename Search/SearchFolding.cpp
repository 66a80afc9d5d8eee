/*
 * Folds search text character by character through precomputed tables, one for each combination of
 * case and width folding. The tables are built once from the library's normalisation and cover
 * only ASCII and the full-width block. Text, single characters and wildcard masks all share the
 * same lookup, so they fold alike.
 */
#include "Search/SearchFolding.h"

#include "libfqx/text/fqx_normalize.h"

namespace hdx {
namespace {

// The foldings change only ASCII and the block of full-width forms; every
// other character stays. One table per combination of the two, filled from
// the library's own normalisation, so they cannot disagree.
constexpr wchar_t kFullFormsFirst = 0xFF00;
constexpr wchar_t kFullFormsEnd = 0xFF60;
constexpr size_t kAsciiCount = 0x80;
constexpr size_t kFullFormsCount = kFullFormsEnd - kFullFormsFirst;

struct FoldTable {
  wchar_t ascii[kAsciiCount];
  wchar_t fullForms[kFullFormsCount];
};

// Case is folded before width, and the tables keep this same order.
wchar_t Normalize(wchar_t c, unsigned folds) {
  if (folds & kFoldCase) c = fqx::NormalizeChar(c, fqx::kNormalizeIgnoreCase);
  if (folds & kFoldWidth) c = fqx::NormalizeChar(c, fqx::kNormalizeIgnoreWidth);
  return c;
}

struct FoldTables {
  FoldTable table[4];
  FoldTables() {
    // Each index from 0 to 3 is tested against kFoldCase and kFoldWidth, and TableFor masks the
    // flags to the same two bits.
    for (unsigned folds = 0; folds < 4; ++folds) {
      for (size_t i = 0; i < kAsciiCount; ++i) table[folds].ascii[i] = Normalize(static_cast<wchar_t>(i), folds);
      for (size_t i = 0; i < kFullFormsCount; ++i)
        table[folds].fullForms[i] = Normalize(static_cast<wchar_t>(kFullFormsFirst + i), folds);
    }
  }
};

const FoldTable& TableFor(unsigned folds) {
  // Building the static happens once, on first call; C++ makes that first initialisation safe when
  // threads call it together.
  static const FoldTables tables;
  return tables.table[folds & 3];
}

inline wchar_t FoldWith(const FoldTable& table, wchar_t c) {
  // Comparing as unsigned keeps a signed wchar_t from indexing below the table.
  if (static_cast<unsigned long>(c) < kAsciiCount) return table.ascii[c];
  if (c >= kFullFormsFirst && c < kFullFormsEnd) return table.fullForms[c - kFullFormsFirst];
  return c;
}

}  // namespace

wchar_t FoldSearchChar(wchar_t c, unsigned folds) { return FoldWith(TableFor(folds), c); }

void FoldSearchText(std::wstring_view text, unsigned folds, std::wstring& out) {
  const FoldTable& table = TableFor(folds);
  // The output is resized to the input length and overwritten one for one, so a reused buffer
  // needs no clearing.
  out.resize(text.size());
  wchar_t* to = out.data();
  for (const wchar_t c : text) *to++ = FoldWith(table, c);
}

void FoldWildcardMask(std::wstring_view mask, unsigned folds, std::wstring& out) {
  const FoldTable& table = TableFor(folds);
  out.resize(mask.size());
  wchar_t* to = out.data();
  // The wildcard characters '?' and '*' are copied unfolded so they keep their wildcard meaning;
  // every other character folds as in FoldSearchText.
  for (const wchar_t c : mask) *to++ = (c == L'?' || c == L'*') ? c : FoldWith(table, c);
}

}  // namespace hdx
