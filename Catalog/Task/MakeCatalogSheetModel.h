// The rules of the six-page sheets that edit a make-catalog preset, without
// their windows: the make-catalog wizard (CMakeCatalogSheet, over one run's
// setup record) and the preset editor (CMakePresetSheet, over a saved
// preset). Both have the same pages; SheetValues is what their controls
// show, loaded from the preset when the sheet is made. OK checks, then
// stores, only the pages that were shown, in page order; a page that
// refuses its values keeps the sheet open on it.
//
// Both sheets check the thumbnail numbers alike (a preset reaches the same
// thumbnail maker as a wizard run), set ArchiveOptionExif from the archive
// group's "EXIF" box, and leave FilterType alone when no radio button is
// checked. A category is stored as its id and its path together ("" and 0
// for none), so "no category" holds whatever the preset had before.
//
// The preset (and setup) outlive the model. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Main/Prompter.h"

class HDXDoc;
struct MakeCatalogPreset;
struct MakeCatalogSetup;

namespace hdx {

class CatalogCategory;

enum class SheetKind { kWizard, kPreset };

enum SheetPage : int { kPageFirst, kPageTarget, kPageFilter, kPageOption, kPageThumb, kPagePost, kPageCount };

// The thumbnail numbers, in the order of SheetValues::thumbNumbers.
enum ThumbNumber : int { kThumbWidth, kThumbHeight, kThumbCount, kThumbInterval, kThumbMinWidth, kThumbMinHeight };
inline constexpr int kThumbNumberCount = 6;

struct CategoryChoice {
  std::wstring text;  // the category's path, or "カテゴリを指定しない"
  uint32_t id = 0;
};

struct SheetValues {
  // First page (the wizard) and Base page (the preset editor).
  std::wstring catalogName;
  bool nameEnabled = true;
  std::vector<CategoryChoice> categories;  // wizard: the drop-down list
  int categoryIndex = -1;
  bool categoryEnabled = true;
  bool categoryChecked = false;  // preset: "カテゴリを指定する"
  std::wstring categoryPath;     // preset: the read-only field
  uint32_t categoryId = 0;       // preset: the chosen category
  std::wstring comment;
  std::wstring tag;
  int diskType = 0;  // wizard: list index = DISK_TYPE_*
  // Target page: 0 all folders and files, 1 folders only, 2 none, -1 no
  // radio button checked.
  int filterRadio = -1;
  bool browseArchive = false, archiveHash = false, archiveThumb = false, archiveVideoCodec = false,
       archiveMp3Tag = false, archiveIgnoreEncrypt = false, archiveExif = false;
  // Filter page.
  std::vector<std::wstring> inputFilter, excludeFilter;
  // Option page.
  bool md5 = false, crc32 = false, sha1 = false, sha256 = false, sha512 = false;
  bool videoCodec = false, mp3Tag = false, orderIndex = false, dvdInfo = false, exif = false;
  std::wstring videoCodecExts, mp3TagExts;
  // Thumb page; the numbers as typed.
  bool thumbImage = false, thumbVideo = false, thumbRebuild = false;
  std::wstring thumbImageExts, thumbVideoExts;
  std::array<std::wstring, kThumbNumberCount> thumbNumbers;
  // Post page.
  bool autoEject = false, autoSave = false;
};

// Why a page cannot be left, as the message the user is shown.
struct SheetVeto {
  int page = -1;
  int field = -1;  // kVetoName, or kVetoThumbNumber + ThumbNumber
  std::wstring text;
  std::wstring caption;  // empty: the program's name
  MessageIcon icon = MessageIcon::None;
};
inline constexpr int kVetoName = 0;
inline constexpr int kVetoThumbNumber = 100;

// Tab titles, in page order.
extern const std::array<const wchar_t*, kPageCount> kSheetPageTitles;
extern const wchar_t kNoCategoryText[];
// The preset editor's macro help, each line ended by CR LF.
extern const wchar_t kPresetMacroHelp[];
// The bounds the Thumb page accepts, and those of its up-down controls.
struct NumberBounds {
  int low, high;
};
extern const std::array<NumberBounds, kThumbNumberCount> kThumbNumberChecks;
extern const std::array<NumberBounds, kThumbNumberCount> kThumbSpinRanges;

// `text` as a whole integer (blanks around it allowed) within [low, high].
// False with the message: "Enter an integer." or "Enter an integer between
// <low> and <high>.".
bool CheckIntegerText(const std::wstring& text, int low, int high, int* value, std::wstring* message);

// The categories below the root in depth-first pre-order, children in their
// stored order (hdx::CategoryTrvListMaker).
std::vector<CatalogCategory*> ListCategories(CatalogCategory* root);
// "カテゴリを指定しない" (id 0), then every category of `doc` as its path.
std::vector<CategoryChoice> CategoryChoices(const HDXDoc* doc);
// The entry to select for `categoryId`: 0 for id 0, else the first later
// entry with it, -1 when none has it.
int CategoryChoiceIndex(const std::vector<CategoryChoice>& choices, uint32_t categoryId);

// The filter lists' editing. Add appends a non-empty text. Delete removes
// the selected entry and selects the one now at its place, or the last;
// -1 when the list is empty. Update replaces the selected entry by a
// non-empty text. Each returns whether the list changed.
bool AddPattern(std::vector<std::wstring>& list, const std::wstring& text);
bool DeletePattern(std::vector<std::wstring>& list, int* selection);
bool UpdatePattern(std::vector<std::wstring>& list, int selection, const std::wstring& text);

class MakeCatalogSheetModel {
 public:
  // The wizard over `setup` (its preset, target catalog, drive and document).
  // Loading empties the preset's comment and category in create mode.
  explicit MakeCatalogSheetModel(MakeCatalogSetup& setup);
  // The preset editor over `preset`; categories are looked up in `doc`,
  // which may be null (then none is found and none can be chosen).
  MakeCatalogSheetModel(MakeCatalogPreset& preset, HDXDoc* doc);

  SheetKind Kind() const { return m_kind; }
  bool UpdateMode() const { return m_update; }
  // The Post page's two box labels.
  std::wstring EjectLabel() const;
  std::wstring SaveLabel() const;

  SheetValues& Values() { return m_values; }
  const SheetValues& Values() const { return m_values; }

  // Whether `page` may be left with its values; `veto` says why not.
  bool CheckPage(int page, SheetVeto* veto) const;
  // OK: checks the shown pages in order, then stores them in order. False
  // with the first veto, nothing stored.
  bool Apply(const std::array<bool, kPageCount>& shown, SheetVeto* veto);

  // "編集..." (wizard) and "参照..." (preset): the category chooser over the
  // document; true when a category was chosen.
  bool ChooseCategory();
  // "Tag": the tag menu of the open document over the tag field.
  void PickTag();

 private:
  void Load();
  void StorePage(int page);

  SheetKind m_kind;
  MakeCatalogPreset& m_preset;
  MakeCatalogSetup* m_setup = nullptr;
  HDXDoc* m_doc;
  bool m_update = false;
  uint32_t m_driveType = 0;
  SheetValues m_values;
};

}  // namespace hdx
