// The JPEG section walk: markers, lengths, the kept sections, the frame
// header, the comment, and the ways of handing the reader its bytes.
#include "libfqx/exif/fqx_exif_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "exif_test_blobs.h"
#include "exif_test_dump.h"
#include "platform/posix_file.h"
#include "support/guarded_child.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace {

using namespace exiftest;

struct Outcome {
  bool result;
  std::wstring error;
  std::string out;  // what went to the standard output
};

// Captures standard output around the read because some failures are reported only by printing,
// with empty error text, as the table below shows.
Outcome Read(const std::string& bytes, ExifReader& reader) {
  testing::internal::CaptureStdout();
  bool ok = reader.ReadJpegMemory(bytes.data(), bytes.size());
  return {ok, reader.GetErrorText(), testing::internal::GetCapturedStdout()};
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Builds raw bytes from ints so 0xFF, 0x00 and similar values need no escapes in string literals.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

struct SectionCase {
  const char* name;
  std::string bytes;
  bool result;
  const wchar_t* error;
  const char* out;
};

// Each case fixes the result, the error text and the printed text together. Empty input, a PNG
// header or a leading end-of-image marker fail while reporting nothing at all.
TEST(ExifReaderSections, OutcomeTable) {
  // A small kept section, repeated to reach the section limit.
  const std::string table = Segment(0xDB, "q");
  // Sos() begins with its own 0xFF, so five extra bytes make six 0xFF in a row, which pass, and
  // six extra make seven, which fail with a printed message. Nineteen tables plus the scan pass,
  // and a twentieth table gives the section error. APP0, later comments and non-Exif APP1 sections
  // do not count toward that limit.
  const SectionCase kCases[] = {
      {"empty", "", false, L"", ""},
      {"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), false, L"", ""},
      {"starts with end of image", Bytes({0xFF, 0xD9, 0xFF, 0xD8}), false, L"", ""},
      {"minimal", Soi() + Sos(), true, L"", ""},
      {"start of image only", Soi(), false, L"invalid marker", ""},
      {"six padding bytes", Soi() + std::string(5, '\xFF') + Sos(), true, L"", ""},
      {"seven padding bytes", Soi() + std::string(6, '\xFF') + Sos(), false, L"",
       "too many padding unsigned chars\n"},
      // Any byte that is not 0xFF is taken as a marker.
      {"marker without 0xFF", Soi() + Sos().substr(1), true, L"", ""},
      {"length 1", Soi() + Bytes({0xFF, 0xFE, 0x00, 0x01}), false, L"invalid marker", ""},
      {"length 0", Soi() + Bytes({0xFF, 0xFE, 0x00, 0x00}), false, L"invalid marker", ""},
      {"end inside the length", Soi() + Bytes({0xFF, 0xE1, 0x00}), false, L"invalid marker", ""},
      {"end after a marker", Soi() + Bytes({0xFF, 0xC0}), false, L"invalid marker", ""},
      {"cut section", Soi() + Bytes({0xFF, 0xFE, 0x00, 0x10}) + "abc", false,
       L"Premature end of file?", ""},
      {"huge length, few bytes", Soi() + Bytes({0xFF, 0xE1, 0xFF, 0xFF}) + "Exif", false,
       L"Premature end of file?", ""},
      {"end of image", Soi() + Bytes({0xFF, 0xD9, 0x00, 0x02}), false, L"",
       "No image in jpeg!\n"},
      // Without a length behind it the end of image is an invalid marker.
      {"bare end of image", Soi() + Bytes({0xFF, 0xD9}), false, L"invalid marker", ""},
      {"19 sections and the scan", Soi() + Repeat(table, 19) + Sos(), true, L"", ""},
      {"20 sections", Soi() + Repeat(table, 20) + Sos(), false,
       L"Too many sections in jpg file", ""},
      // Dropped sections do not count.
      {"30 APP0", Soi() + Repeat(Segment(0xE0, "JFIF"), 30) + Sos(), true, L"", ""},
      {"30 comments", Soi() + Repeat(Segment(0xFE, "c"), 30) + Sos(), true, L"", ""},
      {"30 other APP1", Soi() + Repeat(Segment(0xE1, "http://ns"), 30) + Sos(), true, L"", ""},
      {"APP1 shorter than Exif", Soi() + Segment(0xE1, "Exi") + Sos(), true, L"", ""},
  };
  for (const SectionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ExifReader reader;
    Outcome o = Read(c.bytes, reader);
    EXPECT_EQ(c.result, o.result);
    // Compares wide strings; the error text is empty on every success and on the failures that
    // only print.
    EXPECT_EQ(c.error, o.error);
    EXPECT_EQ(c.out, o.out);
  }
}

// Of the sections given, only the quantization table, the first comment, the Exif APP1, the APP2
// and the frame are kept, followed by the scan marker. JFIF, the second comment and the XMP APP1
// are dropped.
TEST(ExifReaderSections, KeepsTheSectionsItDoesNotDrop) {
  std::string jpeg = Jpeg({Segment(0xE0, "JFIF"), Segment(0xDB, "q"), Segment(0xFE, "one"),
                           Segment(0xFE, "two"), Segment(0xE1, "XMP"),
                           App1Exif(TiffBuilder(false).bytes() + std::string(6, '\0')),
                           Segment(0xE2, "icc"), Sof(0xC0, 1, 1, 1)});
  ExifReader reader;
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
  std::vector<int> markers;
  for (const ExifSection& s : reader.GetSections()) markers.push_back(s.marker);
  EXPECT_EQ((std::vector<int>{0xDB, 0xFE, 0xE1, 0xE2, 0xC0, 0xDA}), markers);
  // Each keeps its length bytes in front.
  const ExifSection& comment = reader.GetSections()[1];
  // Length 5 counts its own two bytes plus the three of "one".
  EXPECT_EQ(std::string("\x00\x05one", 5), std::string(comment.data.begin(), comment.data.end()));
  EXPECT_EQ("one", Show(reader.GetDict(), "Comment", Kind::kBytes));
}

// Every prefix shorter than the end of the scan header must fail, for both flag values, and the
// full prefix must succeed. Printed messages are captured only to keep them out of the test log.
TEST(ExifReaderSections, EveryCutOfAGoodFileFails) {
  for (bool motorola : {false, true}) {
    std::string jpeg = FullJpeg(motorola);
    size_t complete = jpeg.find(Sos()) + Sos().size();
    for (size_t n = 0; n < complete; ++n) {
      ExifReader reader;
      testing::internal::CaptureStdout();
      bool ok = reader.ReadJpegMemory(jpeg.data(), n);
      testing::internal::GetCapturedStdout();
      EXPECT_FALSE(ok) << "cut at " << n;
    }
    ExifReader reader;
    EXPECT_TRUE(reader.ReadJpegMemory(jpeg.data(), complete));
  }
}

// Marker 0xC2 is stored as Process 194, and three components give IsColor 1.
TEST(ExifReaderFrame, StoresTheFrameHeader) {
  std::string jpeg = Jpeg({Sof(0xC2, 480, 640, 3)});
  ExifReader reader;
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
  const FqxDict& d = reader.GetDict();
  EXPECT_EQ("480", Show(d, "Height", Kind::kInt32));
  EXPECT_EQ("640", Show(d, "Width", Kind::kInt32));
  EXPECT_EQ("1", Show(d, "IsColor", Kind::kInt32));
  EXPECT_EQ("194", Show(d, "Process", Kind::kInt32));
}

// 0xC0 to 0xCF are frame markers except 0xC4, 0xC8 and 0xCC, which store nothing. Height 0xABCD
// and width 0x1234 come back as 43981 and 4660, and one component gives IsColor 0.
TEST(ExifReaderFrame, FrameMarkersAndComponents) {
  for (int marker = 0xC0; marker <= 0xCF; ++marker) {
    SCOPED_TRACE(marker);
    bool frame = marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    std::string jpeg = Jpeg({Sof(static_cast<uint8_t>(marker), 0xABCD, 0x1234, 1)});
    ExifReader reader;
    ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
    const FqxDict& d = reader.GetDict();
    EXPECT_EQ(frame ? std::to_string(marker) : "missing", Show(d, "Process", Kind::kInt32));
    if (frame) {
      EXPECT_EQ("43981", Show(d, "Height", Kind::kInt32));
      EXPECT_EQ("4660", Show(d, "Width", Kind::kInt32));
      EXPECT_EQ("0", Show(d, "IsColor", Kind::kInt32));
    }
  }
}

TEST(ExifReaderFrame, ShortFrameStoresNothing) {
  // Length 6: the section holds 6 bytes, the component count is missing.
  std::string jpeg = Jpeg({Segment(0xC0, std::string("\x08\x01\xE0\x02", 4))});
  ExifReader reader;
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
  // Nothing of a short frame is stored, neither the sizes nor Process.
  EXPECT_FALSE(reader.GetDict().Has("Height"));
  EXPECT_FALSE(reader.GetDict().Has("Process"));
}

struct CommentCase {
  const char* name;
  std::string bytes;
  std::string stored;  // "missing" when nothing is stored
};

// Expected texts are as Show prints them, with bytes escaped. CR LF becomes a single LF, and a
// lone CR or any control other than tab or LF becomes '?'; DEL and high bytes are kept. Text is
// cut to 998 bytes, so after 997 x the CR is the last byte kept and becomes '?'. An empty comment
// stores nothing.
TEST(ExifReaderComment, Cleaning) {
  const CommentCase kCases[] = {
      {"CR LF and a control", std::string("ab\r\ncd\x01", 7), "ab\\x0Acd?"},
      {"lone CR", "a\rb", "a?b"},
      {"CR at the end", "ab\r", "ab?"},
      {"kept bytes", std::string("\t\n \x7F\x80\xFF", 6), "\\x09\\x0A \\x7F\\x80\\xFF"},
      {"other controls", std::string("\0\x1F\x1B", 3), "???"},
      {"empty", "", "missing"},
      {"cut to 998 bytes", std::string(1200, 'x'), std::string(998, 'x')},
      // The LF behind the cut does not make the CR a line end.
      {"CR LF across the cut", std::string(997, 'x') + "\r\n", std::string(997, 'x') + "?"},
  };
  for (const CommentCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string jpeg = Jpeg({Segment(0xFE, c.bytes)});
    ExifReader reader;
    ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
    EXPECT_EQ(c.stored, Show(reader.GetDict(), "Comment", Kind::kBytes));
  }
}

// An empty first comment still claims the slot, so the second comment is never stored.
TEST(ExifReaderComment, OnlyTheFirstCommentSectionCounts) {
  for (const char* first : {"first", ""}) {
    std::string jpeg = Jpeg({Segment(0xFE, first), Segment(0xFE, "second")});
    ExifReader reader;
    ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
    EXPECT_EQ(*first ? first : "missing", Show(reader.GetDict(), "Comment", Kind::kBytes));
  }
}

// The Exif directory link leads to a directory holding UserComment 0x9286, whose bytes replace the
// text of the JPEG comment section.
TEST(ExifReaderComment, ExifUserCommentReplacesTheSectionComment) {
  TiffBuilder t(false);
  t.AddDirectory({Link(0x8769, 26)});
  t.AddDirectory({Undefined(0x9286, std::string("\x01\r", 2))});
  std::string jpeg = Jpeg({Segment(0xFE, "jpeg"), App1Exif(t.bytes())});
  ExifReader reader;
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
  // Stored as it is, not cleaned.
  EXPECT_EQ("\\x01\\x0D", Show(reader.GetDict(), "Comment", Kind::kBytes));
}

// The Dump of the dictionary read from memory is the reference for reading from a path, an open
// file and a slow stream.
TEST(ExifReaderInput, FileStreamAndMemoryReadAlike) {
  std::string jpeg = FullJpeg(true);
  ExifReader fromMemory;
  ASSERT_TRUE(fromMemory.ReadJpegMemory(jpeg.data(), jpeg.size()));
  std::string expected = Dump(fromMemory.GetDict());

  hdxtest::TempDir dir;
  dir.Write("a.jpg", jpeg);
  ExifReader fromPath;
  EXPECT_TRUE(fromPath.ReadJpegFile(dir.WFile("a.jpg")));
  EXPECT_EQ(expected, Dump(fromPath.GetDict()));

  // An open file is read from where it stands.
  dir.Write("b.bin", "junk" + jpeg);
  platform::PosixFile file;
  ASSERT_TRUE(file.OpenNative(dir.File("b.bin"), O_RDONLY));
  // Seeking past the four junk bytes makes ReadJpegSections start at the start-of-image marker.
  ASSERT_EQ(4, file.Seek(4, SEEK_SET));
  ExifReader fromFile;
  EXPECT_TRUE(fromFile.ReadJpegSections(file));
  EXPECT_EQ(expected, Dump(fromFile.GetDict()));

  // A stream that hands out 3 bytes at a time.
  auto stream = hdxtest::MemoryStream(jpeg, 3);
  ExifReader fromStream;
  EXPECT_TRUE(fromStream.ReadJpegSections(*stream));
  EXPECT_EQ(expected, Dump(fromStream.GetDict()));
}

// A missing file, a symlink to a good JPEG and a FIFO must each fail with empty error text. The
// run is guarded, so a blocked open shows as finished false instead of hanging the suite. The
// final read shows the target file itself reads fine.
TEST(ExifReaderInput, NothingButARegularFileIsRead) {
  hdxtest::TempDir dir;
  dir.Write("a.jpg", FullJpeg(true));
  ASSERT_EQ(0, symlink(dir.File("a.jpg").c_str(), dir.File("link.jpg").c_str()));
  ASSERT_EQ(0, mkfifo(dir.File("pipe.jpg").c_str(), 0600));
  // Opening the FIFO would wait for a writer for ever.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string wrong;
    for (const char* name : {"none.jpg", "link.jpg", "pipe.jpg"}) {
      ExifReader reader;
      if (reader.ReadJpegFile(dir.WFile(name)) || !reader.GetErrorText().empty()) wrong += std::string(name) + "\n";
    }
    return wrong;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
  ExifReader reader;
  EXPECT_TRUE(reader.ReadJpegFile(dir.WFile("a.jpg")));
}

// A reader given a dictionary writes into it, and the values remain after the reader is gone.
TEST(ExifReaderInput, FillsTheGivenDictionary) {
  FqxDict dict;
  {
    std::string jpeg = Jpeg({Sof(0xC0, 10, 20, 3)});
    ExifReader reader(&dict);
    ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
    EXPECT_EQ(&dict, &reader.GetDict());
  }
  EXPECT_EQ("20", Show(dict, "Width", Kind::kInt32));
}

}  // namespace
