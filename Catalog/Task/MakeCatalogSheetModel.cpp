/*
 * Holds a preset's values as the editable fields of six sheet pages (SheetValues) for two kinds of
 * sheet: the wizard of one run, built over its setup, and the editor of a saved preset. Load
 * copies the preset into the values when the model is constructed. The pages edit the values,
 * CheckPage validates the catalog name and the thumbnail numbers, and Apply checks every shown
 * page before storing each into the preset. Free helpers parse bounded integers, list categories
 * in pre-order and edit the filter pattern lists.
 */
#include "Catalog/Task/MakeCatalogSheetModel.h"

#include <cwctype>

#include "Catalog/CatalogCategory.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/TagMenu.h"
#include "Catalog/Task/ChooseCategory.h"
#include "Catalog/Task/MakeCatalogSetup.h"
#include "Catalog/Task/MakeCatalogWizard.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/shell/fqx_mount_table.h"

namespace hdx {

// Titles in page order, indexed by page number.
const std::array<const wchar_t*, kPageCount> kSheetPageTitles = {L"基本",       L"対象",       L"フィルター",
                                                                 L"オプション", L"サムネイル", L"後処理"};
const wchar_t kNoCategoryText[] = L"カテゴリを指定しない";
const wchar_t kPresetMacroHelp[] =
    L"----- マクロ ----- \r\n"
    L"$VOLUME : ボリュームラベル\r\n"
    L"$DATE : 日付(YYYYMMDD)\r\n"
    L"$SEQn : 連番(nは桁数。例えば $SEQ3 は 001 )\r\n";

// The interval goes to the frame grabber as seconds: no negative values.
const std::array<NumberBounds, kThumbNumberCount> kThumbNumberChecks = {
    {{32, 65536}, {32, 65536}, {1, 10}, {0, 65535}, {0, 65536}, {0, 65536}}};
// These are the spinners' ranges, separate from the bounds checked when a page is left. For
// example, the count spinner reaches 255 while CheckPage refuses counts above 10.
const std::array<NumberBounds, kThumbNumberCount> kThumbSpinRanges = {
    {{32, 65535}, {32, 65535}, {1, 255}, {0, 65535}, {0, 65535}, {0, 65535}}};

namespace {

constexpr wchar_t kIdeographicSpace = L'\x3000';

// Each ideographic space becomes an ASCII blank; the preset editor's tag store and PickTag use
// this.
std::wstring BlanksForIdeographicSpaces(std::wstring text) {
  for (wchar_t& c : text)
    if (c == kIdeographicSpace) c = L' ';
  return text;
}

// Filter types 0, 1 and 3 map to radios 0, 1 and 2. Any other type gives -1, so no radio is set,
// and StorePage then leaves FilterType as it was.
int RadioOfFilterType(int filterType) {
  switch (filterType) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 2;
    default: return -1;
  }
}

constexpr int kFilterTypeOfRadio[] = {0, 1, 3};

// Walks the category tree as the traverser of the category list does:
// pre-order, the root itself left out.
class CategoryTrvListMaker {
 public:
  // An explicit stack replaces recursion. Children are pushed in reverse so the first child is
  // popped first, giving pre-order. Example: root (id 0) with children A (1, holding A1 with id 3)
  // and B (2) yields A, A1, B.
  void Visit(CatalogCategory* start) {
    std::vector<CatalogCategory*> stack{start};
    while (!stack.empty()) {
      CatalogCategory* c = stack.back();
      stack.pop_back();
      if (c->m_id != 0) m_list.push_back(c);
      for (auto it = c->m_children.rbegin(); it != c->m_children.rend(); ++it) stack.push_back(it->get());
    }
  }
  std::vector<CatalogCategory*> m_list;
};

}  // namespace

// Accepts surrounding whitespace, one optional sign and at least one digit, with nothing else.
// Examples: " 12 " with bounds 1..10 gets the range message, "12x" and "+" get "Enter an
// integer.", and "-0" gives 0.
bool CheckIntegerText(const std::wstring& text, int low, int high, int* value, std::wstring* message) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  const size_t digits = i;
  long long number = 0;
  bool huge = false;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    number = number * 10 + (text[i] - L'0');
    // Past any bound: keep reading the digits, but stop the number growing.
    if (number > 0x7FFFFFFFLL) {
      huge = true;
      number = 0x7FFFFFFFLL + 1;
    }
  }
  // anyDigit is false for an empty text or a lone sign.
  const bool anyDigit = i > digits;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  // Text left over after the trailing whitespace, as in "1 2", also fails.
  if (!anyDigit || i != text.size()) {
    *message = L"Enter an integer.";
    return false;
  }
  // The sign is applied after the cap, so a capped number is still out of range whichever sign it
  // has.
  if (negative) number = -number;
  // On any failure *value is not written; it is set only when the number lies within [low, high].
  if (huge || number < low || number > high) {
    *message = L"Enter an integer between " + std::to_wstring(low) + L" and " + std::to_wstring(high) + L".";
    return false;
  }
  *value = static_cast<int>(number);
  return true;
}

// A null root gives an empty list.
std::vector<CatalogCategory*> ListCategories(CatalogCategory* root) {
  CategoryTrvListMaker maker;
  if (root) maker.Visit(root);
  return maker.m_list;
}

std::vector<CategoryChoice> CategoryChoices(const HDXDoc* doc) {
  // The first choice is always the no-category entry with id 0, even without a document.
  std::vector<CategoryChoice> choices{{kNoCategoryText, 0}};
  if (!doc) return choices;
  for (CatalogCategory* c : ListCategories(doc->GetRootCategory().get())) choices.push_back({c->GetPath(), c->m_id});
  return choices;
}

int CategoryChoiceIndex(const std::vector<CategoryChoice>& choices, uint32_t categoryId) {
  // Id 0 maps to the no-category entry. The search starts at 1 to skip that entry, and an id not
  // found gives -1, which means no selection.
  if (categoryId == 0) return choices.empty() ? -1 : 0;
  for (size_t i = 1; i < choices.size(); ++i)
    if (choices[i].id == categoryId) return static_cast<int>(i);
  return -1;
}

// Empty text is refused; duplicates are allowed.
bool AddPattern(std::vector<std::wstring>& list, const std::wstring& text) {
  if (text.empty()) return false;
  list.push_back(text);
  return true;
}

// An out-of-range selection is refused. Example: with three items and selection 2, the erase
// leaves two, and the selection moves to 1. Emptying the list leaves the selection at -1.
bool DeletePattern(std::vector<std::wstring>& list, int* selection) {
  if (*selection < 0 || static_cast<size_t>(*selection) >= list.size()) return false;
  list.erase(list.begin() + *selection);
  if (static_cast<size_t>(*selection) >= list.size()) *selection = static_cast<int>(list.size()) - 1;
  return true;
}

// The item is replaced in place; empty text or a bad index is refused and changes nothing.
bool UpdatePattern(std::vector<std::wstring>& list, int selection, const std::wstring& text) {
  if (text.empty() || selection < 0 || static_cast<size_t>(selection) >= list.size()) return false;
  list[static_cast<size_t>(selection)] = text;
  return true;
}

// The wizard is in update mode exactly when the setup names a target catalog. The disk type of the
// drive is kept for Load and the eject rule.
MakeCatalogSheetModel::MakeCatalogSheetModel(MakeCatalogSetup& setup)
    : m_kind(SheetKind::kWizard),
      m_preset(setup.preset),
      m_setup(&setup),
      m_doc(setup.document),
      m_update(setup.target != nullptr),
      m_driveType(setup.drive.m_driveType) {
  Load();
}

MakeCatalogSheetModel::MakeCatalogSheetModel(MakeCatalogPreset& preset, HDXDoc* doc)
    : m_kind(SheetKind::kPreset), m_preset(preset), m_doc(doc) {
  Load();
}

// The labels depend on the kind and, for the wizard, on update or create mode.
std::wstring MakeCatalogSheetModel::EjectLabel() const {
  if (m_kind == SheetKind::kPreset) return L"ディスクをイジェクトする";
  return m_update ? L"カタログを更新後、ディスクをイジェクトする" : L"カタログ作成後,ディスクをイジェクトする";
}

std::wstring MakeCatalogSheetModel::SaveLabel() const {
  if (m_kind == SheetKind::kPreset) return L"データベースを保存する";
  return m_update ? L"カタログを更新後、データベースを保存する" : L"カタログを作成後、データベースを保存する";
}

void MakeCatalogSheetModel::Load() {
  MakeCatalogPreset& p = m_preset;
  SheetValues& v = m_values;
  if (m_kind == SheetKind::kWizard) {
    // A re-scan takes the name and disk type from the target and locks the name and category
    // fields.
    if (m_update) {
      v.catalogName = m_setup->target->m_name;
      v.nameEnabled = false;
      v.categoryEnabled = false;
      v.diskType = m_setup->target->m_diskType;
    } else {
      // A new catalog is named after the volume label. The preset's comment and category are
      // cleared, so the run starts without them whatever the preset held. The disk type follows
      // the drive type, with HDD as the fallback.
      v.catalogName = m_setup->drive.m_volumeLabel;
      p.Comment.clear();
      p.CategoryId = 0;
      v.diskType = DiskTypeOfDrive(m_driveType, DISK_TYPE_HDD);
    }
    v.categories = CategoryChoices(m_doc);
    v.categoryIndex = CategoryChoiceIndex(v.categories, static_cast<uint32_t>(p.CategoryId));
    // Auto-eject is off for fixed drives whatever the preset says.
    v.autoEject = m_driveType != fqx::DRIVE_FIXED && p.AutoEject;
  } else {
    v.catalogName = p.CatalogName;
    v.categoryPath = p.Category;
    // The category counts as checked only when the document finds its path. Otherwise the path is
    // kept, the category is left unchecked, and StorePage then stores no category.
    if (!p.Category.empty() && m_doc) {
      if (CatalogCategoryPtr found = m_doc->FindCategoryByPath(p.Category)) {
        v.categoryId = found->m_id;
        v.categoryChecked = true;
      }
    }
    v.autoEject = p.AutoEject != 0;
  }
  v.comment = p.Comment;
  v.tag = p.Tag;

  v.filterRadio = RadioOfFilterType(p.FilterType);
  v.browseArchive = p.EnableBrowseArchive;
  v.archiveHash = p.ArchiveOptionHash;
  v.archiveThumb = p.ArchiveOptionThumb;
  v.archiveVideoCodec = p.ArchiveOptionVideoCodec;
  v.archiveMp3Tag = p.ArchiveOptionMp3Tag;
  v.archiveIgnoreEncrypt = p.ArchiveOptionIgnoreEncrypt;
  v.archiveExif = p.ArchiveOptionExif;

  v.inputFilter = p.InputFilter;
  v.excludeFilter = p.ExcludeFilter;

  v.md5 = p.HashMD5;
  v.crc32 = p.HashCRC32;
  v.sha1 = p.HashSHA1;
  v.sha256 = p.HashSHA2_256;
  v.sha512 = p.HashSHA2_512;
  v.videoCodec = p.OptionVideoCodec;
  v.videoCodecExts = p.OptionVideoCodecExts;
  v.mp3Tag = p.OptionMp3Tag;
  v.mp3TagExts = p.OptionMp3TagExts;
  v.orderIndex = p.OptionOrderIndex;
  v.dvdInfo = p.OptionDvdInfo;
  v.exif = p.OptionExif;

  v.thumbImage = p.ThumbImage;
  v.thumbImageExts = p.ThumbImageExts;
  v.thumbVideo = p.ThumbVideo;
  v.thumbVideoExts = p.ThumbVideoExts;
  const int32_t numbers[kThumbNumberCount] = {p.ThumbWidth,    p.ThumbHeight,   p.ThumbCount,
                                              p.ThumbInterval, p.ThumbMinWidth, p.ThumbMinHeight};
  // The numbers are held as text so any input can be typed; CheckPage parses them.
  for (int i = 0; i < kThumbNumberCount; ++i) v.thumbNumbers[static_cast<size_t>(i)] = std::to_wstring(numbers[i]);
  v.thumbRebuild = p.ThumbRebuild;

  v.autoSave = p.AutoSave;
}

bool MakeCatalogSheetModel::CheckPage(int page, SheetVeto* veto) const {
  *veto = SheetVeto();
  veto->page = page;
  // Only two checks exist: the name on page one and the six numbers on the thumbnail page. The
  // wizard's message gets a Warning caption and icon, while the preset editor keeps the veto's
  // defaults.
  if (page == kPageFirst && m_values.catalogName.empty()) {
    veto->field = kVetoName;
    if (m_kind == SheetKind::kWizard) {
      veto->text = L"カタログ名をつけてください。";
      veto->caption = L"Warning";
      veto->icon = MessageIcon::Warning;
    } else {
      veto->text = L"カタログ名を記入してください";
    }
    return false;
  }
  if (page == kPageThumb) {
    for (int i = 0; i < kThumbNumberCount; ++i) {
      const NumberBounds& bounds = kThumbNumberChecks[static_cast<size_t>(i)];
      int value = 0;
      // The first failing number refuses the page. Its field index lets the sheet focus that box,
      // and the message comes from CheckIntegerText.
      if (!CheckIntegerText(m_values.thumbNumbers[static_cast<size_t>(i)], bounds.low, bounds.high, &value,
                            &veto->text)) {
        veto->field = kVetoThumbNumber + i;
        veto->icon = MessageIcon::Warning;
        return false;
      }
    }
  }
  return true;
}

bool MakeCatalogSheetModel::Apply(const std::array<bool, kPageCount>& shown, SheetVeto* veto) {
  // All checks run before any store, so a refusal leaves the preset as it was.
  for (int page = 0; page < kPageCount; ++page)
    if (shown[static_cast<size_t>(page)] && !CheckPage(page, veto)) return false;
  for (int page = 0; page < kPageCount; ++page)
    if (shown[static_cast<size_t>(page)]) StorePage(page);
  return true;
}

void MakeCatalogSheetModel::StorePage(int page) {
  MakeCatalogPreset& p = m_preset;
  const SheetValues& v = m_values;
  switch (page) {
    case kPageFirst:
      p.CatalogName = v.catalogName;
      if (m_kind == SheetKind::kWizard) {
        // An out-of-range index or the no-category entry both store id 0 with an empty category
        // text.
        const bool chosen = v.categoryIndex >= 0 && static_cast<size_t>(v.categoryIndex) < v.categories.size();
        const uint32_t id = chosen ? v.categories[static_cast<size_t>(v.categoryIndex)].id : 0;
        p.CategoryId = static_cast<int32_t>(id);
        p.Category = id ? v.categories[static_cast<size_t>(v.categoryIndex)].text : std::wstring();
        p.Comment = v.comment;
        p.Tag = v.tag;
        p.DiskType = v.diskType;
      } else {
        p.Comment = v.comment;
        // Only the preset editor turns ideographic spaces in the tag into blanks; the wizard
        // stores the tag as typed.
        p.Tag = BlanksForIdeographicSpaces(v.tag);
        p.CategoryId = v.categoryChecked ? static_cast<int32_t>(v.categoryId) : 0;
        p.Category = v.categoryChecked ? v.categoryPath : std::wstring();
      }
      return;
    case kPageTarget:
      // A radio of -1 leaves FilterType unchanged.
      if (v.filterRadio >= 0 && v.filterRadio < 3) p.FilterType = kFilterTypeOfRadio[v.filterRadio];
      p.EnableBrowseArchive = v.browseArchive;
      p.ArchiveOptionHash = v.archiveHash;
      p.ArchiveOptionThumb = v.archiveThumb;
      p.ArchiveOptionVideoCodec = v.archiveVideoCodec;
      p.ArchiveOptionMp3Tag = v.archiveMp3Tag;
      p.ArchiveOptionIgnoreEncrypt = v.archiveIgnoreEncrypt;
      p.ArchiveOptionExif = v.archiveExif;
      return;
    case kPageFilter:
      p.InputFilter = v.inputFilter;
      p.ExcludeFilter = v.excludeFilter;
      return;
    case kPageOption:
      p.HashMD5 = v.md5;
      p.HashCRC32 = v.crc32;
      p.HashSHA1 = v.sha1;
      p.HashSHA2_256 = v.sha256;
      p.HashSHA2_512 = v.sha512;
      p.OptionVideoCodec = v.videoCodec;
      p.OptionVideoCodecExts = v.videoCodecExts;
      p.OptionMp3Tag = v.mp3Tag;
      p.OptionMp3TagExts = v.mp3TagExts;
      p.OptionOrderIndex = v.orderIndex;
      p.OptionDvdInfo = v.dvdInfo;
      p.OptionExif = v.exif;
      return;
    case kPageThumb: {
      p.ThumbImage = v.thumbImage;
      p.ThumbImageExts = v.thumbImageExts;
      p.ThumbVideo = v.thumbVideo;
      p.ThumbVideoExts = v.thumbVideoExts;
      int32_t* numbers[kThumbNumberCount] = {&p.ThumbWidth,    &p.ThumbHeight,   &p.ThumbCount,
                                             &p.ThumbInterval, &p.ThumbMinWidth, &p.ThumbMinHeight};
      for (int i = 0; i < kThumbNumberCount; ++i) {
        const NumberBounds& bounds = kThumbNumberChecks[static_cast<size_t>(i)];
        int value = 0;
        std::wstring message;
        // A number that fails the check keeps its preset value.
        if (CheckIntegerText(v.thumbNumbers[static_cast<size_t>(i)], bounds.low, bounds.high, &value, &message))
          *numbers[i] = value;
      }
      p.ThumbRebuild = v.thumbRebuild;
      return;
    }
    case kPagePost:
      p.AutoEject = v.autoEject;
      p.AutoSave = v.autoSave;
      return;
  }
}

bool MakeCatalogSheetModel::ChooseCategory() {
  // Without a document there are no categories to choose from.
  if (!m_doc) return false;
  SheetValues& v = m_values;
  if (m_kind == SheetKind::kWizard) {
    const bool chosen = v.categoryIndex >= 0 && static_cast<size_t>(v.categoryIndex) < v.categories.size();
    uint32_t id = chosen ? v.categories[static_cast<size_t>(v.categoryIndex)].id : 0;
    // The chooser starts at the current selection. When it returns false, the values stay as they
    // were.
    if (!hdx::ChooseCategory(*m_doc, &id)) return false;
    // Categories may have been made, renamed or deleted in the chooser.
    v.categories = CategoryChoices(m_doc);
    // The choices are rebuilt before the chosen id is looked up. An id that no longer exists gives
    // -1.
    v.categoryIndex = CategoryChoiceIndex(v.categories, id);
    return true;
  }
  uint32_t id = v.categoryId;
  if (!hdx::ChooseCategory(*m_doc, &id)) return false;
  v.categoryId = id;
  const CatalogCategoryPtr category = m_doc->FindCategory(id);
  // Id 0, or an id the document no longer finds, clears the path. categoryChecked is not changed
  // here.
  v.categoryPath = category && id != 0 ? category->GetPath() : std::wstring();
  return true;
}

void MakeCatalogSheetModel::PickTag() {
  // The menu gets the tag with ideographic spaces turned into blanks, and its result replaces the
  // tag.
  m_values.tag = PickTagFromMenu(BlanksForIdeographicSpaces(m_values.tag));
}

}  // namespace hdx
