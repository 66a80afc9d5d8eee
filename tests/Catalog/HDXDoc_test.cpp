/*
 * Exercises HDXDoc's catalog and category bookkeeping: how ids are given and repaired after
 * loading, the order in which views and registered panels hear of changes, item levels, category
 * deletion, the tag list, password digests, imported catalogs and volume lookup. A RecordingView
 * added to the document and a RecordingPanel registered in the panel registry write into one
 * shared Journal, so a single vector shows whether each view hint comes before its panel message.
 * The global g_nextCategoryId is shared by all tests; the tests that check it either set it first
 * or let DeleteContents or FixIdsAfterLoad compute it.
 */
#include "Catalog/HDXDoc.h"

#include <gtest/gtest.h>

#include "Main/PanelRegistry.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_message_target.h"

namespace {

using namespace hdx;
using fqx::FrameMessage;

// Records hints and panel messages in one sequence, so their order shows.
struct Journal {
  // Entries in arrival order, written as "hint N", "hint N id K" or "panel M".
  std::vector<std::string> entries;
};

class RecordingView : public DocumentView {
 public:
  explicit RecordingView(Journal& j) : m_journal(j) {}
  // The catalog id is appended only for create and delete hints, whose payload is a CatalogRecord;
  // every other hint is recorded by its number alone.
  void OnUpdate(DocumentView*, int hint, const void* payload) override {
    std::string e = "hint " + std::to_string(hint);
    if (payload && (hint == UPDATE_HINT_CREATE_CATALOG || hint == UPDATE_HINT_DELETE_CATALOG))
      e += " id " + std::to_string(static_cast<const CatalogRecord*>(payload)->catalogId);
    m_journal.entries.push_back(e);
  }
  Journal& m_journal;
};

class RecordingPanel : public fqx::MessageTarget {
 public:
  // Registers its message target in the panel registry for its whole lifetime; the destructor
  // removes it again, so no registry entry outlives the panel.
  explicit RecordingPanel(Journal& j, HDXDoc* doc = nullptr) : m_journal(j), m_doc(doc) {
    GetPanelRegistry().RegisterPanel(TargetId());
  }
  ~RecordingPanel() override { GetPanelRegistry().UnregisterPanel(TargetId()); }
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) override {
    std::string e = "panel " + std::to_string(msg);
    // Only when a document was given: for a removed-catalog message wParam carries the
    // CatalogRecord, and " alive" is added when its catalogId is nonzero.
    if (msg == fqx::MessageId(FrameMessage::WM_APP_CATALOG_REMOVED) && m_doc) {
      // The removed catalog is still alive while the message is handled.
      auto* record = reinterpret_cast<const CatalogRecord*>(wParam);
      e += record->catalogId ? " alive" : "";
    }
    m_journal.entries.push_back(e);
    return 0;
  }
  Journal& m_journal;
  HDXDoc* m_doc;
};

// Builds the entry RecordingPanel writes for message m, so the expectations need no raw message
// ids.
std::string Panel(FrameMessage m) { return "panel " + std::to_string(fqx::MessageId(m)); }

TEST(Document, CatalogIdsCountOnAndAnnouncementsComeInOrder) {
  Journal journal;
  HDXDoc doc;
  RecordingView view(journal);
  doc.AddView(&view);
  RecordingPanel panel(journal, &doc);
  GetPanelRegistry().RegisterPanel(panel.TargetId());  // twice: still one entry

  auto a = doc.CreateCatalog();
  auto b = doc.CreateCatalog();
  doc.AddCatalog(a);
  doc.AddCatalog(b);
  // The first two catalogs added get ids 1 and 2.
  EXPECT_EQ(a->m_id, 1u);
  EXPECT_EQ(b->m_id, 2u);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.RemoveCatalog(2), 1);
  auto c = doc.CreateCatalog();
  doc.AddCatalog(c);
  // After catalog 2 is removed the next id is 3, not 2: ids count on rather than refill a gap.
  EXPECT_EQ(c->m_id, 3u);
  EXPECT_EQ(doc.m_lastChangedCatalogId, 3u);
  EXPECT_EQ(doc.m_thumbRebuildNeeded, 1);
  // An unknown id removes nothing and returns 0, against 1 for an actual removal.
  EXPECT_EQ(doc.RemoveCatalog(99), 0);

  // Each view hint comes just before the matching panel message; 6 is the hint number recorded
  // with an added catalog's id and 7 the one recorded for a removed catalog.
  const std::vector<std::string> expected = {
      "hint 6 id 1", Panel(FrameMessage::WM_APP_CATALOG_ADDED),
      "hint 6 id 2", Panel(FrameMessage::WM_APP_CATALOG_ADDED),
      "hint 7 id 2", Panel(FrameMessage::WM_APP_CATALOG_REMOVED) + " alive",
      "hint 6 id 3", Panel(FrameMessage::WM_APP_CATALOG_ADDED),
  };
  EXPECT_EQ(journal.entries, expected);

  journal.entries.clear();
  // DeleteContents sends one reset hint and one panel message, empties the catalog list and
  // restarts both catalog and category ids at 1.
  doc.DeleteContents();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"hint 17", Panel(FrameMessage::WM_APP_DOCUMENT_RESET)}));
  EXPECT_TRUE(doc.m_catalogs.empty());
  EXPECT_EQ(doc.m_nextCatalogId, 1u);
  EXPECT_EQ(g_nextCategoryId, 1u);
}

TEST(Document, LevelsAreBuiltWhenACatalogIsAdded) {
  HDXDoc doc;
  auto cat = doc.CreateCatalog();
  auto dir = std::make_shared<CatalogFolder>();
  cat->m_root->AddChild(dir, cat->NewItemId());
  auto file = std::make_shared<CatalogItem>();
  dir->AddChild(file, cat->NewItemId());
  doc.AddCatalog(cat);
  // Levels are the depth below the root, so root 0, its folder 1 and the file inside 2, filled in
  // by AddCatalog after the tree was built.
  EXPECT_EQ(cat->m_root->m_level, 0);
  EXPECT_EQ(dir->m_level, 1);
  EXPECT_EQ(file->m_level, 2);
}

TEST(Document, IdsAfterLoadFollowTheHighestPresent) {
  HDXDoc doc;
  auto a = doc.CreateCatalog();
  auto b = doc.CreateCatalog();
  doc.AddCatalogWithId(a, 4);
  doc.AddCatalogWithId(b, 9);
  auto cat = MakeCategory(7);
  doc.m_rootCategory->AddChild(cat);
  cat->AddChild(MakeCategory(12));
  // The next ids are one past the highest present: catalogs 4 and 9 give 10, and categories 7 and
  // the nested 12 give 13, so nested categories are searched too.
  doc.FixIdsAfterLoad();
  EXPECT_EQ(doc.m_nextCatalogId, 10u);
  EXPECT_EQ(g_nextCategoryId, 13u);
  EXPECT_FALSE(doc.IsModified());
}

TEST(Document, IdsNeverWrapOntoZeroOrAnIdInUse) {
  HDXDoc doc;
  auto top = doc.CreateCatalog();
  auto one = doc.CreateCatalog();
  doc.AddCatalogWithId(top, 0xFFFFFFFFu);
  doc.AddCatalogWithId(one, 1);
  // With 0xFFFFFFFF in use the next id would wrap to 0; 0 is skipped and 1 is taken, so the fresh
  // catalog gets 2.
  doc.FixIdsAfterLoad();
  auto fresh = doc.CreateCatalog();
  doc.AddCatalog(fresh);
  EXPECT_EQ(fresh->m_id, 2u);
}

TEST(Document, DeletingACategoryUnfilesCatalogsBelowIt) {
  HDXDoc doc;
  // Reset so the two new categories get known ids.
  g_nextCategoryId = 1;
  auto top = doc.NewCategory();
  auto sub = doc.NewCategory();
  doc.m_rootCategory->AddChild(top);
  top->AddChild(sub);
  auto inTop = doc.CreateCatalog();
  auto inSub = doc.CreateCatalog();
  auto elsewhere = doc.CreateCatalog();
  inTop->m_categoryId = top->m_id;
  inSub->m_categoryId = sub->m_id;
  // 77 names no category, so deleting top must leave this catalog alone.
  elsewhere->m_categoryId = 77;
  for (auto& c : {inTop, inSub, elsewhere}) doc.AddCatalog(c);

  EXPECT_EQ(doc.DeleteCategory(999), 0);
  EXPECT_EQ(doc.DeleteCategory(0), 1);  // the root: nothing changes
  EXPECT_EQ(inTop->m_categoryId, top->m_id);
  // Deleting top also removes sub beneath it, and catalogs filed under either drop to 0, the root.
  EXPECT_EQ(doc.DeleteCategory(top->m_id), 1);
  EXPECT_EQ(inTop->m_categoryId, 0u);
  EXPECT_EQ(inSub->m_categoryId, 0u);
  EXPECT_EQ(elsewhere->m_categoryId, 77u);
  EXPECT_EQ(doc.FindCategory(sub->m_id), nullptr);
  EXPECT_EQ(doc.FindCategory(0), doc.m_rootCategory);
  // An empty path finds nothing, not the root.
  EXPECT_EQ(doc.FindCategoryByPath(L""), nullptr);
}

TEST(Document, TagListIsSortedByUnitsWithoutDuplicates) {
  HDXDoc doc;
  auto a = doc.CreateCatalog();
  a->m_tag = L" b a  a ";
  auto b = doc.CreateCatalog();
  b->m_tag = L"A";
  doc.AddCatalog(a);
  doc.AddCatalog(b);
  // The tags " b a  a " and "A" split at blanks, lose the repeated "a" and sort by UTF-16 unit, so
  // upper-case "A" comes before "a".
  EXPECT_EQ(doc.m_tagList, (std::vector<std::wstring>{L"A", L"a", L"b"}));
}

TEST(Document, PasswordDigestIsTheMd5OfUtf16Bytes) {
  HDXDoc doc;
  EXPECT_EQ(doc.SetPassword(L""), 1);
  EXPECT_EQ(doc.m_passwordDigest, L"d47674ac2c7e54972b55dccb0338e717");
  EXPECT_TRUE(doc.CheckPassword(L""));
  EXPECT_EQ(doc.SetPassword(L"secret"), 1);
  // Checking is case-sensitive: "Secret" fails against the digest of "secret".
  EXPECT_FALSE(doc.CheckPassword(L"Secret"));
  EXPECT_TRUE(doc.CheckPassword(L"secret"));
}

TEST(Document, ImportedCatalogsTakeTheirCategoriesByIndex) {
  HDXDoc doc;
  g_nextCategoryId = 5;
  auto cat = MakeCategory(0);
  cat->m_name = L"imported";
  auto a = doc.CreateCatalog();
  // Catalog category ids here are 1-based indexes into the imported list: 1 picks cat, which is
  // renumbered from g_nextCategoryId to 5.
  a->m_categoryId = 1;
  auto b = doc.CreateCatalog();
  b->m_categoryId = 3;  // past the list: filed under none
  doc.AddImportedCatalogs({a, b}, {cat});
  EXPECT_EQ(cat->m_id, 5u);
  EXPECT_EQ(a->m_categoryId, 5u);
  EXPECT_EQ(b->m_categoryId, 0u);
  EXPECT_EQ(doc.m_catalogs.size(), 2u);
  // The imported category is filed under the root, where its name alone is its path.
  EXPECT_EQ(doc.FindCategoryByPath(L"imported"), cat);
}

TEST(Document, FindsAnEarlierCatalogOfTheSameVolume) {
  HDXDoc doc;
  auto old = doc.CreateCatalog();
  old->m_volumeName = L"DISC";
  old->m_volumeSerial = 0x1234;
  doc.AddCatalog(old);
  auto probe = doc.CreateCatalog();
  probe->m_volumeName = L"DISC";
  probe->m_volumeSerial = 0x1234;
  // A matching name and serial find the earlier catalog; the probe itself was never added.
  EXPECT_EQ(doc.FindCatalogForVolume(probe.get()), old);
  probe->m_volumeName = L"disc";
  // Volume names are compared case-sensitively, so "disc" finds nothing; a null probe finds
  // nothing either.
  EXPECT_EQ(doc.FindCatalogForVolume(probe.get()), nullptr);
  EXPECT_EQ(doc.FindCatalogForVolume(nullptr), nullptr);
}

}  // namespace
