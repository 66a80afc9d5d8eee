// Feeds arbitrary text to the query language: scanned, parsed, printed and
// evaluated on a small catalog. Tokens must lie inside the text; a refused
// text must name a place inside it and leave the previous query untouched
// (it is never run as "match all"); an accepted one must evaluate alike with
// and without a run state, on items and on the catalog.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Columns/ColumnTestItems.h"
#include "Search/QueryParser.h"
#include "Search/QueryRunState.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "platform/codepage.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct SmallCatalog {
  SmallCatalog() {
    libfqx_onig::LoadOniguruma();
    catalog->m_name = L"Disc 1";
    catalog->m_volumeSerial = 0x1234ABCD;
    hdx::CatalogFolder& root = *catalog->GetRootFolder();
    auto folder = coltest::MakeFolder(L"photos");
    root.AddChild(folder, 1);
    auto file = coltest::MakeFile(L"IMG_0001.JPG");
    file->m_size = 3000000001ULL;
    file->m_attributes = 0x22;
    file->m_updateTime = coltest::Time(2010, 4, 30, 15, 30);
    coltest::ExifValues()
        .Bytes("Version", "022")
        .Bytes("DateTime", "2010:05:01 00:30:00")
        .Int("Flash", -1)
        .Rational("FNumber", 28, 10)
        .Rational("GPS.TimeStamp.h", 1, 0)
        .AttachTo(*file);
    coltest::AttachMp3Tag(*file)->SetArtist(L"Singer");
    folder->AddChild(file, 2);
    auto zip = coltest::MakeFolder(L"a.zip", hdx::ITEM_KIND_ARCHIVE);
    root.AddChild(zip, 3);
    zip->AddChild(coltest::MakeFile(L"inner.txt"), 4);
    items = {root.Children()[0].get(), file.get(), zip.get(), zip->Children()[0].get()};
  }
  std::shared_ptr<hdx::Catalog> catalog = std::make_shared<hdx::Catalog>();
  std::vector<hdx::CatalogItem*> items;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SmallCatalog fixture;
  const std::wstring text = platform::Utf8ToWideLossy(std::string_view(reinterpret_cast<const char*>(data), size));

  QueryScanner scanner(text.c_str(), text.size());
  for (const QueryScanToken& t : ScanQueryToken(scanner)) {
    Check(!t.text.empty() && t.len > 0);
    Check(t.pos < text.size() && t.len <= text.size() - t.pos);
  }

  ParsedQuery parsed;
  Check(QuerySearch(parsed, L"$.Name = sentinel"));
  const std::wstring before = parsed.ToString();
  if (!QuerySearch(parsed, text)) {
    const QueryParseStatus& s = parsed.m_status;
    Check(!s.ok() && s.position <= text.size() && s.length <= text.size() - s.position);
    Check(s.fragment == text.substr(s.position, s.length));
    Check(parsed.ToString() == before);
    return 0;
  }
  Check(parsed.m_status.ok() && text.size() <= kMaxQueryLength);
  Check(!parsed.ToString().empty());

  QueryRunState state;
  for (hdx::CatalogItem* item : fixture.items) {
    QueryTarget target;
    target.item = item;
    bool fresh = parsed.Evaluate(target);
    target.state = &state;
    Check(parsed.Evaluate(target) == fresh);
  }
  QueryTarget catalog;
  catalog.catalog = fixture.catalog.get();
  bool fresh = parsed.Evaluate(catalog);
  catalog.state = &state;
  Check(parsed.Evaluate(catalog) == fresh);
  return 0;
}
