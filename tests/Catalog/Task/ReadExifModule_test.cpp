/*
 * Checks the EXIF module through whole scans. ExifScan builds a ScanRun with OptionExif set, lets
 * a test adjust the run, then adds the standard tasks and expects completion. ExifOf finds an item
 * by its catalog path and returns its "Exif" extension, or null when there is none. The tests
 * cover which names are read, frame size alone for a JPEG without EXIF, silent refusal of damaged
 * files, reuse of records in update mode, and the separate option for archive members.
 */
#include "Catalog/Task/ReadExifModule.h"

#include <gtest/gtest.h>

#include <memory>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ScanHarness.h"
#include "Thumb/ImageFixtures.h"
#include "libfqx/exif/exif_test_blobs.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

std::string PlainJpeg(int width, int height) {
  // The bytes are turned into a string because m_dir.Write takes one.
  const hdxtest::Bytes bytes = hdxtest::JpegFile(width, height, 3, 90);
  return std::string(bytes.begin(), bytes.end());
}

// The EXPECT records a missing item, yet null is still returned so callers can compare. The cast
// also yields null when the "Exif" extension is of another type.
std::shared_ptr<CatalogExtensionExif> ExifOf(const CatalogFolder& root, const wchar_t* path) {
  const CatalogItem* item = ItemAt(root, path);
  EXPECT_NE(nullptr, item) << "no item";
  return item ? std::dynamic_pointer_cast<CatalogExtensionExif>(item->FindExtension(L"Exif")) : nullptr;
}

class ExifScan : public testing::Test {
 protected:
  // setUp runs after ScanFolder and before AddStandardTasks, so preset and context changes are in
  // place when the tasks are built.
  std::unique_ptr<ScanRun> Scan(const std::function<void(ScanRun&)>& setUp = nullptr) {
    auto run = std::make_unique<ScanRun>();
    run->preset.OptionExif = 1;
    run->ScanFolder(m_dir.path());
    if (setUp) setUp(*run);
    run->AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  }
  hdxtest::TempDir m_dir;
};

TEST_F(ExifScan, JpegFilesGetTheirValuesByExtension) {
  const std::string full = exiftest::FullJpeg(false);
  struct Case {
    const char* name;
    bool read;
  };
  // Matching is case-insensitive for .jpg and .jpeg. A .jpe name, a trailing .bak, and a bare
  // "jpg" with no dot are not read.
  const Case cases[] = {
      {"photo.jpg", true}, {"photo.JPEG", true}, {"photo.Jpg", true},
      {"photo.jpe", false}, {"photo.jpg.bak", false}, {"jpg", false},
  };
  // Every file has the same content, so only the name decides.
  for (const Case& c : cases) m_dir.Write(c.name, full);
  std::unique_ptr<ScanRun> run = Scan();
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exif = ExifOf(root, platform::DecodeOsName(c.name).c_str());
    ASSERT_EQ(c.read, exif != nullptr);
    if (!exif) continue;
    // 3000 by 2000 is what the FullJpeg fixture carries.
    EXPECT_EQ(3000, exif->m_dict.Get("Width").ToInt32());
    EXPECT_EQ(2000, exif->m_dict.Get("Height").ToInt32());
    EXPECT_TRUE(exif->m_dict.Has("CameraMake"));
    // The derived values come with the read.
    EXPECT_TRUE(exif->m_dict.Has("=ApertureFNumber"));
  }
}

TEST_F(ExifScan, FrameValuesWithoutExifAndNothingFromDamagedFiles) {
  m_dir.Write("plain.jpg", PlainJpeg(64, 32));
  const std::string full = exiftest::FullJpeg(true);
  // Only the first third of a full EXIF JPEG.
  m_dir.Write("cut.jpg", full.substr(0, full.size() / 3));
  m_dir.Write("noise.jpeg", std::string("\x12\x9a\xff\x00random bytes, no picture", 28));
  m_dir.Write("empty.jpg", "");
  // Capture starts before the scan so any error it logs is seen.
  hdxtest::LogCapture log;
  std::unique_ptr<ScanRun> run = Scan();
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  const auto plain = ExifOf(root, L"plain.jpg");
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(64, plain->m_dict.Get("Width").ToInt32());
  EXPECT_EQ(32, plain->m_dict.Get("Height").ToInt32());
  EXPECT_FALSE(plain->m_dict.Has("CameraMake"));
  for (const wchar_t* bad : {L"cut.jpg", L"noise.jpeg", L"empty.jpg"}) {
    SCOPED_TRACE(platform::EncodeOsName(bad));
    EXPECT_EQ(nullptr, ExifOf(root, bad));
  }
  EXPECT_TRUE(log.Errors().empty());
  // A refused file is no failure to read it: nothing in the log panel.
  for (const std::wstring& line : run->mainWindow.lines) EXPECT_EQ(std::wstring::npos, line.find(L"error:")) << line;
}

TEST_F(ExifScan, UnchangedPictureKeepsItsRecordAChangedOneIsReadAgain) {
  m_dir.Write("same.jpg", exiftest::FullJpeg(false));
  m_dir.Write("edited.jpg", PlainJpeg(40, 40));
  std::unique_ptr<ScanRun> first = Scan([](ScanRun& r) { r.preset.HashMD5 = 1; });
  const CatalogFolder& oldRoot = *first->Context().catalog->GetRootFolder();
  const auto sameBefore = ExifOf(oldRoot, L"same.jpg");
  const auto editedBefore = ExifOf(oldRoot, L"edited.jpg");
  ASSERT_TRUE(sameBefore && editedBefore);

  // Only edited.jpg changes (its width goes to 48), and same.jpg stays as it was.
  m_dir.Write("edited.jpg", PlainJpeg(48, 40));
  hdxtest::LogCapture log;
  std::unique_ptr<ScanRun> again = Scan([&](ScanRun& r) {
    r.preset.HashMD5 = 1;
    // Update mode against the first scan's tree lets the module compare each item with its old
    // entry.
    r.Context().update = 1;
    r.Context().oldRoot = first->Context().catalog->GetRootFolder();
  });
  const CatalogFolder& root = *again->Context().catalog->GetRootFolder();
  // The same pointer shows the old record was carried over, not read again.
  EXPECT_EQ(sameBefore, ExifOf(root, L"same.jpg"));
  const auto edited = ExifOf(root, L"edited.jpg");
  ASSERT_NE(nullptr, edited);
  EXPECT_NE(editedBefore, edited);
  EXPECT_EQ(48, edited->m_dict.Get("Width").ToInt32());
  // The log line confirms the copy path was taken for the unchanged file.
  EXPECT_TRUE(log.Contains(L"ReadExifModule: Not updated. Copied extension."));
}

TEST_F(ExifScan, ArchiveMembersFollowTheirOwnArchiveOption) {
  m_dir.Write("pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("in/shot.jpg", PlainJpeg(20, 10))}));
  // Each value gets its own fresh scan. Only the archive option changes, so only it decides.
  for (int option : {1, 0}) {
    SCOPED_TRACE(option);
    std::unique_ptr<ScanRun> run = Scan([&](ScanRun& r) {
      r.UseArchives();
      r.preset.ArchiveOptionExif = option;
    });
    // An archive member is addressed as the archive name followed by the member path.
    const auto exif = ExifOf(*run->Context().catalog->GetRootFolder(), L"pack.zip/in/shot.jpg");
    EXPECT_EQ(option == 1, exif != nullptr);
    if (exif) {
      EXPECT_EQ(20, exif->m_dict.Get("Width").ToInt32());
    }
  }
}

}  // namespace
}  // namespace hdx::MakeCatalog
