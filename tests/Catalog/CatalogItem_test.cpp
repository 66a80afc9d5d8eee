/*
 * Checks the catalog tree. CatalogItem keeps each value behind a presence bit in m_properties, and
 * CatalogFolder owns its children as shared pointers, setting their id, parent and catalog as they
 * are added. Traversers are passed to Accept, which walks depth first into archives too; a
 * traverser can stop the walk, and with m_recursive unset some stay at the start item. Further
 * tests cover folder sizes, erasing and restoring property bits, chains deep enough to need
 * non-recursive walking, copying and freeing, finding items by path in another tree, update
 * comparison, extensions and DVD info packing. SmallTree gives several tests the same small tree,
 * with ids issued by the catalog.
 */
#include "Catalog/CatalogItem.h"

#include <gtest/gtest.h>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogTraversers.h"

namespace hdx {
namespace {

// The item gets no id here; AddChild or the caller sets it.
CatalogItemPtr File(const wchar_t* name, uint64_t size = 0) {
  auto f = std::make_shared<CatalogItem>();
  f->SetName(name);
  f->m_size = size;
  return f;
}

CatalogFolderPtr Folder(const wchar_t* name, int kind = ITEM_KIND_FOLDER) {
  auto f = std::make_shared<CatalogFolder>();
  f->SetName(name);
  f->m_kind = kind;
  return f;
}

// root / docs / a.txt, root / docs / pics.zip / inner.jpg, root / top.bin
struct SmallTree {
  Catalog catalog;
  CatalogFolder* root;
  CatalogFolder* docs;
  CatalogFolder* zip;
  CatalogItem* a;
  CatalogItem* inner;
  CatalogItem* top;
  SmallTree() {
    root = catalog.m_root.get();
    auto d = Folder(L"docs");
    docs = d.get();
    root->AddChild(d, catalog.NewItemId());
    auto fa = File(L"a.txt", 10);
    a = fa.get();
    docs->AddChild(fa, catalog.NewItemId());
    auto z = Folder(L"pics.zip", ITEM_KIND_ARCHIVE);
    zip = z.get();
    // This is the archive's own size. The folder size pass keeps it and does not sum the archive's
    // contents.
    z->m_size = 500;
    docs->AddChild(z, catalog.NewItemId());
    auto fi = File(L"inner.jpg", 7000);
    inner = fi.get();
    zip->AddChild(fi, catalog.NewItemId());
    auto ft = File(L"top.bin", 5);
    top = ft.get();
    root->AddChild(ft, catalog.NewItemId());
  }
};

// Each getter returns its value only while its bit is set. The test clears one bit at a time and
// restores the mask afterwards, so every row starts with all bits on.
TEST(CatalogItemTest, GettersAnswerOnlyWhileTheirPresenceBitIsSet) {
  CatalogItem item;
  item.SetName(L"n");
  item.m_attributes = 0x21;
  item.m_createTime = 1;
  item.m_accessTime = 2;
  item.m_updateTime = 3;
  item.m_size = 4;
  item.SetComment(L"c");
  // The comment bit is set here by hand rather than relying on SetComment.
  item.m_properties |= ITEM_PROP_COMMENT;
  ASSERT_TRUE(item.SetMd5(std::wstring(32, L'a')));

  struct Row {
    uint32_t bit;
    std::function<bool(const CatalogItem&)> present;
  } rows[] = {
      {ITEM_PROP_NAME, [](const CatalogItem& i) { return i.GetName() == L"n"; }},
      {ITEM_PROP_ATTRIBUTES, [](const CatalogItem& i) { return i.GetAttributes() == 0x21; }},
      {ITEM_PROP_CREATE_TIME, [](const CatalogItem& i) { return i.GetCreateTime() == 1; }},
      {ITEM_PROP_ACCESS_TIME, [](const CatalogItem& i) { return i.GetAccessTime() == 2; }},
      {ITEM_PROP_UPDATE_TIME, [](const CatalogItem& i) { return i.GetUpdateTime() == 3; }},
      {ITEM_PROP_SIZE, [](const CatalogItem& i) { return i.GetSize() == 4; }},
      {ITEM_PROP_COMMENT, [](const CatalogItem& i) { return i.GetComment() == L"c"; }},
      {ITEM_PROP_MD5, [](const CatalogItem& i) { return i.GetMd5() == std::wstring(32, L'a'); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bit);
    uint32_t saved = item.m_properties;
    EXPECT_TRUE(r.present(item));
    item.m_properties &= ~r.bit;
    EXPECT_FALSE(r.present(item));
    item.m_properties = saved;
  }
  // A default item starts with mask 0x3F.
  EXPECT_EQ(CatalogItem().m_properties, 0x3Fu);
}

// A digest must be exactly twice DigestBytes hex characters long. Upper case is accepted and read
// back in lower case. A rejected string leaves the old value and bit as they were. An empty string
// is accepted and clears both.
TEST(CatalogItemTest, DigestSettersTakeOnlyHexOfTheRightLength) {
  struct Case {
    DigestKind kind;
    std::wstring text;
    bool taken;
  } cases[] = {
      {DigestKind::Crc32, L"0a1b2c3d", true},
      {DigestKind::Crc32, L"0A1B2C3D", true},  // read back in lower case
      {DigestKind::Crc32, L"0a1b2c3", false},
      {DigestKind::Crc32, L"0a1b2c3d4", false},
      {DigestKind::Crc32, L"0a1b2c3g", false},
      {DigestKind::Md5, std::wstring(32, L'f'), true},
      {DigestKind::Md5, std::wstring(31, L'f') + L" ", false},
      {DigestKind::Sha1, std::wstring(40, L'1'), true},
      {DigestKind::Sha256, std::wstring(64, L'2'), true},
      {DigestKind::Sha512, std::wstring(128, L'3'), true},
      {DigestKind::Sha512, std::wstring(127, L'3'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    CatalogItem item;
    // The item is seeded with a valid 'e' digest, so a rejected set can be shown to keep it.
    ASSERT_TRUE(item.SetDigest(c.kind, std::wstring(DigestBytes(c.kind) * 2, L'e')));
    EXPECT_EQ(item.SetDigest(c.kind, c.text), c.taken);
    std::wstring expected = c.taken ? c.text : std::wstring(DigestBytes(c.kind) * 2, L'e');
    for (wchar_t& ch : expected) ch = static_cast<wchar_t>(towlower(ch));
    EXPECT_EQ(item.GetDigest(c.kind), expected);
    EXPECT_TRUE(item.m_properties & DigestProperty(c.kind));
    EXPECT_TRUE(item.SetDigest(c.kind, L""));  // empty clears the bit
    EXPECT_EQ(item.GetDigest(c.kind), L"");
    EXPECT_FALSE(item.m_properties & DigestProperty(c.kind));
  }
}

// Paths leave out the root's name and pass through archives using the given separator. Only items
// below an archive have an archive ancestor; the archive itself has none. GetArchiveFolder returns
// the enclosing archive.
TEST(CatalogItemTest, PathsLeaveTheRootOutAndArchivesAreSeenAbove) {
  SmallTree t;
  EXPECT_EQ(t.top->GetPath(L'\\'), L"top.bin");
  EXPECT_EQ(t.a->GetPath(L'\\'), L"docs\\a.txt");
  EXPECT_EQ(t.inner->GetPath(L'/'), L"docs/pics.zip/inner.jpg");
  EXPECT_TRUE(t.inner->HasArchiveAncestor());
  EXPECT_FALSE(t.zip->HasArchiveAncestor());
  EXPECT_EQ(GetArchiveFolder(t.inner), t.zip);
  EXPECT_EQ(t.inner->m_catalog, &t.catalog);
}

// Only direct children are searched, and files never match. An archive matches only when the third
// flag is set. FindItemById searches the whole tree, archives included, and returns null for an
// unknown id.
TEST(CatalogItemTest, FindChildFolderSkipsArchivesUnlessAskedAndNeverEntersThem) {
  SmallTree t;
  EXPECT_EQ(t.root->FindChildFolder(L"docs", false, false), t.docs);
  EXPECT_EQ(t.root->FindChildFolder(L"pics.zip", true, true), nullptr);  // archives only at the first level
  EXPECT_EQ(t.docs->FindChildFolder(L"pics.zip", false, false), nullptr);
  EXPECT_EQ(t.docs->FindChildFolder(L"pics.zip", false, true), t.zip);
  EXPECT_EQ(t.root->FindChildFolder(L"a.txt", true, true), nullptr);  // files are skipped
  EXPECT_EQ(FindItemById(t.root, 0), t.root);
  EXPECT_EQ(FindItemById(t.root, t.inner->m_id), t.inner);
  EXPECT_EQ(FindItemById(t.root, 999), nullptr);
}

// The replacement takes the old child's slot, id and parent. RemoveChild matches only direct
// children by id and ignores any other id.
TEST(CatalogItemTest, ReplaceAndRemoveChildrenByDirectId) {
  SmallTree t;
  auto replacement = File(L"b.txt");
  uint32_t id = t.a->m_id;
  t.docs->ReplaceChild(replacement, id);
  EXPECT_EQ(t.docs->Children()[0], replacement);
  EXPECT_EQ(replacement->m_id, id);
  EXPECT_EQ(replacement->m_parent, t.docs);
  t.root->RemoveChild(t.inner->m_id);  // not a direct child: nothing happens
  EXPECT_EQ(t.zip->Children().size(), 1u);
  t.docs->RemoveChild(id);
  EXPECT_EQ(t.docs->Children().size(), 1u);
}

// AddChildren appends the batch in order and skips null entries. It keeps the ids set by the
// caller rather than issuing new ones, and links parent and catalog. The entries are moved out,
// leaving the batch null.
TEST(CatalogItemTest, ChildrenAddedTogetherKeepTheirOrderAndIdsAndAreLinked) {
  SmallTree t;
  const size_t before = t.docs->Children().size();
  std::vector<CatalogItemPtr> batch = {File(L"x"), nullptr, File(L"y"), Folder(L"z")};
  for (size_t i = 0; i < batch.size(); ++i)
    if (batch[i]) batch[i]->m_id = static_cast<uint32_t>(100 + i);
  t.docs->AddChildren(batch);
  const auto& children = t.docs->Children();
  ASSERT_EQ(children.size(), before + 3);
  const wchar_t* names[] = {L"x", L"y", L"z"};
  const uint32_t ids[] = {100, 102, 103};
  for (size_t i = 0; i < 3; ++i) {
    const CatalogItemPtr& child = children[before + i];
    EXPECT_EQ(child->GetNameView(), names[i]);
    EXPECT_EQ(child->m_id, ids[i]);
    EXPECT_EQ(child->m_parent, t.docs);
    EXPECT_EQ(child->m_catalog, t.docs->m_catalog);
  }
  for (const CatalogItemPtr& moved : batch) EXPECT_EQ(moved, nullptr);
}

// Records the walk and stops at a chosen name.
class Recorder : public CatalogItemTraverser {
 public:
  // Setting the base class's m_stop to 1 ends the walk after the current visit. The root's empty
  // name gives the leading ';' below.
  explicit Recorder(std::wstring stopAt = L"(none)") : m_stopAt(std::move(stopAt)) {}
  void Visit(CatalogItem* item) override {
    m_seen += item->GetName() + L";";
    if (item->GetName() == m_stopAt) m_stop = 1;
  }
  std::wstring m_seen;
  std::wstring m_stopAt;
};

// Accept visits the item, then its children depth first in order, including archive contents.
// AcceptChildren leaves out the item itself.
TEST(Traversers, WalkDepthFirstAndStopAfterTheCurrentItem) {
  SmallTree t;
  Recorder all;
  t.root->Accept(all);
  EXPECT_EQ(all.m_seen, L";docs;a.txt;pics.zip;inner.jpg;top.bin;");

  Recorder early(L"a.txt");
  t.root->Accept(early);
  EXPECT_EQ(early.m_seen, L";docs;a.txt;");

  Recorder children;
  t.root->AcceptChildren(children);
  EXPECT_EQ(children.m_seen, L"docs;a.txt;pics.zip;inner.jpg;top.bin;");

  // Recursive counting gives the root plus five items, 6 in all. Without m_recursive only the item
  // Accept was called on is counted.
  CatalogTrvItemCounter counter;
  counter.m_recursive = 1;
  t.root->Accept(counter);
  EXPECT_EQ(counter.m_count, 6);  // the root counts
  CatalogTrvItemCounter flat;
  t.root->Accept(flat);
  EXPECT_EQ(flat.m_count, 1);

  CatalogTrvFindItemFromName shallow(L"a.txt");
  t.root->Accept(shallow);
  EXPECT_EQ(shallow.m_found, nullptr);  // not recursive: stays at the root
  CatalogTrvFindItemFromName deep(L"inner.jpg");
  deep.m_recursive = 1;
  t.root->Accept(deep);
  EXPECT_EQ(deep.m_found, t.inner);
}

// A folder's size is the sum of its children, where an archive adds its own size and not its
// contents. Traced: docs is 10 + 500 = 510, and root is 510 + 5 + 0 = 515. The archive does not
// get ITEM_PROP_FOLDER_SIZE; the empty folder gets size 0 with the bit set.
TEST(Traversers, FolderSizesAddArchivesAsFiles) {
  SmallTree t;
  auto empty = Folder(L"empty");
  t.root->AddChild(empty, t.catalog.NewItemId());
  CatalogTrvCalcFolderSize sizes;
  t.root->Accept(sizes);
  EXPECT_EQ(t.docs->m_size, 510u);  // a.txt and the archive's own size
  EXPECT_EQ(t.zip->m_size, 500u);
  EXPECT_FALSE(t.zip->m_properties & ITEM_PROP_FOLDER_SIZE);
  EXPECT_EQ(t.root->m_size, 515u);
  EXPECT_EQ(empty->m_size, 0u);
  EXPECT_TRUE(empty->m_properties & ITEM_PROP_FOLDER_SIZE);
}

// Storing writes four bytes for each of the six items. The erase pass leaves only the name bit,
// and GetCrc32 reads empty. Loading restores the saved mask, and the CRC value comes back, so
// erasing clears the bits but keeps the stored string.
TEST(Traversers, EraseAndRestorePropertyBits) {
  SmallTree t;
  t.a->SetCrc32(L"00000000");
  PropertyArchive archive;
  CatalogTrvItemPropSerializer store(archive, false);
  t.root->Accept(store);
  EXPECT_EQ(archive.Bytes().size(), 6u * 4);

  CatalogTrvEraseProperty erase(0xFFFF);
  erase.m_recursive = 1;
  t.root->Accept(erase);
  EXPECT_EQ(t.a->m_properties, ITEM_PROP_NAME);
  EXPECT_EQ(t.a->GetCrc32(), L"");

  archive.Rewind();
  CatalogTrvItemPropSerializer load(archive, true);
  t.root->Accept(load);
  EXPECT_EQ(t.a->m_properties, 0x3Fu | ITEM_PROP_CRC32);
  EXPECT_EQ(t.a->GetCrc32(), L"00000000");
}

// A chain of 100000 nested folders plus a leaf. Counting, sizing, lookup by id, path building,
// copying and freeing must all handle it without deep recursion.
TEST(DeepTrees, WalkCopyAndReleaseWithoutRecursion) {
  constexpr int kDepth = 100000;
  auto catalog = std::make_unique<Catalog>();
  CatalogFolder* at = catalog->m_root.get();
  for (int i = 0; i < kDepth; ++i) {
    auto sub = Folder(L"d");
    CatalogFolder* next = sub.get();
    at->AddChild(sub, catalog->NewItemId());
    at = next;
  }
  at->AddChild(File(L"leaf"), catalog->NewItemId());

  CatalogTrvItemCounter counter;
  counter.m_recursive = 1;
  catalog->m_root->Accept(counter);
  // The root and the leaf are counted on top of the chain.
  EXPECT_EQ(counter.m_count, kDepth + 2);
  CatalogTrvCalcFolderSize sizes;
  catalog->m_root->Accept(sizes);
  CatalogItem* leaf = FindItemById(catalog->m_root.get(), kDepth + 1);
  ASSERT_NE(leaf, nullptr);
  // Each folder adds "d/" and the leaf adds four characters, so the length is kDepth * 2 + 4. The
  // leaf's id is kDepth + 1 because ids start at 1 after the root's 0.
  EXPECT_EQ(leaf->GetPath(L'/').size(), kDepth * 2 + 4);

  CatalogItemPtr copy = CopyItemTree(*catalog->m_root, catalog.get());
  CatalogTrvItemCounter copyCounter;
  copyCounter.m_recursive = 1;
  copy->Accept(copyCounter);
  EXPECT_EQ(copyCounter.m_count, kDepth + 2);
  copy.reset();
  // Freeing both deep trees here is what checks that release is not recursive.
  catalog.reset();  // must not overflow the stack
}

// Finding the matching item follows the same names from the other root, into archives too. Names
// compare case-sensitively, so a renamed step gives null.
TEST(CorrespondingItems, FollowTheSamePathInAnotherTree) {
  SmallTree a, b;
  EXPECT_EQ(FindCorrespondingItem(b.root, a.inner), b.inner);  // through the archive
  EXPECT_EQ(FindCorrespondingItem(b.root, a.top), b.top);
  b.docs->SetName(L"Docs");  // names compare case-sensitively
  EXPECT_EQ(FindCorrespondingItem(b.root, a.a), nullptr);
  b.top->SetName(L"other.bin");
  EXPECT_EQ(FindCorrespondingItem(b.root, a.top), nullptr);
}

TEST(UpdateComparison, SameFileOnlyWhenNameSizeMinuteAndCommonDigestsAgree) {
  const uint64_t minute = 600000000ULL;
  // base is rounded down to a whole multiple of minute, so adding less than a minute stays inside
  // the same minute.
  const uint64_t base = 133000000000000000ULL / minute * minute;
  struct Case {
    const char* name;
    std::function<void(CatalogItem&)> change;
    int same;
  } cases[] = {
      {"identical", [](CatalogItem&) {}, 1},
      {"seconds differ", [&](CatalogItem& i) { i.m_updateTime = base + 300000000; }, 1},
      {"minute differs", [&](CatalogItem& i) { i.m_updateTime = base + minute; }, 0},
      {"name", [](CatalogItem& i) { i.SetName(L"B.txt"); }, 0},
      {"size", [](CatalogItem& i) { i.m_size = 2; }, 0},
      {"no update time", [](CatalogItem& i) { i.m_properties &= ~ITEM_PROP_UPDATE_TIME; }, 0},
      {"other has no md5", [](CatalogItem& i) { i.SetMd5(L""); }, 1},
      {"md5 differs", [](CatalogItem& i) { i.SetMd5(std::wstring(32, L'1')); }, 0},
      {"crc only on one side", [](CatalogItem& i) { i.SetCrc32(L"12345678"); }, 1},
  };
  // The result is 1 only when name, size and update minute agree and every digest present on both
  // sides matches. A digest held by one side only is ignored. A missing update time gives 0, and
  // so does a pair of nulls.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogItem x, y;
    for (CatalogItem* i : {&x, &y}) {
      i->SetName(L"b.txt");
      i->m_size = 1;
      i->m_updateTime = base;
      i->SetMd5(std::wstring(32, L'0'));
    }
    c.change(y);
    EXPECT_EQ(CompareCatalogItemForUpdate(&x, &y), c.same);
  }
  EXPECT_EQ(CompareCatalogItemForUpdate(nullptr, nullptr), 0);
}

// FindExtension returns the first extension whose name matches exactly, case included.
// RemoveExtensions removes every extension with that name, which leaves only the video codec one.
TEST(Extensions, FoundByExactNameAndRemovedTogether) {
  CatalogItem item;
  auto first = std::make_shared<CatalogExtensionThumb>();
  auto second = std::make_shared<CatalogExtensionThumb>();
  item.AddExtension(first);
  item.AddExtension(std::make_shared<CatalogExtensionVideoCodec>());
  item.AddExtension(second);
  EXPECT_EQ(item.FindExtension(L"Thumbnail"), first);
  EXPECT_EQ(item.FindExtension(L"thumbnail"), nullptr);
  item.RemoveExtensions(L"Thumbnail");
  EXPECT_EQ(item.Extensions().size(), 1u);
  EXPECT_EQ(GetMp3TagExtension(&item), nullptr);

  CatalogExtensionMp3Tag tag;
  // A default tag has all numbers zero and all strings empty.
  EXPECT_EQ(tag.Channels + tag.BitRate + tag.SampleRate + tag.Length + tag.Year + tag.TrackNo, 0);
  EXPECT_EQ(tag.GetTrack() + tag.GetArtist() + tag.GetAlbum() + tag.GetComment() + tag.GetGenre(), L"");
}

// FromResponse reads the response into fields, and Pack builds a compact block. Byte 5 loses bit
// 7, so 0xF2 becomes 0x72, which gives DiskSize 7 and MaximumRate 2. The big-endian bytes 03 00 00
// give 196608, packed low byte first into block bytes 4 to 6. Response byte 20 lands in block byte
// 16. A 20-byte response is too short and is refused. Unpack followed by Pack returns the same
// block.
TEST(Extensions, DvdBlocksPackTheResponseFieldsAndRoundTrip) {
  uint8_t response[48] = {};
  response[4] = 0x25;  // book type 2, version 5
  response[5] = 0xF2;  // bit 7 is dropped
  response[6] = 0x61;
  response[7] = 0x10;
  response[9] = 0x03;  // 03 00 00 -> 196608
  response[13] = 0x01;
  response[15] = 0x02;
  response[20] = 0x80;
  DvdPhysicalFormatInfo info;
  ASSERT_TRUE(DvdPhysicalFormatInfo::FromResponse(response, sizeof response, &info));
  auto block = info.Pack();
  EXPECT_EQ(block[0], 0x25);
  EXPECT_EQ(block[1], 0x72);
  EXPECT_EQ(info.DiskSize, 7);
  EXPECT_EQ(info.MaximumRate, 2);
  EXPECT_EQ(info.StartingDataSector, 196608u);
  EXPECT_EQ(block[4] | block[5] << 8 | block[6] << 16, 196608);
  EXPECT_EQ(block[16], 0x80);
  EXPECT_EQ(DvdPhysicalFormatInfo::Unpack(block).Pack(), block);
  EXPECT_FALSE(DvdPhysicalFormatInfo::FromResponse(response, 20, &info));

  uint8_t pre[48];
  // Each byte holds its offset plus one, so each packed value shows which response byte it came
  // from. Bytes 7 to 9 read big-endian give 0x08090A. Block bytes 31 and 32 stay zero after the
  // third part.
  for (int i = 0; i < 48; ++i) pre[i] = static_cast<uint8_t>(i + 1);
  DvdPreRecordedInfo p;
  ASSERT_TRUE(DvdPreRecordedInfo::FromResponse(pre, sizeof pre, &p));
  auto pb = p.Pack();
  EXPECT_EQ(pb[0], 6);                                      // response byte 5
  EXPECT_EQ(p.LastAddressOfDataRecordableArea, 0x08090Au);  // bytes 7-9
  EXPECT_EQ(pb[13], 22);                                    // manufacturer, first part, byte 21
  EXPECT_EQ(pb[19], 30);                                    // second part, byte 29
  EXPECT_EQ(pb[30], 43);                                    // third part ends at byte 42
  EXPECT_EQ(pb[31] | pb[32], 0);
  EXPECT_EQ(DvdPreRecordedInfo::Unpack(pb).Pack(), pb);
}

}  // namespace
}  // namespace hdx
