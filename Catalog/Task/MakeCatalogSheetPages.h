// The six pages of the make-catalog wizard and the preset editor. Each
// page shows the sheet model's values in its controls and reads them back;
// the rules are MakeCatalogSheetModel's. The First page differs between the
// two sheets (MakeFirstPage picks by the model's kind), the others only in
// texts. UI thread only.
#pragma once

#include <wx/panel.h>

#include "Catalog/Task/MakeCatalogSheetModel.h"

namespace hdx {

class SheetPagePanel : public wxPanel {
 public:
  SheetPagePanel(wxWindow* book, MakeCatalogSheetModel& model);

  // Values to controls, and back.
  virtual void ShowValues() = 0;
  virtual void ReadValues() = 0;
  // The control a veto's field names; null when the page has none.
  virtual wxWindow* FieldWindow(int field);

 protected:
  MakeCatalogSheetModel& m_model;
};

// Control ids of the pages.
enum FirstPageIds : int {
  IDC_CATALOG_NAME = 1087,
  IDC_CATEGORY_LIST = 1158,
  IDC_CATEGORY_EDIT = 1121,
  IDC_COMMENT = 1091,
  IDC_TAG = 1248,
  IDC_TAG_BUTTON = 1247,
  IDC_DISK_TYPE = 1244,
};
enum BasePageIds : int {
  IDC_PRESET_CATALOG_NAME = 1143,
  IDC_PRESET_HELP = 1140,
  IDC_PRESET_CATEGORY_CHECK = 1111,
  IDC_PRESET_CATEGORY = 1141,
  IDC_PRESET_CATEGORY_BROWSE = 1121,
  IDC_PRESET_COMMENT = 1142,
  IDC_PRESET_TAG = 1255,
  IDC_PRESET_TAG_BUTTON = 1254,
};
enum TargetPageIds : int {
  IDC_FILTER_ALL = 1104,
  IDC_FILTER_FOLDERS = 1105,
  IDC_FILTER_NONE = 1112,
  IDC_BROWSE_ARCHIVE = 1093,
  IDC_ARCHIVE_HASH = 1111,
  IDC_ARCHIVE_THUMB = 1132,
  IDC_ARCHIVE_CODEC = 1133,
  IDC_ARCHIVE_MP3 = 1134,
  IDC_ARCHIVE_IGNORE_ENCRYPT = 1261,
  IDC_ARCHIVE_EXIF = 1262,
};
enum FilterPageIds : int {
  IDC_INPUT_EDIT = 1163,
  IDC_INPUT_LIST = 1171,
  IDC_INPUT_ADD = 1121,
  IDC_INPUT_DELETE = 1165,
  IDC_INPUT_UPDATE = 1169,
  IDC_EXCLUDE_EDIT = 1164,
  IDC_EXCLUDE_LIST = 1168,
  IDC_EXCLUDE_ADD = 1166,
  IDC_EXCLUDE_DELETE = 1167,
  IDC_EXCLUDE_UPDATE = 1170,
};
enum OptionPageIds : int {
  IDC_HASH_MD5 = 1111,
  IDC_HASH_CRC32 = 1112,
  IDC_HASH_SHA1 = 1113,
  IDC_HASH_SHA256 = 1114,
  IDC_HASH_SHA512 = 1115,
  IDC_VIDEO_CODEC = 1132,
  IDC_VIDEO_CODEC_EXTS = 1292,
  IDC_MP3_TAG = 1261,
  IDC_MP3_TAG_EXTS = 1293,
  IDC_ORDER_INDEX = 1269,
  IDC_DVD_INFO = 1313,
  IDC_OPTION_EXIF = 1319,
};
enum ThumbPageIds : int {
  IDC_THUMB_IMAGE = 1240,
  IDC_THUMB_IMAGE_EXTS = 1242,
  IDC_THUMB_VIDEO = 1241,
  IDC_THUMB_VIDEO_EXTS = 1243,
  IDC_THUMB_WIDTH = 1279,
  IDC_THUMB_HEIGHT = 1271,
  IDC_THUMB_COUNT = 1272,
  IDC_THUMB_INTERVAL = 1273,
  IDC_THUMB_MIN_WIDTH = 1283,
  IDC_THUMB_MIN_HEIGHT = 1274,
  IDC_THUMB_REBUILD = 1111,
};
enum PostPageIds : int {
  IDC_AUTO_EJECT = 1092,
  IDC_AUTO_SAVE = 1097,
};

// The control ids of the pages after the first, which differ between the
// wizard (the enums above) and the preset editor.
struct SheetPageIds {
  int filter[3];  // all, folders only, none
  int browseArchive;
  int archiveHash, archiveThumb, archiveCodec, archiveMp3, archiveIgnoreEncrypt, archiveExif;
  int input[5];    // edit, list, add, delete, update
  int exclude[5];  // the same
  int md5, crc32, sha1, sha256, sha512;
  int videoCodec, videoCodecExts, mp3Tag, mp3TagExts, orderIndex, dvdInfo, optionExif;
  int thumbImage, thumbImageExts, thumbVideo, thumbVideoExts;
  int thumbNumbers[kThumbNumberCount];  // in ThumbNumber order
  int thumbRebuild;
  int autoEject, autoSave;
};
const SheetPageIds& PageIdsFor(SheetKind kind);

// The page `page` (SheetPage) for the model's kind, a child of `book`.
SheetPagePanel* MakeSheetPage(wxWindow* book, MakeCatalogSheetModel& model, int page);

}  // namespace hdx
