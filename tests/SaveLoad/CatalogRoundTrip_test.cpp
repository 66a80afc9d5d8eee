// Generated documents through the whole cycle: written, compressed,
// expanded, read and written again give the same bytes.
#include <gtest/gtest.h>

#include <random>

#include "Catalog/CatalogExtension.h"
#include "CatalogFixtures.h"
#include "CatalogModelChecks.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/ExifKeyTable.h"
#include "SaveLoad/LeadingChunks.h"
#include "libfqx/dict/fqx_exif_rational.h"
#include "libfqx/io/fqx_memory_streams.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Builds a random but valid document from a seed; every choice draws from one mt19937 in a fixed
// order, so a seed always gives the same document. Document makes a category tree and one to three
// catalogs. Catalog fills a catalog's fields, hangs random folders and items under random existing
// folders, then renumbers every item the way a read file numbers them. Extensions attaches random
// extensions to plain items only.
class Generator {
 public:
  explicit Generator(unsigned seed) : m_gen(seed) {}

  std::unique_ptr<HDXDoc> Document() {
    auto doc = std::make_unique<HDXDoc>();
    // On average half the documents carry a password digest.
    if (Chance(2)) doc->m_passwordDigest = L"0123456789abcdef0123456789abcdef";
    uint32_t nextCategory = 1;
    std::vector<CatalogCategory*> categories{doc->m_rootCategory.get()};
    // Zero to four categories with ids from 1 up, each placed under the root or an earlier
    // category, so no child has id 0 and every parent already exists.
    for (int i = Below(5); i > 0; --i) {
      CatalogCategoryPtr c = MakeCategory(nextCategory++);
      c->m_name = Name();
      categories[Below(static_cast<int>(categories.size()))]->AddChild(c);
      categories.push_back(c.get());
    }
    // i counts down, so three catalogs get ids 3, 2, 1 in that order: unique and nonzero, as
    // CheckCatalogModel requires.
    for (int i = 1 + Below(3); i > 0; --i) doc->m_catalogs.push_back(Catalog(static_cast<uint32_t>(i)));
    return doc;
  }

 private:
  // Draws by modulo into 0..n-1; n must be positive since it is the divisor.
  int Below(int n) { return static_cast<int>(m_gen() % static_cast<unsigned>(n)); }
  bool Chance(int oneIn) { return Below(oneIn) == 0; }

  std::wstring Name() {
    // ASCII, Latin, Japanese, beyond the BMP, and the escape of a byte
    // that was not UTF-8 in a file name.
    static const wchar_t kPool[] = {L'a', L'Z', L'.', L' ', L'é', L'日', L'本', L'\U0001F600', L'\xDC81'};
    std::wstring s;
    // Zero to eleven characters, so empty names occur too.
    for (int n = Below(12); n > 0; --n) s += kPool[Below(static_cast<int>(std::size(kPool)))];
    return s;
  }
  std::vector<std::wstring> Lines() {
    std::vector<std::wstring> lines;
    // Zero to two lines, each "line" followed by a number in 0..99.
    for (int n = Below(3); n > 0; --n) lines.push_back(L"line" + std::to_wstring(Below(100)));
    return lines;
  }

  CatalogPtr Catalog(uint32_t id) {
    auto c = std::make_shared<hdx::Catalog>();
    c->m_id = id;
    c->m_name = Name();
    c->m_rootPath = Name();
    c->m_comment = Name();
    c->m_tag = Name();
    c->m_volumeName = Name();
    // 0..3, the disk type range the model check accepts.
    c->m_diskType = Below(4);
    c->m_diskTotal = m_gen() * uint64_t{977};
    // Year in 1990..2029; the other fields stay fixed.
    c->m_time = {static_cast<uint16_t>(1990 + Below(40)), 3, 1, 4, 5, 6, 7, 8};
    // Keeps only the low ten bits of the draw.
    c->m_properties = m_gen() & 0x3FF;
    if (Chance(2)) {
      MakeCatalogPreset p;
      p.InputFilter = {L"*.jpg", L"*.png"};
      p.ThumbWidth = Below(500);
      p.HashSHA1 = Below(2);
      p.OptionMp3TagExts = Name();
      c->AddExtension(std::make_shared<CatalogExtensionMakeCatalogPreset>(p));
    }
    if (Chance(3)) c->AddExtension(std::make_shared<CatalogExtensionDvdPhysicalFormatInfo>());
    if (Chance(2)) c->m_root->m_state |= ITEM_STATE_ORDERED;
    std::vector<CatalogFolder*> folders{c->m_root.get()};
    // Up to 39 items; a new folder joins `folders` at once, so later items can nest inside it.
    for (int i = Below(40); i > 0; --i) {
      CatalogFolder* parent = folders[Below(static_cast<int>(folders.size()))];
      CatalogItemPtr item;
      if (Chance(4)) {
        auto folder = std::make_shared<CatalogFolder>();
        folder->m_kind = Chance(3) ? ITEM_KIND_ARCHIVE : ITEM_KIND_FOLDER;
        if (Chance(2)) folder->m_state |= ITEM_STATE_ORDERED;
        folders.push_back(folder.get());
        item = folder;
      } else {
        item = std::make_shared<CatalogItem>();
        Extensions(*item);
      }
      item->SetName(Name());
      item->m_size = m_gen() * uint64_t{m_gen()};
      item->m_updateTime = m_gen();
      item->m_attributes = m_gen() & 0x37;
      // Range -10..989, so negative order indexes get written and read too.
      item->m_orderIndex = Below(1000) - 10;
      item->m_properties = m_gen() & 0x3F;
      if (Chance(3)) item->SetCrc32(L"0badf00d");
      if (Chance(4)) item->SetSha256(std::wstring(64, L'e'));
      if (Chance(3)) {
        item->SetComment(Name());
        item->m_properties |= ITEM_PROP_COMMENT;
      }
      // Added with id 0; the walk below gives the real ids.
      parent->AddChild(item, 0);
    }
    // Ids as a file gives them: depth-first, each folder before its children.
    uint32_t next = 1;
    // Each stack entry is a folder and the index of its next child. Example: root with folder A
    // holding x, then file B gives A=1, x=2, B=3 and next=4.
    std::vector<std::pair<CatalogFolder*, size_t>> stack{{c->m_root.get(), 0}};
    while (!stack.empty()) {
      auto& [folder, index] = stack.back();
      if (index == folder->Children().size()) {
        stack.pop_back();
        continue;
      }
      CatalogItem* child = folder->Children()[index++].get();
      child->m_id = next++;
      if (auto* sub = dynamic_cast<CatalogFolder*>(child)) stack.emplace_back(sub, 0);
    }
    // One past the last id given, the rule CheckCatalogModel tests on read documents.
    c->m_nextItemId = next;
    return c;
  }

  void Extensions(CatalogItem& item) {
    if (Chance(3)) {
      auto thumb = std::make_shared<CatalogExtensionThumb>();
      // Zero to three thumbs with random values.
      for (int n = Below(4); n > 0; --n) thumb->AddThumb(m_gen());
      item.AddExtension(thumb);
    }
    if (Chance(4)) {
      auto codec = std::make_shared<CatalogExtensionVideoCodec>();
      codec->SetText(Name().c_str());
      item.AddExtension(codec);
    }
    if (Chance(4)) {
      auto codec = std::make_shared<CatalogExtensionVideoCodec2>();
      codec->m_container = Name();
      codec->m_video = Lines();
      codec->m_audio = Lines();
      codec->m_extra = Lines();
      item.AddExtension(codec);
    }
    if (Chance(4)) {
      auto tag = std::make_shared<CatalogExtensionMp3Tag>();
      tag->SetArtist(Name().c_str());
      tag->SetGenre(Name().c_str());
      tag->Year = Below(3000);
      item.AddExtension(tag);
    }
    if (Chance(3)) {
      auto exif = std::make_shared<CatalogExtensionExif>();
      for (int n = Below(6); n > 0; --n) {
        // A random key; the value built below follows the type that key declares in the table.
        const ExifKeyEntry& key = ExifKeyTable[Below(kExifKeyCount)];
        FqxValue v;
        if (key.type == EXIF_TYPE_TEXT) {
          // Zero to nineteen 'x' bytes.
          const std::string text(static_cast<size_t>(Below(20)), 'x');
          v.SetBytes(text.data(), static_cast<unsigned>(text.size()));
        } else if (key.type == EXIF_TYPE_INT32) {
          v.SetInt32(Below(100000) - 500);
        } else {
          // Any other key type is rational: signed when the key says so, numerator random,
          // denominator 1..9 so it is never zero.
          ExifRational{key.type == EXIF_TYPE_SRATIONAL, static_cast<uint32_t>(m_gen()), 1u + Below(9)}.StoreIn(v);
        }
        exif->m_dict.Set(key.key, v);
      }
      item.AddExtension(exif);
    }
  }

  std::mt19937 m_gen;
};

TEST(CatalogRoundTrip, GeneratedDocumentsComeBackByteForByte) {
  // Sixty seeds; SCOPED_TRACE puts the seed in any failure message so the document can be rebuilt.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Generator gen(seed);
    std::unique_ptr<HDXDoc> doc = gen.Document();
    // Odd seeds write a 7-byte thumb store, even seeds an empty one.
    FakeThumbs thumbs(seed % 2 ? std::string("\x03\0\0\0abc", 7) : std::string());
    CatalogFileStatus status;
    const std::string first = WriteToBytes(*doc, &thumbs, &status);
    ASSERT_TRUE(status.ok()) << std::string(status.line.begin(), status.line.end());

    fqx::FqxMemoryInputStream in(first);
    fqx::FqxMemoryOutputStream compressed;
    ASSERT_TRUE(CompressCatalogStream(&in, first.size(), &compressed).ok());
    std::string expanded;
    std::wstring error;
    // The expanded bytes must equal the first write exactly before the reader sees them.
    ASSERT_TRUE(ExpandCatalogFile(compressed.Bytes(), 1 << 24, &expanded, &error));
    ASSERT_EQ(expanded, first);

    HDXDoc read;
    status = ReadFromBytes(read, expanded);
    ASSERT_TRUE(status.ok()) << std::string(status.line.begin(), status.line.end());
    // The read document must satisfy every model rule, not only write back the same bytes.
    EXPECT_EQ(CheckCatalogModel(read), "");
    read.m_passwordDigest = doc->m_passwordDigest;  // the open's part, not the reader's
    const std::string second = WriteToBytes(read, &thumbs);
    // HexDiff shows where the two writes part.
    EXPECT_TRUE(second == first) << HexDiff(first, second);
    // Catalog count, order, names and next item ids survive the trip.
    ASSERT_EQ(read.m_catalogs.size(), doc->m_catalogs.size());
    for (size_t i = 0; i < read.m_catalogs.size(); ++i) {
      EXPECT_EQ(read.m_catalogs[i]->m_name, doc->m_catalogs[i]->m_name);
      EXPECT_EQ(read.m_catalogs[i]->m_nextItemId, doc->m_catalogs[i]->m_nextItemId);
    }
  }
}

// NewItemId gives the item a real id while its name is never set; the read item's name is empty
// and writing it again gives the same bytes.
TEST(CatalogRoundTrip, AnItemWithoutANameIsStoredAsNothingAndReadBack) {
  HDXDoc doc;
  CatalogPtr c = doc.CreateCatalog();
  c->m_id = 1;
  doc.m_catalogs.push_back(c);
  auto item = std::make_shared<CatalogItem>();
  c->m_root->AddChild(item, c->NewItemId());
  const std::string bytes = WriteToBytes(doc);
  HDXDoc read;
  ASSERT_TRUE(ReadFromBytes(read, bytes).ok());
  EXPECT_EQ(read.m_catalogs[0]->m_root->Children().at(0)->GetName(), L"");
  EXPECT_EQ(WriteToBytes(read), bytes);
}

// Lookup is by exact, case-sensitive name: another case, a trailing space or the empty name give
// -1, and an unknown name's type is 0.
TEST(ExifKeyTable, IndexAndTypeByExactName) {
  EXPECT_EQ(ExifKeyIndex("Version"), 0);
  EXPECT_EQ(ExifKeyIndex("Orientation"), 10);
  EXPECT_EQ(ExifKeyValueType("Orientation"), EXIF_TYPE_INT32);
  EXPECT_EQ(ExifKeyIndex("GPS.MapDatum"), 47);
  EXPECT_EQ(ExifKeyValueType("ShutterSpeed"), EXIF_TYPE_SRATIONAL);
  EXPECT_EQ(ExifKeyValueType("GPS.Altitude"), EXIF_TYPE_URATIONAL);
  EXPECT_EQ(ExifKeyIndex("orientation"), -1);
  EXPECT_EQ(ExifKeyIndex("Orientation "), -1);
  EXPECT_EQ(ExifKeyIndex(""), -1);
  EXPECT_EQ(ExifKeyValueType("Unknown"), 0);
  // Every name once, and every type one the entries can hold.
  for (int i = 0; i < kExifKeyCount; ++i) {
    // If every name maps back to its own index, no two entries can share a name, since one name
    // cannot map to two indexes.
    EXPECT_EQ(ExifKeyIndex(ExifKeyTable[i].key), i) << ExifKeyTable[i].key;
    const int type = ExifKeyTable[i].type;
    EXPECT_TRUE(type == EXIF_TYPE_TEXT || type == EXIF_TYPE_INT32 || type == EXIF_TYPE_URATIONAL ||
                type == EXIF_TYPE_SRATIONAL);
  }
}

}  // namespace
