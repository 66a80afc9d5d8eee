// The folder the scenarios catalog: nested folders, photos with and
// without EXIF, MP3s with tags, a short video, a zip whose member names are
// stored in CP932, a FIFO and a symbolic link. The names and values below
// are what the scenarios look for in the windows.
#pragma once

#include <string>

namespace e2e {

namespace folder {
// Top-level entries.
inline constexpr wchar_t kDocuments[] = L"Documents";
inline constexpr wchar_t kPhotos[] = L"Photos";
inline constexpr wchar_t kMusic[] = L"Music";
inline constexpr wchar_t kVideo[] = L"Video";
inline constexpr wchar_t kArchives[] = L"Archives";
inline constexpr wchar_t kFifo[] = L"queue.fifo";
inline constexpr wchar_t kLink[] = L"latest-photo.jpg";  // -> Photos/IMG_0001.jpg
inline constexpr int kTopLevelEntries = 7;

// Documents/readme.txt and Documents/Letters/2024/letter.txt.
inline constexpr wchar_t kReadme[] = L"readme.txt";
inline constexpr wchar_t kLetters[] = L"Letters";
inline constexpr wchar_t kYear[] = L"2024";
inline constexpr wchar_t kLetter[] = L"letter.txt";

// Photos: the first has the EXIF camera below, the second none.
inline constexpr wchar_t kPhotoWithExif[] = L"IMG_0001.jpg";
inline constexpr wchar_t kPhotoPlain[] = L"IMG_0002.jpg";
inline constexpr int kPhotoCount = 2;
inline constexpr wchar_t kCameraMaker[] = L"Canon";
inline constexpr wchar_t kCameraModel[] = L"EOS 5";

// Music: two MP3s with ID3v2 titles, one artist.
inline constexpr wchar_t kSongMorning[] = L"morning.mp3";
inline constexpr wchar_t kSongMorningTitle[] = L"朝の歌";
inline constexpr wchar_t kSongEvening[] = L"evening.mp3";
inline constexpr wchar_t kSongEveningTitle[] = L"夕べの歌";
inline constexpr wchar_t kArtist[] = L"Harrow Ensemble";

// Video: ten frames of 64x48 MPEG-4 in AVI (when the video libraries were
// there at build time).
inline constexpr wchar_t kClip[] = L"clip.avi";

// Archives/資料.zip, names stored in CP932: 報告書/概要.txt and 写真一覧.txt.
inline constexpr wchar_t kZip[] = L"資料.zip";
inline constexpr wchar_t kZipFolder[] = L"報告書";
inline constexpr wchar_t kZipFolderMember[] = L"概要.txt";
inline constexpr wchar_t kZipMember[] = L"写真一覧.txt";
}  // namespace folder

// Writes the folder at `root` (made when missing). Fails the running test
// on any error.
void MakeTestFolder(const std::string& root);

// Whether MakeTestFolder writes the video.
bool HasVideo();

}  // namespace e2e
