// The tag reader library libtunewick.so: reads the tags and stream values of
// MP3 and Ogg files. The program loads it at run time from its own folder
// and reaches it only through the two exported factory functions and the
// interface below, so a missing or broken library disables tags alone.
//
// One object reads one file at a time: Open, the getters, Close. Texts come
// back as values. ID3v1 texts and ID3v2 texts stored as Latin-1 are decoded
// as CP932, the code page Japanese tags are written in.
#pragma once

#include <string>

class ITunewick {
 public:
  // Non-zero when the file at `path` (a name as the program decodes file
  // names) is a regular file whose tags and stream could be read. Any file
  // opened before is closed first.
  virtual int Open(const wchar_t* path) = 0;
  // Ends the use of the file opened last.
  virtual void Close() = 0;
  virtual int GetChannels() = 0;
  virtual int GetBitRate() = 0;     // kbit/s
  virtual int GetSampleRate() = 0;  // Hz
  virtual int GetLength() = 0;      // seconds
  virtual std::wstring GetTitle() = 0;
  virtual std::wstring GetArtist() = 0;
  virtual std::wstring GetAlbum() = 0;
  virtual std::wstring GetComment() = 0;
  virtual std::wstring GetGenre() = 0;
  virtual int GetYear() = 0;
  virtual int GetTrack() = 0;

 protected:
  // Objects go back through DeleteTunewick, which frees them where they were made.
  virtual ~ITunewick() = default;
};

// The exported factory, looked up by these names.
inline constexpr char kCreateTunewickName[] = "CreateTunewick";
inline constexpr char kDeleteTunewickName[] = "DeleteTunewick";
using CreateTunewickFn = ITunewick* (*)();
using DeleteTunewickFn = void (*)(ITunewick*);

// The library's file name in the program folder.
inline constexpr char kTunewickLibraryName[] = "libtunewick.so";
// TagLib, which the library needs.
inline constexpr char kTagLibName[] = "libtag.so.1";
