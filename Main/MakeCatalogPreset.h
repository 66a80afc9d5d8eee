// The full set of choices a catalog is built with. One record serves the
// named presets of "presets.txt", the default preset of the settings file,
// the make-catalog wizard's working copy and the copy kept inside a catalog.
// A plain value: copies are deep and independent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MakeCatalogPreset {
  // Switches are 0 (off) or any other value (on); texts of extensions and
  // tags are blank-separated.
  MakeCatalogPreset();

  std::wstring Name;
  std::wstring CatalogName;  // template: "$VOLUME", "$DATE", "$SEQn"
  std::wstring Category;     // path, "/" between names
  int32_t CategoryId;        // chosen in the wizard, 0 none
  std::wstring Comment;
  std::wstring RootFolder;   // below the drive root; empty for the whole drive
  std::wstring Tag;
  int32_t DiskType;
  int32_t FilterType;        // 0 all files, 1 folders only, 2 by extension, 3 none
  std::wstring FilterExt;
  int32_t FilterExtIgnore;   // FilterExt excludes instead of includes
  std::vector<std::wstring> InputFilter;    // wildcard patterns a file must match
  std::vector<std::wstring> ExcludeFilter;  // wildcard patterns that exclude
  int32_t EnableBrowseArchive;
  int32_t ArchiveOptionHash;
  int32_t ArchiveOptionThumb;
  int32_t ArchiveOptionVideoCodec;
  int32_t ArchiveOptionMp3Tag;
  int32_t ArchiveOptionIgnoreEncrypt;
  int32_t ArchiveOptionExif;
  int32_t HashCRC32;
  int32_t HashMD5;
  int32_t HashSHA1;
  int32_t HashSHA2_256;
  int32_t HashSHA2_512;
  int32_t ThumbImage;
  int32_t ThumbVideo;
  std::wstring ThumbImageExts;  // empty: the thumbnail module's own list
  std::wstring ThumbVideoExts;
  int32_t ThumbWidth;
  int32_t ThumbHeight;
  int32_t ThumbCount;     // frames per video
  int32_t ThumbInterval;  // seconds between frames
  int32_t ThumbRebuild;
  int32_t ThumbMinWidth;
  int32_t ThumbMinHeight;
  int32_t OptionVideoCodec;
  int32_t OptionMp3Tag;
  int32_t OptionOrderIndex;
  int32_t OptionDvdInfo;
  int32_t OptionExif;
  std::wstring OptionVideoCodecExts;
  std::wstring OptionMp3TagExts;
  int32_t AutoSave;
  int32_t AutoEject;
};
