// The dump lists what the bytes say; these tests read the golden file
// through it, so the listing doubles as a readable view of the layout.
#include "SaveLoad/CatalogDump.h"

#include <gtest/gtest.h>

#include "CatalogBytes.h"
#include "CatalogFixtures.h"
#include "SaveLoad/CompressCatalog.h"
#include "libfqx/io/fqx_memory_streams.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Expected output for GoldenBytes(); children are indented two spaces per depth, and each line
// gives the chunk's header offset and total size, so the offsets chain: pass at 16 after the
// 16-byte file header, thmb at 16 + 80 = 96, and the odd 23-byte thumbnail chunk puts cate at 119.
// Any change to the fixture bytes moves every offset after it.
const char kGoldenListing[] =
      "header \"hdxc\" version 0104 \"zcmp\" encoding 4 (UTF-16LE)\n"
      "pass @16 total 80: password digest (32 characters)\n"
      "thmb @96 total 23: thumbnail store, 7 bytes\n"
      "cate @119 total 64 own 16: id 1, parent 0, name \"Cat\"\n"
      "  cate @151 total 32: id 2, parent 1, name \"Sub\"\n"
      "cata @183 total 1564 own 128: id 3, category 1, next item id 4, name \"Disc\"\n"
      "  root \"\", label \"VOL\", comment \"\", tag \"a b\", disk type 1\n"
      "  time 2024/01/02 03:04:05.006 (day 2), serial 0x1234abcd, avail 1, total 4294967298, free 5\n"
      "  prop @327 total 20: 0x3ff\n"
      "  mkp5 @347 total 124: bits 0x80084, filter type 2, thumbs 160x120 count 3 interval 10 min 32x24\n"
      "    strings [\"\\\"*.jpg\\\",\", \"\", \"jpg\", \"\", \"\", \"mp3\"]\n"
      "  dpfi @471 total 48: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f\n"
      "  dpri @519 total 52: 40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e 5f 60 00 00 00\n"
      "  flag @571 total 24: 1\n"
      "  file @595 total 864 own 72: id 1, kind 0, name \"a.jpg\", parent 0\n"
      "    size 4294967298, attributes 0x20, properties 0x3f, created 0x1d9000011112222, updated 0x1d9000033334444, accessed 0x1d9000055556666\n"
      "    hash @683 total 56: MD5 d41d8cd98f00b204e9800998ecf8427e\n"
      "    hash @739 total 32: CRC32 2639f4cb\n"
      "    hash @771 total 64: SHA-1 00112233445566778899aabbccddeeff00112233\n"
      "    hash @835 total 88: SHA2-256 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
      "    hash @923 total 152: SHA2-512 fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210\n"
      "    comm @1075 total 32: \"Hi\"\n"
      "    thmb @1107 total 24: offsets 0\n"
      "    vico @1131 total 36: \"H.264\"\n"
      "    vic2 @1167 total 72: container \"MP4\", video \"v1\\nv2\", audio \"a\", extra \"\"\n"
      "    mp3t @1239 total 100: title \"T\", artist \"\", album \"Al\", comment \"\", genre \"Pop\", channels 2, bit rate 320, sample rate 44100, length 180, year 2001, track 5\n"
      "    oidx @1339 total 20: 7\n"
      "    exif @1359 total 100: 4 entries\n"
      "      CameraMake type 1: \"ACMECorp!\"\n"
      "      Orientation type 6: 6\n"
      "      Software type 1: \"12345678\"\n"
      "      XResolution type 12: 72/1\n"
      "  dir @1459 total 288 own 68: id 2, kind 1, name \"Sub\", parent 0\n"
      "    size 0, attributes 0x0, properties 0x21, created 0x0, updated 0x1d9000077778888, accessed 0x0\n"
      "    file @1543 total 100 own 64: id 3, kind 0, name \"b\", parent 2\n"
      "      size 0, attributes 0x0, properties 0x3f, created 0x0, updated 0x0, accessed 0x0\n"
      "      oidx @1623 total 20: 0\n"
      "    hash @1643 total 32: CRC32 0badf00d\n"
      "    comm @1675 total 28: \"D\"\n"
      "    oidx @1703 total 20: 8\n"
      "    flag @1723 total 24: 1\n";

// Exact string match: a change to the dump's wording or to any golden byte fails here until
// kGoldenListing changes with it.
TEST(CatalogDump, ListsEveryChunkOfTheGoldenFileWithItsFields) {
  EXPECT_EQ(DumpCatalogBytes(GoldenBytes()), kGoldenListing);
}

// Compressing the golden bytes and dumping the result must give the very same listing, so
// DumpCatalogFile has to undo the compression before listing; a non-zero return means failure with
// the reason left in error.
TEST(CatalogDump, ReadsTheCompressedFormToo) {
  const std::string plain = GoldenBytes();
  fqx::FqxMemoryInputStream in(plain);
  fqx::FqxMemoryOutputStream out;
  ASSERT_TRUE(CompressCatalogStream(&in, plain.size(), &out).ok());
  std::string listing, error;
  ASSERT_EQ(DumpCatalogFile(out.Bytes(), &listing, &error), 0) << error;
  EXPECT_EQ(listing, kGoldenListing);
}

TEST(CatalogDump, AFileTheReaderRefusesGivesItsErrorLine) {
  std::string listing, error;
  std::string damaged = GoldenBytes();
  // Offset 183 is the cata header and +8 its third word, which Chunk() always sets to 16; 20 makes
  // that header size wrong.
  PokeU32(damaged, 183 + 8, 20);  // the catalog's header size
  EXPECT_EQ(DumpCatalogFile(damaged, &listing, &error), 1);
  EXPECT_EQ(error, "Illegal chunk header. (Invalid header size)");
  // Byte 500 lies inside the catalog chunk (183 to 1747, within its dpfi child), so the cut leaves
  // a chunk whose total runs past the end.
  EXPECT_EQ(DumpCatalogFile(GoldenBytes().substr(0, 500), &listing, &error), 1);
  EXPECT_EQ(error, "Catalog data is cut short.");
  // Four bytes are fewer than the 16-byte file header; only the presence of some error is checked.
  EXPECT_EQ(DumpCatalogFile("hdxc", &listing, &error), 1);
  EXPECT_FALSE(error.empty());
}

TEST(CatalogDump, MarksSizesThatDoNotFitInsteadOfReadingPastThem) {
  // The cata own data is 100 zero bytes, so the child header starts at 16 + 16 + 100 = 132; it
  // claims a total of 5000 and ownEnd 16 (own 0) while the file ends right after those 16 header
  // bytes.
  const std::string file = FileHeader() + Chunk("cata", Bytes().Zeros(100).str(),
                                                Bytes().Raw("file").U32(5000).U32(16).U32(16).str());
  const std::string listing = DumpCatalogBytes(file);
  // The line keeps the claimed numbers and adds the marker, so the listing still shows what the
  // damaged header said.
  EXPECT_NE(listing.find("file @132 total 5000 own 0: bad sizes"), std::string::npos) << listing;
}

}  // namespace
