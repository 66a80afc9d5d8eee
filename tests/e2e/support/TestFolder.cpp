/*
 * Builds the scenario folder on disk from the names in TestFolder.h: each file's bytes are made in
 * memory by a small helper (a JPEG with or without an EXIF block, an MP3 with an ID3v2 tag, a zip
 * with CP932 member names) and written by Write, which makes the parent folders first.
 * MakeTestFolder then adds the FIFO and a relative symbolic link, and writes the video only when
 * the build has the video fixture. Failures are non-fatal expectations, so the rest of the folder
 * is still built.
 */
#include "e2e/support/TestFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Thumb/ImageFixtures.h"
#include "libfqx/exif/exif_test_blobs.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/audio_fixtures.h"
#if HDX_HAVE_VIDEO_FIXTURE
#include "Framepick/VideoFixture.h"
#endif

namespace e2e {
namespace {

std::string Native(const std::wstring& name) { return platform::EncodeOsName(name); }

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed write is reported but does not stop MakeTestFolder; later entries are still written.
  EXPECT_TRUE(out.good()) << path;
}

std::string Jpeg(int width, int height, int quality) {
  const hdxtest::Bytes bytes = hdxtest::JpegFile(width, height, 3, quality);
  return std::string(bytes.begin(), bytes.end());
}

// The EXIF block goes right after the start-of-image marker.
std::string WithExif(const std::string& jpeg) {
  // The first two bytes are the start-of-image marker; the APP1 block goes between them and the
  // rest of the JPEG, which follows unchanged.
  return jpeg.substr(0, 2) + exiftest::App1Exif(exiftest::FullTiff(false)) + jpeg.substr(2);
}

std::string Song(const std::wstring& title) {
  // The tag comes before 40 MP3 frames; title, artist and album are UTF-16 frames so the Japanese
  // titles keep their characters.
  return hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Utf16(title)},
                            {"TPE1", hdxtest::Id3Utf16(folder::kArtist)},
                            {"TALB", hdxtest::Id3Utf16(L"Test Folder")}}) +
         hdxtest::Mp3Frames(40);
}

std::string Cp932Zip() {
  hdxtest::ArchiveMember folderMember;
  folderMember.wideName = std::wstring(folder::kZipFolder) + L"/" + folder::kZipFolderMember;
  folderMember.data = "summary\n";
  hdxtest::ArchiveMember member;
  member.wideName = folder::kZipMember;
  member.data = "IMG_0001.jpg\nIMG_0002.jpg\n";
  // The first member's name holds a slash, so the archive also shows a folder; the last argument
  // asks the writer to store the names in CP932.
  return hdxtest::WriteArchive("zip", nullptr, {folderMember, member}, "hdrcharset=CP932");
}

}  // namespace

bool HasVideo() { return HDX_HAVE_VIDEO_FIXTURE != 0; }

void MakeTestFolder(const std::string& rootName) {
  namespace fs = std::filesystem;
  using namespace folder;
  const fs::path root = rootName;
  fs::create_directories(root);
  const fs::path documents = root / Native(kDocuments);
  Write(documents / Native(kReadme), "Read me first.\n");
  Write(documents / Native(kLetters) / Native(kYear) / Native(kLetter), "Dear reader,\n");
  const fs::path photos = root / Native(kPhotos);
  Write(photos / Native(kPhotoWithExif), WithExif(Jpeg(160, 120, 90)));
  Write(photos / Native(kPhotoPlain), Jpeg(120, 160, 80));
  const fs::path music = root / Native(kMusic);
  Write(music / Native(kSongMorning), Song(kSongMorningTitle));
  Write(music / Native(kSongEvening), Song(kSongEveningTitle));
  const fs::path video = root / Native(kVideo);
  fs::create_directories(video);
#if HDX_HAVE_VIDEO_FIXTURE
  fptest::VideoSpec spec;
  // An empty string from the writer is success; any other text is printed by the failing
  // expectation.
  EXPECT_EQ("", fptest::WriteColourVideo((video / Native(kClip)).string(), spec));
#endif
  Write(root / Native(kArchives) / Native(kZip), Cp932Zip());
  // A FIFO that cannot be made fails the case, but the link below is still attempted.
  EXPECT_EQ(0, ::mkfifo((root / Native(kFifo)).c_str(), 0644));
  std::error_code ec;
  // The target is relative to the link's own folder (Photos/IMG_0001.jpg from root), so it
  // resolves wherever root is; the error_code form reports a failure instead of throwing.
  fs::create_symlink(fs::path(Native(kPhotos)) / Native(kPhotoWithExif), root / Native(kLink), ec);
  EXPECT_FALSE(ec) << ec.message();
}

}  // namespace e2e
