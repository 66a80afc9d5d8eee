// The query engine against a deliberately naive reference: random queries
// are built as trees, written out as text, parsed and run by the engine on
// generated catalogs, and evaluated straight from the tree by the reference,
// which knows nothing of the scanner, parser or property tables.
#include <time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_time_zone.h"
#include "Columns/ColumnTestItems.h"
#include "Search/QueryParser.h"
#include "Search/QueryRunState.h"
#include "support/scoped_time_zone.h"

namespace {

using hdx::CatalogFolder;
using hdx::CatalogItem;

// ---- generated catalogs

struct Generator {
  explicit Generator(uint32_t seed) : rng(seed) {}
  // Draws uniformly from 0 to n - 1, so n must be at least 1: with n = 0 the bound n - 1 wraps to
  // the largest size_t.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
  template <class T, size_t N>
  const T& From(const T (&list)[N]) {
    return list[Pick(N)];
  }
  std::mt19937 rng;
};

const wchar_t* const kStems[] = {L"a", L"ab", L"Ab", L"photo", L"IMG_01", L"b.a", L"song", L"x"};
const wchar_t* const kExtensions[] = {L"", L".jpg", L".JPG", L".txt", L".mp3"};
const uint64_t kSizes[] = {0, 1, 1023, 1024, 4096, 3000000000ULL, 5000000000ULL};
const uint32_t kAttributes[] = {0, 0x1, 0x2, 0x4, 0x20, 0x22, 0x27};

std::wstring RandomName(Generator& g) { return std::wstring(g.From(kStems)) + g.From(kExtensions); }

void Fill(Generator& g, hdx::Catalog& catalog, CatalogFolder& folder, int depth) {
  // Each folder gets 2 to 6 children, since Pick(5) yields 0 to 4.
  size_t children = 2 + g.Pick(5);
  for (size_t i = 0; i < children; ++i) {
    // Below depth 3 the kind is drawn from the first three kind values; at depth 3 only files are
    // made, which ends the recursion after at most four levels of folders.
    int kind = depth < 3 ? static_cast<int>(g.Pick(3)) : hdx::ITEM_KIND_FILE;
    hdx::CatalogItemPtr item;
    if (kind == hdx::ITEM_KIND_FILE) {
      item = coltest::MakeFile(RandomName(g));
    } else {
      item = coltest::MakeFolder(RandomName(g), kind);
    }
    item->m_size = g.From(kSizes);
    item->m_attributes = g.From(kAttributes);
    // Around the turn of 29 April to 2 May 2010, in whole seconds.
    item->m_updateTime = coltest::Time(2010, 4, 29, 0, 0) + g.Pick(4 * 24 * 120) * 30 * 10000000ULL;
    if (g.Pick(3) == 0) {
      item->SetComment(RandomName(g));
      item->m_properties |= hdx::ITEM_PROP_COMMENT;
    }
    // About one item in ten loses its size property, which SizeTest treats as never matching.
    if (g.Pick(10) == 0) item->m_properties &= ~hdx::ITEM_PROP_SIZE;
    folder.AddChild(item, catalog.NewItemId());
    if (kind != hdx::ITEM_KIND_FILE) Fill(g, catalog, static_cast<CatalogFolder&>(*item), depth + 1);
  }
}

// ---- the reference

bool FoldEqual(wchar_t a, wchar_t b) {
  // Only A to Z are folded, by adding 32 to reach the lower-case letter; every other character
  // compares as it stands.
  auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; };
  return fold(a) == fold(b);
}

// Names here are ASCII, where the shell's masks ignore case by A to Z.
bool Wildcard(const wchar_t* mask, const wchar_t* text) {
  if (!*mask) return !*text;
  // A star either matches nothing, or eats one character and stays in place for the next try; for
  // example "a*" against "ab" matches "a", then the star eats "b" and the mask ends with the text.
  if (*mask == L'*') return Wildcard(mask + 1, text) || (*text && Wildcard(mask, text + 1));
  return *text && (*mask == L'?' || FoldEqual(*mask, *text)) && Wildcard(mask + 1, text + 1);
}

bool Contains(const std::wstring& text, const std::wstring& part, bool fold) {
  // An empty part matches at position 0 of any text, even an empty one, because 0 + 0 <= size
  // holds.
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < part.size() && (fold ? FoldEqual(text[i + k], part[k]) : text[i + k] == part[k])) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

bool InsideArchive(const CatalogItem& item) {
  for (const CatalogItem* p = item.m_parent; p; p = p->m_parent)
    if (p->m_kind == hdx::ITEM_KIND_ARCHIVE) return true;
  return false;
}

std::wstring PathOf(const CatalogItem& item) {
  std::wstring path = item.m_name;
  // The loop stops at the item whose parent is null, so the root's name is never part of the path;
  // an item "x" in folder "photo" directly under the root gives "photo/x".
  for (const CatalogItem* p = item.m_parent; p && p->m_parent; p = p->m_parent) path = p->m_name + L"/" + path;
  return path;
}

// Year, month, day, hour, minute, second as the lists show the time.
std::vector<int> Shown(const CatalogItem& item) {
  // Subtracts the fixed offset from the stored tick count and divides by ticks per second to get
  // time_t seconds. Items inside an archive are then split in UTC, and all others in the local
  // zone.
  time_t seconds = static_cast<time_t>((item.m_updateTime - 116444736000000000ULL) / 10000000ULL);
  struct tm parts;
  if (InsideArchive(item))
    gmtime_r(&seconds, &parts);
  else
    localtime_r(&seconds, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

// An operator not listed gives false; this is how "EQ" in SizeTest and "FIND" in DateTest come to
// never hold.
bool Order(const std::wstring& op, int compared) {
  if (op == L"=") return compared == 0;
  if (op == L"!=") return compared != 0;
  if (op == L"<") return compared < 0;
  if (op == L"<=") return compared <= 0;
  if (op == L">") return compared > 0;
  if (op == L">=") return compared >= 0;
  return false;
}

template <class T>
int Compare(const T& a, const T& b) {
  // Uses only operator<, so the same template orders both numbers and the date vectors, which
  // compare lexicographically.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// One test: the query text of it and the reference's verdict.
struct RefTest {
  std::wstring text;
  std::function<bool(const CatalogItem&)> holds;
};

RefTest NameTest(Generator& g, bool path) {
  static const wchar_t* const kOps[] = {L"=", L"!=", L"EQ", L"NEQ", L"IEQ", L"INEQ", L"FIND", L"IFIND",
                                        L"LIKE", L"ILIKE", L"<", L">="};
  static const wchar_t* const kMasks[] = {L"*.jpg", L"a*", L"?b*", L"*", L"*o*", L"IMG_??", L"b.a.*"};
  static const wchar_t* const kParts[] = {L"a", L"A", L"b.a", L"/a", L".JPG", L"photo/", L"IMG", L"t"};
  std::wstring op = g.From(kOps);
  std::wstring value;
  switch (g.Pick(3)) {
    case 0: value = RandomName(g); break;
    case 1: value = g.From(kMasks); break;
    default: value = g.From(kParts); break;
  }
  RefTest t;
  // The value is always quoted, so masks, slashes and dots reach the parser as one string.
  t.text = std::wstring(path ? L"$.Path " : L"$.Name ") + op + L" \"" + value + L"\"";
  t.holds = [=](const CatalogItem& item) {
    std::wstring text = path ? PathOf(item) : item.m_name;
    if (op == L"=" || op == L"EQ") return text == value;
    if (op == L"!=" || op == L"NEQ") return text != value;
    if (op == L"IEQ" || op == L"INEQ") {
      bool same = text.size() == value.size();
      for (size_t i = 0; same && i < text.size(); ++i) same = FoldEqual(text[i], value[i]);
      return op == L"IEQ" ? same : !same;
    }
    if (op == L"FIND" || op == L"IFIND") return Contains(text, value, op == L"IFIND");
    // LIKE and ILIKE both go through the case-folding Wildcard, so the reference treats them
    // alike.
    if (op == L"LIKE" || op == L"ILIKE") return Wildcard(value.c_str(), text.c_str());
    // "<" and ">=" fall through to here, so on names and paths they never hold.
    return false;
  };
  return t;
}

RefTest SizeTest(Generator& g) {
  static const wchar_t* const kOps[] = {L"=", L"!=", L"<", L"<=", L">", L">=", L"EQ"};
  static const struct {
    const wchar_t* text;
    // The query text reads as this number: "1023.9" compares as 1023, and "-1" as all bits set.
    uint64_t value;  // as the size is compared with it
  } kValues[] = {{L"0", 0},       {L"1024", 1024}, {L"0x400", 1024}, {L"1023.9", 1023},
                 {L"3000000000", 3000000000ULL}, {L"0xB2D05E00", 3000000000ULL}, {L"-1", ~0ULL},
                 {L"4999999999", 4999999999ULL}, {L"18446744073709551615", ~0ULL}};
  std::wstring op = g.From(kOps);
  const auto& v = g.From(kValues);
  RefTest t;
  t.text = L"$.Size " + op + L" " + v.text;
  uint64_t value = v.value;
  t.holds = [=](const CatalogItem& item) {
    // Folders, and items whose size property was cleared, fail every size test, "!=" included.
    if (item.m_kind == hdx::ITEM_KIND_FOLDER || !(item.m_properties & hdx::ITEM_PROP_SIZE)) return false;
    return Order(op, Compare(item.m_size, value));
  };
  return t;
}

RefTest AttributeTest(Generator& g) {
  static const struct {
    const wchar_t* text;
    uint32_t bit;
  } kNames[] = {{L"Hidden", 0x2}, {L"System", 0x4}, {L"Archive", 0x20}, {L"\"ReadOnly\"", 0x1}, {L"Normal", 0}};
  static const wchar_t* const kOps[] = {L"=", L"!=", L"EQ"};
  const auto& n = g.From(kNames);
  std::wstring op = g.From(kOps);
  RefTest t;
  t.text = L"$.Attribute " + op + L" " + n.text;
  uint32_t bit = n.bit;
  t.holds = [=](const CatalogItem& item) {
    // "Normal" carries no bit and never matches. "EQ" is never true for attributes either.
    if (bit == 0 || op == L"EQ") return false;
    bool has = (item.m_attributes & bit) != 0;
    return op == L"=" ? has : !has;
  };
  return t;
}

RefTest TypeTest(Generator& g) {
  static const wchar_t* const kOps[] = {L"=", L"!=", L"NEQ", L"<"};
  bool file = g.Pick(2) == 0;
  std::wstring op = g.From(kOps);
  RefTest t;
  t.text = L"$.Type " + op + (file ? L" \"File\"" : L" Dir");
  t.holds = [=](const CatalogItem& item) {
    // "File" stands for every kind other than a plain folder, so archives count as files here.
    bool is = file ? item.m_kind != hdx::ITEM_KIND_FOLDER : item.m_kind == hdx::ITEM_KIND_FOLDER;
    // Every operator other than a negation, "<" included, is judged like "=".
    return op == L"!=" || op == L"NEQ" ? !is : is;
  };
  return t;
}

RefTest DateTest(Generator& g) {
  static const wchar_t* const kOps[] = {L"=", L"!=", L"<", L"<=", L">", L">=", L"FIND"};
  std::wstring op = g.From(kOps);
  // Days 29 to 32 map onto 29 and 30 April, and then 1 and 2 May: for example, 31 becomes month 5,
  // day 1.
  int day = 29 + static_cast<int>(g.Pick(4));
  int month = day > 30 ? 5 : 4;
  if (day > 30) day -= 30;
  bool minute = g.Pick(2) == 0;
  int hour = static_cast<int>(g.Pick(24)), min = static_cast<int>(g.Pick(2)) * 30;
  wchar_t text[32];
  // The minute form holds a blank, so it is quoted; the date-only form stands bare.
  if (minute)
    swprintf(text, 32, L"\"2010/%02d/%02d %02d:%02d\"", month, day, hour, min);
  else
    swprintf(text, 32, L"2010/%02d/%02d", month, day);
  RefTest t;
  t.text = L"$.UpdateTime " + op + L" " + text;
  t.holds = [=](const CatalogItem& item) {
    std::vector<int> shown = Shown(item);
    if (!minute) {
      // A date without a time is compared on year, month and day only, so "<= 2010/04/30" holds
      // for every moment of 30 April.
      shown.resize(3);
      return Order(op, Compare(shown, std::vector<int>{2010, month, day}));
    }
    return Order(op, Compare(shown, std::vector<int>{2010, month, day, hour, min, 0}));
  };
  return t;
}

RefTest CommentTest(Generator& g) {
  bool find = g.Pick(2) == 0;
  // FIND looks for a bare stem, case-sensitively, inside the comment, while "!=" compares the
  // whole comment with a full random name.
  std::wstring value = find ? std::wstring(g.From(kStems)) : RandomName(g);
  RefTest t;
  t.text = std::wstring(L"$.Comment ") + (find ? L"FIND" : L"!=") + L" \"" + value + L"\"";
  t.holds = [=](const CatalogItem& item) {
    // Items without a comment fail both forms, even "!=".
    if (!(item.m_properties & hdx::ITEM_PROP_COMMENT)) return false;
    std::wstring comment = item.RawComment();
    return find ? Contains(comment, value, false) : comment != value;
  };
  return t;
}

RefTest RandomTest(Generator& g) {
  // Cases 0 and 7 both give plain name tests, so those come up twice as often as each other kind.
  switch (g.Pick(8)) {
    case 0: return NameTest(g, false);
    case 1: return NameTest(g, true);
    case 2: return SizeTest(g);
    case 3: return AttributeTest(g);
    case 4: return TypeTest(g);
    case 5: return DateTest(g);
    case 6: return CommentTest(g);
    default: return NameTest(g, false);
  }
}

// A sequence of alternatives joined by OR, each of juxtaposed terms, a term
// being a test or a parenthesised sequence.
RefTest RandomSequence(Generator& g, int depth) {
  // The top level has 1 to 3 alternatives and nested levels have 1 to 2; nesting stops at depth 2.
  size_t alternatives = 1 + g.Pick(depth == 0 ? 3 : 2);
  std::vector<std::vector<RefTest>> alts(alternatives);
  for (auto& alt : alts) {
    // An alternative may get zero terms. Its text is then empty, and the reference holds it true
    // for every item, since `all` starts true.
    size_t terms = g.Pick(depth == 0 ? 4 : 3);
    for (size_t i = 0; i < terms; ++i) {
      if (depth < 2 && g.Pick(4) == 0) {
        RefTest inner = RandomSequence(g, depth + 1);
        inner.text = L"( " + inner.text + L" )";
        alt.push_back(inner);
      } else {
        alt.push_back(RandomTest(g));
      }
    }
  }
  RefTest t;
  for (size_t a = 0; a < alts.size(); ++a) {
    if (a) t.text += L" OR ";
    // Terms are joined by a single blank with no operator; juxtaposition is read as AND.
    for (size_t i = 0; i < alts[a].size(); ++i) t.text += (i ? L" " : L"") + alts[a][i].text;
  }
  // `alts` is captured by value, so the terms' closures live as long as this test does.
  t.holds = [alts](const CatalogItem& item) {
    for (const auto& alt : alts) {
      bool all = true;
      for (const RefTest& term : alt) all = all && term.holds(item);
      if (all) return true;
    }
    return false;
  };
  return t;
}

// Visits each item before its children, depth first, in the order the children are stored.
void Walk(CatalogItem& item, const std::function<void(CatalogItem&)>& visit) {
  visit(item);
  if (item.IsFolderKind())
    for (const auto& child : static_cast<CatalogFolder&>(item).Children()) Walk(*child, visit);
}

TEST(QueryReference, EngineAgreesWithTheNaiveReference) {
  // A fixed zone makes localtime_r, and with it the shown dates, the same on every machine.
  hdxtest::ScopedTimeZone tz("Asia/Tokyo");
  // A fixed seed makes the catalogs and the 400 queries repeat from run to run.
  Generator g(20100501);
  std::vector<std::shared_ptr<hdx::Catalog>> catalogs;
  for (int i = 0; i < 3; ++i) {
    auto catalog = std::make_shared<hdx::Catalog>();
    catalog->m_name = L"c" + std::to_wstring(i);
    Fill(g, *catalog, *catalog->GetRootFolder(), 0);
    catalogs.push_back(catalog);
  }
  size_t hits = 0, tested = 0;
  for (int q = 0; q < 400; ++q) {
    RefTest query = RandomSequence(g, 0);
    SCOPED_TRACE(testing::PrintToString(query.text));
    ParsedQuery parsed;
    ASSERT_TRUE(QuerySearch(parsed, query.text)) << QueryCodeName(parsed.m_status.code) << " at "
                                                  << parsed.m_status.position;
    QueryRunState state;
    for (const auto& catalog : catalogs) {
      Walk(*catalog->GetRootFolder(), [&](CatalogItem& item) {
        if (!item.m_parent) return;  // the root is never a hit candidate here
        QueryTarget target;
        target.item = &item;
        // Odd queries pass one run state shared across all catalogs, and even ones pass none, so
        // both paths meet the same verdicts.
        target.state = (q % 2) ? &state : nullptr;
        bool expected = query.holds(item);
        ASSERT_EQ(expected, parsed.Evaluate(target)) << testing::PrintToString(PathOf(item));
        hits += expected;
        ++tested;
      });
    }
  }
  // The generated queries must be neither all hits nor none.
  EXPECT_GT(hits, tested / 20);
  EXPECT_LT(hits, tested - tested / 20);
}

}  // namespace
