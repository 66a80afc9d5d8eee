// The import framework: filing items by catalog, category and folder path,
// promotion of files that receive children, the time pass, the hand-over,
// the path index against the plain walk, and the worker's messages.
#include "SaveLoad/ImportThread.h"

#include <gtest/gtest.h>

#include <random>

#include "Catalog/HDXDoc.h"
#include "ImportTestSupport.h"
#include "SaveLoad/ImportText.h"
#include "SaveLoad/ImportTraversers.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/scoped_time_zone.h"

namespace {

using namespace hdx;
using namespace hdxtest;
using fqx::ProgressMessage;

// Lines "catalog;category;folder;name;size" filed one by one.
class ScriptedImport : public ImportThread {
 public:
  // An empty owner means no messages are sent.
  explicit ScriptedImport(const ImportOwner& owner = {}) : ImportThread(owner, nullptr, L"") {}
  // Stops and waits for the worker's thread, so a started run never outlives the object.
  ~ScriptedImport() override { StopAndWait(); }

  CatalogItemPtr File(const std::wstring& name, uint64_t size = 0) {
    CatalogItemPtr item = NewImportedFile();
    item->m_name = name;
    item->m_size = size;
    return item;
  }

 protected:
  // Reads every line, stopping early on cancel, reports progress, splits on ';' and pads to five
  // fields so a short line still has all of them; a line AddItem refuses is counted as dropped. It
  // returns a default status, so faults come only from the input.
  ImportStatus Import(ImportInput& input) override {
    std::wstring line;
    while (input.ReadLine(&line)) {
      if (IsCancelRequested()) break;
      ReportProgress(input);
      std::vector<std::wstring> v;
      std::ptrdiff_t pos = 0;
      for (;;) {
        std::wstring value = SplitField(&pos, line, L';');
        if (pos < 0) break;
        v.push_back(value);
      }
      v.resize(5);
      if (!AddItem(v[0], v[1], v[2], File(v[3], static_cast<uint64_t>(ParseDecimal64(v[4])))))
        DropLine(input.LineNumber());
    }
    return {};
  }
};

// A name goes back to its catalog until m_newCatalog asks for a new one, which AddItem then
// clears, so A appears twice. Ids start at 1 in each catalog, so a2 is 2.
TEST(ImportThread, LinesOfOneNameShareACatalogUntilANewOneIsAsked) {
  ScriptedImport w;
  EXPECT_TRUE(w.AddItem(L"A", L"", L"", w.File(L"a1")));
  EXPECT_TRUE(w.AddItem(L"B", L"", L"", w.File(L"b1")));
  EXPECT_TRUE(w.AddItem(L"A", L"", L"", w.File(L"a2")));
  w.m_newCatalog = 1;
  EXPECT_TRUE(w.AddItem(L"A", L"", L"", w.File(L"a3")));
  EXPECT_EQ(w.m_newCatalog, 0);
  EXPECT_TRUE(w.AddItem(L"A", L"", L"", w.File(L"a4")));
  EXPECT_EQ(DumpCatalogs(w), "[A]\n  a1 0\n  a2 0\n[B]\n  b1 0\n[A]\n  a3 0\n  a4 0\n");
  // Ids come from each catalog's own counter.
  EXPECT_EQ(w.m_importedCatalogs[0]->GetRootFolder()->Children()[1]->m_id, 2u);
}

// The first line of a catalog sets its category; "other" on A's second line makes nothing. A
// leading slash is ignored, so B shares x/y (2), while "x//y" makes "x/" (3) as a step of its own;
// an empty category means none (0).
TEST(ImportThread, ACatalogKeepsTheCategoryOfTheLineThatMadeIt) {
  ScriptedImport w;
  w.AddItem(L"A", L"/x/y", L"", w.File(L"a"));
  w.AddItem(L"A", L"other", L"", w.File(L"b"));
  w.AddItem(L"B", L"x/y", L"", w.File(L"c"));
  w.AddItem(L"C", L"x", L"", w.File(L"d"));
  w.AddItem(L"D", L"x//y", L"", w.File(L"e"));
  w.AddItem(L"E", L"", L"", w.File(L"f"));
  std::vector<std::wstring> paths;
  for (const CatalogCategoryPtr& c : w.m_createdCategories)
    paths.push_back(c->GetPath() + L"=" + std::to_wstring(c->m_id));
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"x=1", L"x/y=2", L"x/=3", L"x//y=4"}));
  std::vector<uint32_t> ids;
  for (const CatalogPtr& c : w.m_importedCatalogs) ids.push_back(c->m_categoryId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 2, 1, 4, 0}));
}

// The document's own "x" is never reused: each import brings its own x, so the root ends with
// three children and the two catalogs, both under x/y, get different categories. HandOverImport
// returns the number of catalogs handed over.
TEST(ImportThread, HandOverGivesRealIdsAndNeverReusesCategories) {
  HDXDoc doc;
  CatalogCategoryPtr existing = doc.NewCategory();
  existing->m_name = L"x";
  doc.GetRootCategory()->AddChild(existing);
  for (int run = 0; run < 2; ++run) {
    ScriptedImport w;
    w.AddItem(L"A", L"x/y", L"", w.File(L"a"));
    w.m_success = 1;
    EXPECT_EQ(HandOverImport(w, doc), 1u);
  }
  ASSERT_EQ(doc.m_catalogs.size(), 2u);
  EXPECT_NE(doc.m_catalogs[0]->m_categoryId, doc.m_catalogs[1]->m_categoryId);
  EXPECT_EQ(doc.GetRootCategory()->m_children.size(), 3u);  // x, and x of each import
  for (const CatalogPtr& c : doc.m_catalogs) EXPECT_EQ(doc.FindCategory(c->m_categoryId)->GetPath(), L"x/y");
}

// A catalog whose first item is refused is still made but is not kept, and stays out of the
// hand-over; "Kept" stays although its second item is refused, since g/h does not exist.
TEST(ImportThread, AnItemWithoutItsFolderIsDroppedWithTheCatalogMadeForIt) {
  HDXDoc doc;
  ScriptedImport w;
  EXPECT_FALSE(w.AddItem(L"Lost", L"", L"no/such", w.File(L"f")));
  EXPECT_TRUE(w.AddItem(L"Kept", L"", L"", w.File(L"g")));
  EXPECT_FALSE(w.AddItem(L"Kept", L"", L"g/h", w.File(L"i")));
  ASSERT_EQ(w.m_importedCatalogs.size(), 2u);
  EXPECT_FALSE(w.IsKept(w.m_importedCatalogs[0].get()));
  EXPECT_EQ(HandOverImport(w, doc), 1u);
  ASSERT_EQ(doc.m_catalogs.size(), 1u);
  EXPECT_EQ(doc.m_catalogs[0]->m_name, L"Kept");
}

// The categories of a catalog left out (its folder never came) stay out of
// the document; those a kept catalog needs come, with the ones above them.
TEST(ImportThread, OnlyCategoriesOfHandedOverCatalogsReachTheDocument) {
  HDXDoc doc;
  ScriptedImport w;
  EXPECT_FALSE(w.AddItem(L"Lost", L"lost/deep", L"no/such", w.File(L"f")));
  EXPECT_TRUE(w.AddItem(L"Kept", L"x/y", L"", w.File(L"g")));
  w.m_newCatalog = 1;
  EXPECT_FALSE(w.AddItem(L"Lost too", L"x/y/z", L"no/such", w.File(L"h")));
  w.m_newCatalog = 1;
  EXPECT_FALSE(w.AddItem(L"Lost beside", L"x/w", L"no/such", w.File(L"i")));
  ASSERT_EQ(w.m_createdCategories.size(), 6u);  // lost, lost/deep, x, x/y, x/y/z, x/w
  EXPECT_EQ(HandOverImport(w, doc), 1u);
  std::vector<std::wstring> paths;
  // Depth-first over the document's categories, skipping the root; the order is fixed here because
  // only one branch remains.
  std::vector<const CatalogCategory*> pending{doc.GetRootCategory().get()};
  while (!pending.empty()) {
    const CatalogCategory* c = pending.back();
    pending.pop_back();
    if (c != doc.GetRootCategory().get()) paths.push_back(c->GetPath());
    for (const CatalogCategoryPtr& child : c->m_children) pending.push_back(child.get());
  }
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"x", L"x/y"}));
  ASSERT_EQ(doc.m_catalogs.size(), 1u);
  EXPECT_EQ(doc.FindCategory(doc.m_catalogs[0]->m_categoryId)->GetPath(), L"x/y");
}

// A file that gets a child moves to the end of its parent with a new id, 3 here after a.zip 1 and
// b 2, and the child gets 4. It keeps comment, update time and size; only an archive keeps the
// CRC, and it becomes one only with promotion on and a nonzero size.
TEST(ImportThread, AFileGivenChildrenBecomesAFolderOrAnArchive) {
  const struct {
    const char* name;
    uint64_t size;
    int promotion;
    int kind;
  } kCases[] = {
      {"archive", 5, 1, ITEM_KIND_ARCHIVE},
      {"empty file", 0, 1, ITEM_KIND_FOLDER},
      {"promotion off", 5, 0, ITEM_KIND_FOLDER},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedImport w;
    w.m_archivePromotion = c.promotion;
    CatalogItemPtr file = w.File(L"a.zip", c.size);
    file->SetCrc32(L"0badf00d");
    file->SetComment(L"note");
    file->m_properties |= ITEM_PROP_COMMENT | ITEM_PROP_UPDATE_TIME;
    file->m_updateTime = 1000;
    ASSERT_TRUE(w.AddItem(L"C", L"", L"", std::move(file)));
    ASSERT_TRUE(w.AddItem(L"C", L"", L"", w.File(L"b")));
    ASSERT_TRUE(w.AddItem(L"C", L"", L"a.zip", w.File(L"member", 3)));
    const Catalog& cat = *w.m_importedCatalogs[0];
    const auto& top = cat.GetRootFolder()->Children();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->m_name, L"b");
    const CatalogItem& folder = *top[1];  // moved to the end
    EXPECT_EQ(folder.m_kind, c.kind);
    EXPECT_EQ(folder.m_id, 3u);
    EXPECT_EQ(static_cast<const CatalogFolder&>(folder).Children()[0]->m_id, 4u);
    EXPECT_EQ(folder.GetComment(), L"note");
    EXPECT_EQ(folder.GetUpdateTime(), 1000u);
    EXPECT_FALSE(folder.m_properties & ITEM_PROP_CREATE_TIME);
    EXPECT_EQ(folder.GetCrc32(), c.kind == ITEM_KIND_ARCHIVE ? L"0badf00d" : L"");
    EXPECT_EQ(folder.GetSize(), c.size);
  }
}

TEST(ImportThread, TheWalkEntersFoldersWhosePathOccursInTheTarget) {
  // The plain walk: "b" occurs in "a/b/c" and is entered, but only the
  // folder whose path equals the target receives the item.
  Catalog catalog;
  CatalogFolder& root = *catalog.GetRootFolder();
  for (const wchar_t* name : {L"b", L"a"}) {
    auto folder = std::make_shared<CatalogFolder>();
    folder->m_name = name;
    AppendImportedItem(root, folder);
  }
  auto ab = std::make_shared<CatalogFolder>();
  ab->m_name = L"b";
  AppendImportedItem(static_cast<CatalogFolder&>(*root.Children()[1]), ab);
  auto c = NewImportedFile();
  c->m_name = L"c";
  AppendImportedItem(*ab, c);
  // c is an empty file, so with promotion on it turns into a folder to take x.
  CatalogTrvImportItem walk(L"a/b/c", NewImportedFile(), 1);
  walk.m_item->m_name = L"x";
  walk.Walk(&root);
  EXPECT_EQ(walk.m_done, 1);
  std::string dump;
  DumpItems(root, 0, &dump);
  EXPECT_EQ(dump, "b/\na/\n  b/\n    c/\n      x 0\n");
}

// Random listings filed through the worker's index and, as the reference,
// through the plain walk on a second catalog: the trees must be the same.
TEST(ImportThread, ThePathIndexFindsWhatThePlainWalkFinds) {
  // Seed 7 makes every run the same. Names include "a/b", holding a slash, and "" to test path
  // matching; even rounds run with promotion off, odd ones with it on.
  std::mt19937 random(7);
  const std::vector<std::wstring> names = {L"a", L"b", L"ab", L"a/b", L"c", L""};
  for (int round = 0; round < 100; ++round) {
    ScriptedImport w;
    w.m_archivePromotion = round % 2;
    Catalog reference;
    // Paths of every item filed so far, the root as "", so paths.back() is the item filed last and
    // choosing it asks for a promotion.
    std::vector<std::wstring> paths = {L""};
    std::wstring folder;
    for (int step = 0; step < 200; ++step) {
      // Lines often go on in the folder of the line before.
      if (random() % 2) folder = paths[random() % paths.size()];
      if (random() % 5 == 0) folder += L"/zz";       // a folder that does not exist
      if (random() % 5 == 0) folder = paths.back();  // often a file, promoted now
      std::wstring name = names[random() % names.size()];
      uint64_t size = random() % 3;
      bool filed = w.AddItem(L"R", L"", folder, w.File(name, size));
      bool expected;
      // The root needs no walk: the reference appends to it directly.
      if (folder.empty()) {
        AppendImportedItem(*reference.GetRootFolder(), w.File(name, size));
        expected = true;
      } else {
        CatalogTrvImportItem walk(folder, w.File(name, size), w.m_archivePromotion);
        walk.Walk(reference.GetRootFolder().get());
        expected = walk.m_done != 0;
      }
      ASSERT_EQ(filed, expected) << "round " << round << " step " << step;
      // A filed item's path joins the list so later steps can file under it.
      if (filed) paths.push_back(folder.empty() ? name : folder + L"/" + name);
    }
    std::string got, want;
    DumpItems(*w.m_importedCatalogs[0]->GetRootFolder(), 0, &got);
    DumpItems(*reference.GetRootFolder(), 0, &want);
    ASSERT_EQ(got, want) << "round " << round;
  }
}

// Fills the fields and converts them as they are, so the result holds local wall-clock time; the
// hand-over is what shifts it.
FILETIME Local(int year, int month, int day, int hour) {
  platform::SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDay = static_cast<uint16_t>(day);
  st.wHour = static_cast<uint16_t>(hour);
  FILETIME ft = 0;
  platform::SystemTimeToFileTime(st, &ft);
  return ft;
}

// Tokyo stays at +9 all year, Berlin is +1 in January and +2 in July, so the shift follows the
// date's own offset. Items inside the archive keep their times; the archive itself and p move to
// UTC, and p's update time stays unset.
TEST(ImportThread, TimesMoveToUtcOnceExceptInsideArchives) {
  // One hour in 100-nanosecond FILETIME ticks: 3600 × 10^7.
  const uint64_t kHour = 36000000000ULL;
  const struct {
    const char* zone;
    int month;
    int offsetHours;
  } kCases[] = {{"Asia/Tokyo", 1, 9}, {"Asia/Tokyo", 7, 9}, {"Europe/Berlin", 1, 1}, {"Europe/Berlin", 7, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.zone) + " month " + std::to_string(c.month));
    ScopedTimeZone zone(c.zone);
    HDXDoc doc;
    ScriptedImport w;
    const FILETIME t = Local(2020, c.month, 10, 12);
    CatalogItemPtr archive = w.File(L"x.zip", 10);
    archive->m_updateTime = t;
    archive->m_properties |= ITEM_PROP_UPDATE_TIME;
    CatalogItemPtr member = w.File(L"m");
    member->m_createTime = member->m_accessTime = member->m_updateTime = t;
    member->m_properties |= ITEM_PROP_CREATE_TIME | ITEM_PROP_ACCESS_TIME | ITEM_PROP_UPDATE_TIME;
    CatalogItemPtr plain = w.File(L"p");
    plain->m_createTime = t;
    plain->m_properties |= ITEM_PROP_CREATE_TIME;
    ASSERT_TRUE(w.AddItem(L"C", L"", L"", archive));
    ASSERT_TRUE(w.AddItem(L"C", L"", L"x.zip", member));
    ASSERT_TRUE(w.AddItem(L"C", L"", L"", plain));
    w.m_success = 1;
    ASSERT_EQ(HandOverImport(w, doc), 1u);
    const Catalog& cat = *doc.m_catalogs[0];
    EXPECT_EQ(ItemAt(cat, L"x.zip")->GetUpdateTime(), t - c.offsetHours * kHour);
    EXPECT_EQ(ItemAt(cat, L"x.zip/m")->GetUpdateTime(), t);
    EXPECT_EQ(ItemAt(cat, L"x.zip/m")->GetCreateTime(), t);
    EXPECT_EQ(ItemAt(cat, L"p")->GetCreateTime(), t - c.offsetHours * kHour);
    EXPECT_FALSE(ItemAt(cat, L"p")->m_properties & ITEM_PROP_UPDATE_TIME);
  }
}

// The progress dialog's side of the messages.
class OwnerStandIn : public fqx::MessageTarget {
 public:
  // Records each message with its wParam; the end message also stops the pump.
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) override {
    messages.emplace_back(msg, static_cast<int>(wParam));
    if (msg == fqx::MessageId(ProgressMessage::WM_APP_IMPORT_END)) ended = true;
    return 0;
  }
  std::vector<std::pair<uint32_t, int>> messages;
  bool ended = false;
};

// 30000 lines give many progress steps; each percent message must be higher than the one before,
// the last reaching 100, each must be sent rather than posted, and the end message comes last.
TEST(ImportThread, PercentIsSentOnChangeAndTheEndPostedLast) {
  fqx::HeadlessBridge bridge;
  OwnerStandIn owner;
  ScriptedImport w({&bridge, owner.TargetId()});
  std::string bytes;
  for (int i = 0; i < 30000; ++i) bytes += "C;;;f" + std::to_string(i) + ";1\n";
  w.SetSource(MakeMemoryImportSource(bytes));
  ASSERT_TRUE(w.Start());
  // Pumps the bridge until the end message arrives, then joins the thread.
  ASSERT_TRUE(bridge.PumpUntil([&] { return owner.ended; }));
  w.Wait();
  EXPECT_EQ(w.m_success, 1);
  ASSERT_GE(owner.messages.size(), 3u);
  EXPECT_EQ(owner.messages.back().first, fqx::MessageId(ProgressMessage::WM_APP_IMPORT_END));
  int last = -1;
  for (size_t i = 0; i + 1 < owner.messages.size(); ++i) {
    EXPECT_EQ(owner.messages[i].first, fqx::MessageId(ProgressMessage::WM_APP_IMPORT_PERCENT));
    EXPECT_GT(owner.messages[i].second, last);  // only changes are sent
    last = owner.messages[i].second;
  }
  EXPECT_EQ(last, 100);
  for (const auto& r : bridge.Records())
    if (r.msg == fqx::MessageId(ProgressMessage::WM_APP_IMPORT_PERCENT)) {
      EXPECT_TRUE(r.sent);
    }
}

// Each run ends with m_success 0 and the end message last; a cancel asked before Run is no fault.
TEST(ImportThread, FaultsAndCancelLeaveNothingToHandOver) {
  const struct {
    const char* name;
    std::string bytes;
    bool cancel;
    ImportFault fault;
  } kCases[] = {
      {"empty file", "", false, ImportFault::kEmpty},
      {"NUL byte", std::string("C;;;a;1\nC;;;b\0;1\n", 18), false, ImportFault::kNulByte},
      {"cut line over 1 MiB", "C;;;a;1\n" + std::string(ImportInput::kMaxLineBytes + 2, 'n'), false,
       ImportFault::kLineTooLong},
      {"cancelled", "C;;;a;1\n", true, ImportFault::kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fqx::HeadlessBridge bridge;
    OwnerStandIn owner;
    ScriptedImport w({&bridge, owner.TargetId()});
    w.SetSource(MakeMemoryImportSource(c.bytes));
    if (c.cancel) w.RequestCancel();
    w.Run();
    bridge.Pump();
    EXPECT_EQ(w.m_success, 0);
    EXPECT_EQ(w.Status().fault, c.fault);
    ASSERT_FALSE(owner.messages.empty());
    EXPECT_EQ(owner.messages.back().first, fqx::MessageId(ProgressMessage::WM_APP_IMPORT_END));
  }
}

TEST(ImportThread, DroppedLinesAreCountedFromTheFirst) {
  ScriptedImport w;
  RunImport(w, "C;;;a;1\nC;;;b;1\nC;;nope;c;1\nC;;a;d;1\nC;;zz;e;1\n");
  EXPECT_EQ(w.m_success, 1);
  EXPECT_EQ(w.DroppedLines(), 2u);
  EXPECT_EQ(w.FirstDroppedLine(), 3u);
}

}  // namespace
