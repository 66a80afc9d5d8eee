// The thumbnail store's records: appending, handing out, bounds, the
// attached state, the 4 GiB limit, failed writes and the rebuild.
#include "Thumb/ThumbDB.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/ThumbStoreRebuild.h"
#include "ThumbTestSupport.h"
#include "libfqx/io/fqx_little_endian.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"
#include "support/memory_output_stream.h"
#include "support/temp_dir.h"

namespace {

using namespace hdxtest;
using hdx::CatalogExtensionThumb;

// Gives the four bytes that fqx::PutU32 writes for v. It is used to build length fields by hand
// next to Record.
std::string U32(uint32_t v) {
  uint8_t b[4];
  fqx::PutU32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

// The access mode of this process's descriptor on `path`, or -1.
int OpenModeOf(const std::string& path) {
  // Looks for a descriptor whose /proc link resolves to path. It then reads the octal "flags:"
  // line of that descriptor's fdinfo and keeps only the O_ACCMODE bits.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // With the error_code, a descriptor that closes during the scan gives an empty path instead of
    // throwing.
    if (std::filesystem::read_symlink(entry.path(), ec).string() != path) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key, value;
    while (info >> key >> value)
      if (key == "flags:") return static_cast<int>(std::stoul(value, nullptr, 8)) & O_ACCMODE;
  }
  return -1;
}

class ThumbStore : public testing::Test {
 protected:
  void SetUp() override { EnsureSystemTempFolder(); }

  // The shade sets the picture's colours, so JPEGs with different shades have different bytes.
  std::wstring Jpeg(const std::string& name, int width, int height, uint8_t shade) {
    m_dir.Write(name, JpegBytes(width, height, shade, 255 - shade, 128));
    return m_dir.WFile(name);
  }
  std::string StoreBytes() { return FileBytes(m_store.GetPath()); }
  std::string HandOut(uint32_t offset) {
    std::wstring path;
    if (!m_store.GetThumbFile(offset, &path)) return "<none>";
    std::string bytes = FileBytes(path);
    ::unlink(platform::EncodeOsName(path).c_str());
    return bytes;
  }

  TempDir m_dir;
  TextLogFile m_log;
  // The store is declared last, so it is destroyed first, while the log and the temporary
  // directory still exist.
  CThumbDB m_store;
};

TEST_F(ThumbStore, RecordsFollowEachOtherAndComeBackAsTheirFiles) {
  const std::wstring a = Jpeg("a.jpg", 20, 10, 10), b = Jpeg("b.jpg", 30, 20, 200);
  const std::string aBytes = FileBytes(a), bBytes = FileBytes(b);
  std::vector<uint32_t> offsets;
  ASSERT_TRUE(m_store.AddThumbDB(a, offsets));
  ASSERT_TRUE(m_store.AddThumbDB(b, offsets));
  // A record is a 4-byte length followed by the bytes, so b's record starts at 4 + |a|.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, static_cast<uint32_t>(4 + aBytes.size())}));
  EXPECT_EQ(StoreBytes(), Record(aBytes) + Record(bBytes));
  // The 8 is the two length fields.
  EXPECT_EQ(m_store.ThumbStoreLength(), 8 + aBytes.size() + bBytes.size());
  const std::wstring storePath = m_store.GetPath();
  EXPECT_NE(storePath.find(L"/HDXTHUMB"), std::wstring::npos);

  std::wstring handed;
  ASSERT_TRUE(m_store.GetThumbFile(offsets[1], &handed));
  EXPECT_EQ(FileBytes(handed), bBytes);
  // A private file of the program's own temporary folder.
  EXPECT_EQ(handed.rfind(platform::ProcessTempFolder().Path() + L"/HDXTHUMB", 0), 0u);
  EXPECT_EQ(std::filesystem::status(platform::EncodeOsName(handed)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ::unlink(platform::EncodeOsName(handed).c_str());
  EXPECT_EQ(HandOut(0), aBytes);

  hdxtest::MemoryOutputStream whole;
  // WriteThumbFile streams the whole store file unchanged, length fields included.
  ASSERT_TRUE(m_store.WriteThumbFile(&whole));
  EXPECT_EQ(whole.Bytes(), StoreBytes());

  // The store's own file goes when it closes.
  m_store.Close();
  EXPECT_FALSE(m_store.IsOpen());
  EXPECT_FALSE(FileExists(storePath));
}

TEST_F(ThumbStore, OffsetsAndLengthsOutsideTheStoreAreRefused) {
  // Two good records, then one whose length runs past the end.
  const std::string store = Record("hello") + Record("abc") + U32(1000) + "short";
  m_dir.Write("store", store);
  ASSERT_TRUE(m_store.OpenFile(m_dir.WFile("store")));
  struct Case {
    const char* name;
    uint32_t offset;
    const char* bytes;  // null: refused
  };
  // Offset 2 lands inside "hello". The fourth bytes from there do not form a record that fits, so
  // it is refused. The last two refused offsets are 22 and 25.
  const Case cases[] = {
      {"first", 0, "hello"},
      {"second", 9, "abc"},
      {"length past the end", 16, nullptr},
      {"inside a record", 2, nullptr},
      {"fewer than four bytes left", static_cast<uint32_t>(store.size() - 3), nullptr},
      {"at the end", static_cast<uint32_t>(store.size()), nullptr},
      {"far beyond", 0xFFFFFFF0u, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HandOut(c.offset), c.bytes ? c.bytes : "<none>");
    platform::PosixFile out;
    ASSERT_TRUE(out.Open(m_dir.WFile("copy"), O_RDWR | O_CREAT | O_TRUNC, 0600));
    // The copy written holds the whole record, length field included. A refused offset writes
    // nothing at all.
    EXPECT_EQ(m_store.WriteOneThumbFile(c.offset, out), c.bytes != nullptr);
    EXPECT_EQ(FileBytes(m_dir.WFile("copy")), c.bytes ? Record(c.bytes) : "");
  }
  // An opened file is the user's: closing keeps it.
  m_store.Close();
  EXPECT_TRUE(FileExists(m_dir.WFile("store")));
}

TEST_F(ThumbStore, AttachedStoreIsReadInPlaceAndMovedOutBeforeAnAppend) {
  const std::string head(20, 'H'), body = "zlib body that follows the store";
  const std::string area = Record("first") + Record("second");
  // The last record of the area claims bytes that lie behind it in the file.
  const std::string doc = head + area + U32(body.size()) + body;
  const std::string docPath = m_dir.Write("doc.hdxc", doc);

  // An area that starts at 20 and runs for the whole document's length passes the end of the file.
  // It is refused, and the store is left closed.
  EXPECT_FALSE(m_store.AttachThumbArea(m_dir.WFile("doc.hdxc"), 20, doc.size()));  // past the file
  EXPECT_FALSE(m_store.IsOpen());
  // The area's length covers the two records plus the dangling length field.
  ASSERT_TRUE(m_store.AttachThumbArea(m_dir.WFile("doc.hdxc"), 20, area.size() + 4));
  EXPECT_TRUE(m_store.IsAttached());
  EXPECT_EQ(OpenModeOf(docPath), O_RDONLY);
  EXPECT_EQ(m_store.ThumbStoreLength(), area.size() + 4);
  EXPECT_EQ(HandOut(0), "first");
  EXPECT_EQ(HandOut(9), "second");
  EXPECT_EQ(HandOut(static_cast<uint32_t>(area.size())), "<none>");  // its bytes are the body's
  hdxtest::MemoryOutputStream whole;
  ASSERT_TRUE(m_store.WriteThumbFile(&whole));
  // Only the area's bytes come out, never the body's bytes behind it.
  EXPECT_EQ(whole.Bytes(), area + U32(body.size()));

  std::vector<uint32_t> offsets;
  // Appending first moves the store out of the document into a file of its own. The new record
  // then lands at the area's old length, the document file keeps its bytes, and its descriptor is
  // closed.
  ASSERT_TRUE(m_store.AddThumbDB(Jpeg("c.jpg", 8, 8, 50), offsets));
  EXPECT_FALSE(m_store.IsAttached());
  EXPECT_EQ(offsets, std::vector<uint32_t>{static_cast<uint32_t>(area.size() + 4)});
  EXPECT_NE(m_store.GetPath().find(L"/HDX"), std::wstring::npos);
  EXPECT_EQ(FileBytes(m_dir.WFile("doc.hdxc")), doc);
  EXPECT_EQ(OpenModeOf(docPath), -1);
  EXPECT_EQ(HandOut(9), "second");
}

TEST_F(ThumbStore, AppendThatWouldPassTheOffsetLimitIsRefused) {
  const std::wstring jpeg = Jpeg("a.jpg", 16, 16, 0);
  const uint64_t record = 4 + FileBytes(jpeg).size();
  // A sparse file just short of the limit: the first append fits exactly.
  const uint64_t start = hdx::kThumbStoreMaxBytes - record;
  const std::string path = m_dir.File("big");
  {
    std::ofstream(path).close();
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(start)), 0);
  }
  ASSERT_TRUE(m_store.OpenFile(m_dir.WFile("big")));
  std::vector<uint32_t> offsets;
  ASSERT_TRUE(m_store.AddThumbDB(jpeg, offsets));
  EXPECT_EQ(offsets, std::vector<uint32_t>{static_cast<uint32_t>(start)});
  EXPECT_EQ(HandOut(offsets[0]), FileBytes(jpeg));

  // The second append would pass the limit. It is refused and logged, with the offsets and the
  // file size unchanged.
  EXPECT_FALSE(m_store.AddThumbDB(jpeg, offsets));
  EXPECT_EQ(offsets.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(path), hdx::kThumbStoreMaxBytes);
  EXPECT_TRUE(m_log.Contains(L"hdx.ThumbDB> Thumb database would reach 4 GiB. (" + jpeg + L")"));
  // A size of 0xFFFFFFFE still fits, while 0xFFFFFFFF narrows to 0.
  EXPECT_EQ(hdx::NarrowFileSize(0xFFFFFFFEull), 0xFFFFFFFEu);
  EXPECT_EQ(hdx::NarrowFileSize(0xFFFFFFFFull), 0u);
}

TEST_F(ThumbStore, FailedAppendLeavesTheStoreAsItWas) {
  const std::wstring small = Jpeg("small.jpg", 8, 8, 0), large = Jpeg("large.jpg", 64, 64, 90);
  std::vector<uint32_t> offsets;
  ASSERT_TRUE(m_store.AddThumbDB(small, offsets));
  const std::string before = StoreBytes();
  {
    // The length field and a few bytes fit, the rest does not.
    FileSizeLimit limit(before.size() + 20);
    EXPECT_FALSE(m_store.AddThumbDB(large, offsets));
  }
  // The part of the record that was written is not left behind: the store has its old bytes.
  EXPECT_EQ(StoreBytes(), before);
  EXPECT_EQ(offsets.size(), 1u);
  EXPECT_TRUE(m_log.Contains(L"hdx.ThumbDB> Could not append thumbnail. (" + large + L")"));

  EXPECT_FALSE(m_store.AddThumbDB(m_dir.WFile("missing.jpg"), offsets));
  EXPECT_TRUE(m_log.Contains(L"hdx.CThumbDB.AddThumbDB> Could not open file. (" + m_dir.WFile("missing.jpg") + L")"));

  ASSERT_TRUE(m_store.AddThumbDB(large, offsets));
  // The next good append starts where the failed one began.
  EXPECT_EQ(offsets.back(), before.size());
  StoreRecords records;
  ASSERT_TRUE(ParseStore(StoreBytes(), &records));
  EXPECT_EQ(records.size(), 2u);
}

TEST_F(ThumbStore, ClosedStoreHandsOutNothing) {
  std::wstring path;
  // Asking an unopened store opens an empty store, which then has no record at offset 0 to give.
  EXPECT_FALSE(m_store.GetThumbFile(0, &path));
  // Asking opened an empty store of its own.
  EXPECT_TRUE(m_store.IsOpen());
  EXPECT_EQ(m_store.ThumbStoreLength(), 0u);
  CThumbDB closed;
  EXPECT_EQ(closed.ThumbStoreLength(), 0u);
  hdxtest::MemoryOutputStream out;
  EXPECT_FALSE(closed.WriteThumbFile(&out));
  EXPECT_TRUE(m_log.Contains(L"ThumbDB.WriteThumbFile> Could not open thumb database."));
  // A rebuild without a document succeeds on a closed store, and so does detaching a store that
  // was never attached.
  EXPECT_TRUE(hdx::RebuildThumbStore(closed, nullptr));
  EXPECT_TRUE(closed.DetachThumbArea());
}

// A document with one catalog per list of items, each item with the
// offsets given.
std::unique_ptr<HDXDoc> DocumentWithThumbs(const std::vector<std::vector<std::vector<uint32_t>>>& catalogs) {
  // Item ids run from 1 upward across all catalogs. An item with an empty list gets no Thumbnail
  // extension at all.
  auto doc = std::make_unique<HDXDoc>();
  uint32_t id = 1;
  for (const auto& items : catalogs) {
    hdx::CatalogPtr catalog = doc->CreateCatalog();
    for (const auto& offsets : items) {
      auto item = std::make_shared<hdx::CatalogItem>();
      item->SetName(L"item" + std::to_wstring(id));
      if (!offsets.empty()) {
        auto thumb = std::make_shared<CatalogExtensionThumb>();
        thumb->m_offsets = offsets;
        item->AddExtension(thumb);
      }
      catalog->m_root->AddChild(item, id++);
    }
    doc->AddCatalog(catalog);
  }
  return doc;
}

// An empty result covers both an empty list and a missing extension. Where the difference matters,
// the test checks with FindExtension.
std::vector<uint32_t> OffsetsOf(const hdx::CatalogPtr& catalog, size_t child) {
  auto thumb = std::dynamic_pointer_cast<CatalogExtensionThumb>(
      catalog->m_root->Children().at(child)->FindExtension(L"Thumbnail"));
  return thumb ? thumb->m_offsets : std::vector<uint32_t>{};
}

TEST_F(ThumbStore, RebuildKeepsWhatItemsReferToAndDropsWhatItCannotRead) {
  std::vector<uint32_t> o;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(m_store.AddThumbDB(Jpeg("p" + std::to_string(i) + ".jpg", 8 + i, 8, 30 * i), o));
  const std::string old = StoreBytes();
  StoreRecords before;
  ASSERT_TRUE(ParseStore(old, &before));
  const uint32_t bad = static_cast<uint32_t>(old.size()) + 100;
  // Catalog 1 is removed; in catalog 2 one item keeps two good records and
  // one bad offset, one has only a bad offset, one shares a record.
  auto doc = DocumentWithThumbs({{{o[0], o[1]}}, {{o[3], bad, o[2]}, {bad}, {}, {o[3]}}});
  doc->RemoveCatalog(doc->m_catalogs.front()->m_id);
  const std::wstring oldPath = m_store.GetPath();

  ASSERT_TRUE(hdx::RebuildThumbStore(m_store, doc.get()));
  EXPECT_NE(m_store.GetPath(), oldPath);
  EXPECT_FALSE(FileExists(oldPath));
  const hdx::CatalogPtr& kept = doc->m_catalogs.front();
  const std::string r3 = before[3].second, r2 = before[2].second;
  // In the new store r3 is at 0, r2 at 4 + |r3|, and the last item's own copy of r3 follows r2.
  const uint32_t second = static_cast<uint32_t>(4 + r3.size());
  const uint32_t third = static_cast<uint32_t>(second + 4 + r2.size());
  EXPECT_EQ(OffsetsOf(kept, 0), (std::vector<uint32_t>{0, second}));
  // The item whose only offset was bad loses its Thumbnail extension, not just the offset.
  EXPECT_TRUE(OffsetsOf(kept, 1).empty());  // no stale offset left
  EXPECT_FALSE(kept->m_root->Children()[1]->FindExtension(L"Thumbnail"));
  EXPECT_TRUE(OffsetsOf(kept, 2).empty());
  EXPECT_EQ(OffsetsOf(kept, 3), std::vector<uint32_t>{third});  // copied once per reference
  // The bad offset is dropped, and the item's remaining records keep their order.
  EXPECT_EQ(StoreBytes(), Record(r3) + Record(r2) + Record(r3));
  EXPECT_EQ(HandOut(second), r2);

  // Without the last catalog the store becomes empty.
  doc->RemoveCatalog(kept->m_id);
  ASSERT_TRUE(hdx::RebuildThumbStore(m_store, doc.get()));
  EXPECT_TRUE(m_store.IsOpen());
  // Once no catalog refers to anything, the store stays open and empty.
  EXPECT_EQ(m_store.ThumbStoreLength(), 0u);
}

TEST_F(ThumbStore, RebuildHandsEachListTheOffsetsOfItsCopies) {
  using Lists = std::vector<std::vector<uint32_t>>;
  Lists lists{{0}};
  CThumbDB closed;
  // A store that is not open reports kNotOpen and leaves the lists as they were.
  EXPECT_EQ(closed.RebuildThumbDB(lists), hdx::ThumbRebuild::kNotOpen);
  EXPECT_EQ(lists, Lists{{0}});

  std::vector<uint32_t> o;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(m_store.AddThumbDB(Jpeg("p" + std::to_string(i) + ".jpg", 8 + i, 8, 50 * i), o));
  StoreRecords before;
  ASSERT_TRUE(ParseStore(StoreBytes(), &before));
  const uint32_t past = static_cast<uint32_t>(StoreBytes().size());
  // o1 is copied first, to 0. The empty list stays empty. In the third list, past is dropped and
  // o0 is copied to 4 + |r1|.
  lists = {{o[1]}, {}, {past, o[0]}};
  ASSERT_EQ(m_store.RebuildThumbDB(lists), hdx::ThumbRebuild::kRebuilt);
  const uint32_t second = static_cast<uint32_t>(4 + before[1].second.size());
  EXPECT_EQ(lists, (Lists{{0}, {}, {second}}));
  EXPECT_EQ(StoreBytes(), Record(before[1].second) + Record(before[0].second));
}

TEST_F(ThumbStore, FailedRebuildChangesNothing) {
  std::vector<uint32_t> o;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_store.AddThumbDB(Jpeg("p" + std::to_string(i) + ".jpg", 32, 32, 40 * i), o));
  auto doc = DocumentWithThumbs({{{o[2], o[0]}, {o[1]}}});
  const auto extension = doc->m_catalogs.front()->m_root->Children()[0]->FindExtension(L"Thumbnail");
  const std::wstring path = m_store.GetPath();
  const std::string bytes = StoreBytes();
  {
    // The size limit makes writing the new store fail. The old store, its path and the very
    // extension object of the document all stay unchanged.
    FileSizeLimit limit(16);
    EXPECT_FALSE(hdx::RebuildThumbStore(m_store, doc.get()));
  }
  EXPECT_EQ(m_store.GetPath(), path);
  EXPECT_EQ(StoreBytes(), bytes);
  EXPECT_EQ(doc->m_catalogs.front()->m_root->Children()[0]->FindExtension(L"Thumbnail"), extension);
  EXPECT_EQ(OffsetsOf(doc->m_catalogs.front(), 1), std::vector<uint32_t>{o[1]});
}

TEST_F(ThumbStore, RebuildOfAnAttachedStoreLeavesTheDocumentFile) {
  const std::string area = Record("one") + Record("two");
  m_dir.Write("doc.hdxc", "HEAD" + area + "BODY");
  ASSERT_TRUE(m_store.AttachThumbArea(m_dir.WFile("doc.hdxc"), 4, area.size()));
  // Record("one") is 7 bytes, so offset 7 is the record "two", the only one the new store keeps.
  auto doc = DocumentWithThumbs({{{7}}});
  ASSERT_TRUE(hdx::RebuildThumbStore(m_store, doc.get()));
  EXPECT_FALSE(m_store.IsAttached());
  EXPECT_EQ(StoreBytes(), Record("two"));
  // The document file keeps every byte, because the rebuilt store lives in a file of its own.
  EXPECT_EQ(FileBytes(m_dir.WFile("doc.hdxc")), "HEAD" + area + "BODY");
}

}  // namespace
