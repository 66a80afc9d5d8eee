/*
 * Builds the wxWidgets panels of the six sheet pages and ties each control to a field of the
 * model's SheetValues. MakeSheetPage chooses a panel class by page number, and each constructor
 * lays out its controls with the ids that PageIdsFor gives for the sheet kind. ShowValues copies
 * SheetValues into the controls and ReadValues copies them back, so typed edits reach the values
 * only when ReadValues runs. Check boxes and extension fields are kept as member-pointer bindings,
 * so showing and reading walk the same list. Button handlers read the page first, call the model,
 * then show what the model left.
 */
#include "Catalog/Task/MakeCatalogSheetPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

#include "Catalog/Catalog.h"

namespace hdx {

namespace {

// The wizard's control ids, given positionally in the member order of SheetPageIds; the page
// constructors read them by member name.
const SheetPageIds kWizardIds = {
    {IDC_FILTER_ALL, IDC_FILTER_FOLDERS, IDC_FILTER_NONE},
    IDC_BROWSE_ARCHIVE,
    IDC_ARCHIVE_HASH, IDC_ARCHIVE_THUMB, IDC_ARCHIVE_CODEC, IDC_ARCHIVE_MP3, IDC_ARCHIVE_IGNORE_ENCRYPT,
    IDC_ARCHIVE_EXIF,
    {IDC_INPUT_EDIT, IDC_INPUT_LIST, IDC_INPUT_ADD, IDC_INPUT_DELETE, IDC_INPUT_UPDATE},
    {IDC_EXCLUDE_EDIT, IDC_EXCLUDE_LIST, IDC_EXCLUDE_ADD, IDC_EXCLUDE_DELETE, IDC_EXCLUDE_UPDATE},
    IDC_HASH_MD5, IDC_HASH_CRC32, IDC_HASH_SHA1, IDC_HASH_SHA256, IDC_HASH_SHA512,
    IDC_VIDEO_CODEC, IDC_VIDEO_CODEC_EXTS, IDC_MP3_TAG, IDC_MP3_TAG_EXTS, IDC_ORDER_INDEX, IDC_DVD_INFO,
    IDC_OPTION_EXIF,
    IDC_THUMB_IMAGE, IDC_THUMB_IMAGE_EXTS, IDC_THUMB_VIDEO, IDC_THUMB_VIDEO_EXTS,
    {IDC_THUMB_WIDTH, IDC_THUMB_HEIGHT, IDC_THUMB_COUNT, IDC_THUMB_INTERVAL, IDC_THUMB_MIN_WIDTH,
     IDC_THUMB_MIN_HEIGHT},
    IDC_THUMB_REBUILD,
    IDC_AUTO_EJECT, IDC_AUTO_SAVE,
};

// The preset editor's control ids, positional like kWizardIds, so each number's place must match
// the SheetPageIds member it fills.
const SheetPageIds kPresetIds = {
    {1175, 1178, 1317},
    1179,
    1111, 1112, 1113, 1114, 1132, 1133,
    {1180, 1181, 1184, 1185, 1186},
    {1182, 1183, 1187, 1188, 1189},
    1132, 1133, 1134, 1135, 1136,
    1137, 1116, 1268, 1293, 1269, 1111, 1112,
    1111, 1253, 1251, 1252,
    {1280, 1281, 1282, 1283, 1284, 1285},
    1112,
    1111, 1132,
};

}  // namespace

// Any kind other than kPreset gets the wizard's ids.
const SheetPageIds& PageIdsFor(SheetKind kind) { return kind == SheetKind::kPreset ? kPresetIds : kWizardIds; }

namespace {

// The space between neighbouring controls and between rows, in pixels.
constexpr int kGap = 6;
// The wizard's one-line comment field accepts at most this many characters.
constexpr int kCommentLimit = 1023;

wxStaticText* Label(wxWindow* parent, const wchar_t* text) { return new wxStaticText(parent, wxID_ANY, text); }

// A label, then `control` stretched to the right of it.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const wchar_t* label, wxWindow* control, wxWindow* extra = nullptr) {
  // The label is vertically centred against its field in the first column.
  grid->Add(Label(parent, label), 0, wxALIGN_CENTER_VERTICAL);
  // Without an extra control the field fills the second column; with one, a horizontal row holds
  // the stretched field and the extra at its own width after a gap, and that row fills the column.
  if (!extra) {
    grid->Add(control, 1, wxEXPAND);
    return;
  }
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(control, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(extra, 0, wxLEFT, kGap);
  grid->Add(row, 1, wxEXPAND);
}

// Two columns, label then field; only column 1 grows, so fields widen with the page while labels
// keep their width.
wxFlexGridSizer* NewGrid() {
  auto* grid = new wxFlexGridSizer(2, kGap, kGap);
  grid->AddGrowableCol(1);
  return grid;
}

// Puts the page's content inside a 10-pixel margin on every side and lets it fill the page.
void SetPageSizer(wxPanel* page, wxSizer* content) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(content, 1, wxEXPAND | wxALL, 10);
  page->SetSizer(outer);
}

// The wizard's First page.
class FirstPage : public SheetPagePanel {
 public:
  FirstPage(wxWindow* book, MakeCatalogSheetModel& model) : SheetPagePanel(book, model) {
    auto* grid = NewGrid();
    m_name = new wxTextCtrl(this, IDC_CATALOG_NAME);
    AddRow(grid, this, L"カタログ名:", m_name);
    m_category = new wxChoice(this, IDC_CATEGORY_LIST);
    // The edit button is kept so it can be enabled and disabled together with the drop-down.
    AddRow(grid, this, L"カテゴリ:", m_category, m_categoryEdit = new wxButton(this, IDC_CATEGORY_EDIT, L"編集..."));
    // One line: GTK limits the length of single-line fields only.
    m_comment = new wxTextCtrl(this, IDC_COMMENT);
    m_comment->SetMaxLength(kCommentLimit);
    AddRow(grid, this, L"コメント:", m_comment);
    m_tag = new wxTextCtrl(this, IDC_TAG);
    AddRow(grid, this, L"タグ:", m_tag, new wxButton(this, IDC_TAG_BUTTON, L"Tag"));
    m_diskType = new wxChoice(this, IDC_DISK_TYPE);
    // The list index is the disk type.
    for (int type = DISK_TYPE_HDD; type <= DISK_TYPE_REMOVABLE; ++type) m_diskType->Append(DiskTypeText(type));
    AddRow(grid, this, L"ディスクの種類:", m_diskType);
    SetPageSizer(this, grid);
    Bind(wxEVT_BUTTON, &FirstPage::OnCategory, this, IDC_CATEGORY_EDIT);
    Bind(wxEVT_BUTTON, &FirstPage::OnTag, this, IDC_TAG_BUTTON);
  }
  void ShowValues() override {
    const SheetValues& v = m_model.Values();
    m_name->ChangeValue(v.catalogName);
    m_name->Enable(v.nameEnabled);
    // Rebuilds the drop-down from the values, since the category list can differ between showings.
    ShowCategories();
    m_category->Enable(v.categoryEnabled);
    m_categoryEdit->Enable(v.categoryEnabled);
    m_comment->ChangeValue(v.comment);
    m_tag->ChangeValue(v.tag);
    // A type outside HDD..REMOVABLE selects no entry; ReadValues then leaves diskType as it was.
    const bool known = v.diskType >= DISK_TYPE_HDD && v.diskType <= DISK_TYPE_REMOVABLE;
    m_diskType->SetSelection(known ? v.diskType : wxNOT_FOUND);
  }
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    v.catalogName = m_name->GetValue().ToStdWstring();
    // wxNOT_FOUND is -1, the same "none chosen" the values use for categoryIndex.
    v.categoryIndex = m_category->GetSelection();
    v.comment = m_comment->GetValue().ToStdWstring();
    v.tag = m_tag->GetValue().ToStdWstring();
    // An unknown type shows no entry and stays as it was.
    if (m_diskType->GetSelection() != wxNOT_FOUND) v.diskType = m_diskType->GetSelection();
  }
  // Only the catalog name can be vetoed on this page.
  wxWindow* FieldWindow(int field) override { return field == kVetoName ? m_name : nullptr; }

 private:
  // Clearing before appending keeps the entries in step with v.categories; an index of -1 selects
  // nothing.
  void ShowCategories() {
    const SheetValues& v = m_model.Values();
    m_category->Clear();
    for (const CategoryChoice& c : v.categories) m_category->Append(c.text);
    m_category->SetSelection(v.categoryIndex);
  }
  // Reads the page first so the model sees the typed fields; after a choice the list and its
  // selection are rebuilt from the values.
  void OnCategory(wxCommandEvent&) {
    ReadValues();
    if (m_model.ChooseCategory()) ShowCategories();
  }
  // Reads first so the tag menu starts from the field's current text, then shows the tag the model
  // left.
  void OnTag(wxCommandEvent&) {
    ReadValues();
    m_model.PickTag();
    m_tag->ChangeValue(m_model.Values().tag);
  }

  wxTextCtrl* m_name;
  wxChoice* m_category;
  wxButton* m_categoryEdit;
  wxTextCtrl* m_comment;
  wxTextCtrl* m_tag;
  wxChoice* m_diskType;
};

// The preset editor's Base page.
class BasePage : public SheetPagePanel {
 public:
  BasePage(wxWindow* book, MakeCatalogSheetModel& model) : SheetPagePanel(book, model) {
    auto* grid = NewGrid();
    m_name = new wxTextCtrl(this, IDC_PRESET_CATALOG_NAME);
    AddRow(grid, this, L"カタログ名:", m_name);
    // An empty cell in the label column places the help text under the name field.
    grid->AddSpacer(0);
    auto* help = new wxTextCtrl(this, IDC_PRESET_HELP, wxEmptyString, wxDefaultPosition, wxSize(-1, 70),
                                wxTE_MULTILINE | wxTE_READONLY);
    // Set whole and shown from its first line: appending would leave it
    // scrolled to its end.
    help->ChangeValue(kPresetMacroHelp);
    help->SetInsertionPoint(0);
    help->ShowPosition(0);
    // Given the page's colour so the read-only help reads as page text rather than an input.
    help->SetBackgroundColour(GetBackgroundColour());
    grid->Add(help, 1, wxEXPAND);
    m_categoryCheck = new wxCheckBox(this, IDC_PRESET_CATEGORY_CHECK, L"カテゴリを指定する");
    m_category = new wxTextCtrl(this, IDC_PRESET_CATEGORY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_READONLY);
    m_category->SetBackgroundColour(GetBackgroundColour());
    m_browse = new wxButton(this, IDC_PRESET_CATEGORY_BROWSE, L"参照...");
    // The check box takes the label column; the path field and the browse button share the second
    // column.
    grid->Add(m_categoryCheck, 0, wxALIGN_CENTER_VERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_category, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(m_browse, 0, wxLEFT, kGap);
    grid->Add(row, 1, wxEXPAND);
    m_comment = new wxTextCtrl(this, IDC_PRESET_COMMENT, wxEmptyString, wxDefaultPosition, wxSize(-1, 60),
                               wxTE_MULTILINE);
    AddRow(grid, this, L"コメント:", m_comment);
    m_tag = new wxTextCtrl(this, IDC_PRESET_TAG);
    AddRow(grid, this, L"タグ:", m_tag, new wxButton(this, IDC_PRESET_TAG_BUTTON, L"Tag"));
    SetPageSizer(this, grid);
    // Toggling the box only enables or disables the browse button; the path stays shown, and the
    // box's state reaches categoryChecked in ReadValues.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_browse->Enable(m_categoryCheck->GetValue()); },
         IDC_PRESET_CATEGORY_CHECK);
    Bind(wxEVT_BUTTON, &BasePage::OnBrowse, this, IDC_PRESET_CATEGORY_BROWSE);
    Bind(wxEVT_BUTTON, &BasePage::OnTag, this, IDC_PRESET_TAG_BUTTON);
  }
  void ShowValues() override {
    const SheetValues& v = m_model.Values();
    m_name->ChangeValue(v.catalogName);
    m_categoryCheck->SetValue(v.categoryChecked);
    m_category->ChangeValue(v.categoryPath);
    m_browse->Enable(v.categoryChecked);
    m_comment->ChangeValue(v.comment);
    m_tag->ChangeValue(v.tag);
  }
  // The read-only category path is not read back from its field.
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    v.catalogName = m_name->GetValue().ToStdWstring();
    v.categoryChecked = m_categoryCheck->GetValue();
    v.comment = m_comment->GetValue().ToStdWstring();
    v.tag = m_tag->GetValue().ToStdWstring();
  }
  wxWindow* FieldWindow(int field) override { return field == kVetoName ? m_name : nullptr; }

 private:
  // On a choice only the path field is refreshed; the check box stays as the user left it.
  void OnBrowse(wxCommandEvent&) {
    ReadValues();
    if (m_model.ChooseCategory()) m_category->ChangeValue(m_model.Values().categoryPath);
  }
  void OnTag(wxCommandEvent&) {
    ReadValues();
    m_model.PickTag();
    m_tag->ChangeValue(m_model.Values().tag);
  }

  wxTextCtrl* m_name;
  wxCheckBox* m_categoryCheck;
  wxTextCtrl* m_category;
  wxButton* m_browse;
  wxTextCtrl* m_comment;
  wxTextCtrl* m_tag;
};

// Check boxes bound to switches of the values; a page lists its boxes once.
struct BoxBinding {
  wxCheckBox* box;
  bool SheetValues::*field;
};

void ShowBoxes(const std::vector<BoxBinding>& boxes, const SheetValues& v) {
  for (const BoxBinding& b : boxes) b.box->SetValue(v.*b.field);
}
void ReadBoxes(const std::vector<BoxBinding>& boxes, SheetValues& v) {
  for (const BoxBinding& b : boxes) v.*b.field = b.box->GetValue();
}

class TargetPage : public SheetPagePanel {
 public:
  TargetPage(wxWindow* book, MakeCatalogSheetModel& model) : SheetPagePanel(book, model) {
    const SheetPageIds& page = PageIdsFor(model.Kind());
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int* ids = page.filter;
    const wchar_t* texts[3] = {L"すべてのフォルダとファイル", L"フォルダのみ", L"なし"};
    for (int i = 0; i < 3; ++i) {
      // wxRB_GROUP on the first button starts a group; the two buttons after it and the hidden one
      // created next join it.
      m_radios[i] = new wxRadioButton(this, ids[i], texts[i], wxDefaultPosition, wxDefaultSize, i ? 0 : wxRB_GROUP);
      column->Add(m_radios[i], 0, wxBOTTOM, kGap);
    }
    // A preset may have none of the three: a hidden fourth button of the
    // group is checked then, as GTK cannot clear a whole group.
    m_noRadio = new wxRadioButton(this, wxID_ANY, wxEmptyString);
    m_noRadio->Hide();
    auto* browse = new wxCheckBox(this, page.browseArchive, L"書庫ファイル内のファイルやフォルダもカタログに入れる");
    column->Add(browse, 0, wxTOP | wxBOTTOM, kGap);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"書庫");
    wxWindow* box = group->GetStaticBox();
    // The archive boxes are children of the static box, as wxStaticBoxSizer expects of its
    // contents.
    auto add = [&](int id, const wchar_t* text, bool SheetValues::*field) {
      auto* check = new wxCheckBox(box, id, text);
      group->Add(check, 0, wxALL, 3);
      m_boxes.push_back({check, field});
    };
    // The browse box sits outside the archive group but is read and shown with it through the same
    // list.
    m_boxes.push_back({browse, &SheetValues::browseArchive});
    add(page.archiveHash, L"ハッシュ", &SheetValues::archiveHash);
    add(page.archiveThumb, L"サムネイル", &SheetValues::archiveThumb);
    add(page.archiveCodec, L"動画コーデック", &SheetValues::archiveVideoCodec);
    add(page.archiveMp3, L"ID3タグ", &SheetValues::archiveMp3Tag);
    add(page.archiveIgnoreEncrypt, L"パスワード付きは無視", &SheetValues::archiveIgnoreEncrypt);
    add(page.archiveExif, L"EXIF", &SheetValues::archiveExif);
    column->Add(group, 0, wxEXPAND);
    SetPageSizer(this, column);
  }
  void ShowValues() override {
    CheckRadio(m_model.Values().filterRadio);
    ShowBoxes(m_boxes, m_model.Values());
  }
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    // Starts at -1 so that when the hidden button is checked the result is "none"; with only
    // "フォルダのみ" checked it ends as 1.
    v.filterRadio = -1;
    for (int i = 0; i < 3; ++i)
      if (m_radios[i]->GetValue()) v.filterRadio = i;
    ReadBoxes(m_boxes, v);
  }

 private:
  // Checking a button in the group unchecks the others; any value outside 0..2, such as -1, checks
  // the hidden button, so all three visible ones show unchecked.
  void CheckRadio(int checked) {
    if (checked >= 0 && checked < 3)
      m_radios[checked]->SetValue(true);
    else
      m_noRadio->SetValue(true);
  }

  wxRadioButton* m_radios[3];
  wxRadioButton* m_noRadio;
  std::vector<BoxBinding> m_boxes;
};

// One half of the Filter page: an edit, a list and three buttons.
class PatternHalf {
 public:
  // ids holds, in order, the edit, the list, and the add, delete and update buttons. The handlers
  // are bound on the page and capture this, so the half has to live as long as the page.
  PatternHalf(wxWindow* page, wxSizer* into, const wchar_t* label, const int ids[5],
              std::vector<std::wstring> SheetValues::*field)
      : m_field(field) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, page, label);
    wxWindow* box = group->GetStaticBox();
    m_edit = new wxTextCtrl(box, ids[0]);
    m_list = new wxListBox(box, ids[1], wxDefaultPosition, wxSize(-1, 90));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const wchar_t* texts[3] = {L"追加", L"削除", L"更新"};
    for (int i = 0; i < 3; ++i) buttons->Add(new wxButton(box, ids[2 + i], texts[i]), 0, wxRIGHT, kGap);
    group->Add(m_edit, 0, wxEXPAND | wxALL, 3);
    group->Add(m_list, 1, wxEXPAND | wxALL, 3);
    group->Add(buttons, 0, wxALL, 3);
    into->Add(group, 1, wxEXPAND | wxBOTTOM, kGap);
    page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Add(); }, ids[2]);
    page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Delete(); }, ids[3]);
    page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Update(); }, ids[4]);
    page->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Copy(); }, ids[1]);
  }
  // The list box holds the entries while the page is shown; the values are rewritten from it only
  // in Read.
  void Show(const SheetValues& v) {
    m_list->Clear();
    for (const std::wstring& pattern : v.*m_field) m_list->Append(pattern);
  }
  void Read(SheetValues& v) const {
    std::vector<std::wstring>& list = v.*m_field;
    list.clear();
    for (unsigned i = 0; i < m_list->GetCount(); ++i) list.push_back(m_list->GetString(i).ToStdWstring());
  }

 private:
  // A copy of the list's entries, so the model's pattern helpers decide whether each edit is
  // allowed.
  std::vector<std::wstring> Items() const {
    std::vector<std::wstring> items;
    for (unsigned i = 0; i < m_list->GetCount(); ++i) items.push_back(m_list->GetString(i).ToStdWstring());
    return items;
  }
  // AddPattern refuses an empty text; on success its appended entry is the last, and the edit is
  // cleared and focused for the next pattern.
  void Add() {
    std::vector<std::wstring> items = Items();
    if (!AddPattern(items, m_edit->GetValue().ToStdWstring())) return;
    m_list->Append(items.back());
    m_edit->Clear();
    m_edit->SetFocus();
  }
  // With a, b, c and b selected, DeletePattern leaves selection 1; the list box drops b and
  // selects c. With c selected, selection becomes 1 and b is selected; emptying the list yields -1
  // and nothing is selected.
  void Delete() {
    std::vector<std::wstring> items = Items();
    int selection = m_list->GetSelection();
    if (!DeletePattern(items, &selection)) return;
    m_list->Delete(static_cast<unsigned>(m_list->GetSelection()));
    if (selection >= 0) m_list->SetSelection(selection);
  }
  // The selection stays the same: its entry is replaced by the helper's text and selected again.
  void Update() {
    std::vector<std::wstring> items = Items();
    const int selection = m_list->GetSelection();
    if (!UpdatePattern(items, selection, m_edit->GetValue().ToStdWstring())) return;
    m_list->SetString(static_cast<unsigned>(selection), items[static_cast<size_t>(selection)]);
    m_list->SetSelection(selection);
  }
  // A double-click copies the entry into the edit so it can be changed and written back with the
  // update button.
  void Copy() {
    const int selection = m_list->GetSelection();
    if (selection < 0) return;
    m_edit->ChangeValue(m_list->GetString(static_cast<unsigned>(selection)));
    m_edit->SetFocus();
  }

  std::vector<std::wstring> SheetValues::*m_field;
  wxTextCtrl* m_edit;
  wxListBox* m_list;
};

class FilterPage : public SheetPagePanel {
 public:
  FilterPage(wxWindow* book, MakeCatalogSheetModel& model) : SheetPagePanel(book, model) {
    const SheetPageIds& page = PageIdsFor(model.Kind());
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The input half is laid out above the exclude half; each reads and writes only its own list.
    m_halves[0] = std::make_unique<PatternHalf>(this, column, L"入力:", page.input, &SheetValues::inputFilter);
    m_halves[1] = std::make_unique<PatternHalf>(this, column, L"除外:", page.exclude, &SheetValues::excludeFilter);
    SetPageSizer(this, column);
  }
  void ShowValues() override {
    for (auto& half : m_halves) half->Show(m_model.Values());
  }
  void ReadValues() override {
    for (auto& half : m_halves) half->Read(m_model.Values());
  }

 private:
  std::unique_ptr<PatternHalf> m_halves[2];
};

// Extension fields bound to texts of the values.
struct TextBinding {
  wxTextCtrl* edit;
  std::wstring SheetValues::*field;
};

// A check box with the extension list it applies to beside it.
struct CheckWithExts {
  // Describes one row: the box's id, label and switch, then the extension field's id and text.
  int id;
  const wchar_t* text;
  bool SheetValues::*field;
  int extsId;
  std::wstring SheetValues::*exts;
};

// The box goes in the label column and the extension field in the growing one; both bindings are
// appended so ShowValues and ReadValues include the row.
void AddCheckWithExts(wxWindow* page, wxFlexGridSizer* grid, const CheckWithExts& row,
                      std::vector<BoxBinding>& boxes, std::vector<TextBinding>& texts) {
  auto* check = new wxCheckBox(page, row.id, row.text);
  auto* edit = new wxTextCtrl(page, row.extsId);
  grid->Add(check, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(edit, 1, wxEXPAND);
  boxes.push_back({check, row.field});
  texts.push_back({edit, row.exts});
}

class OptionPage : public SheetPagePanel {
 public:
  OptionPage(wxWindow* book, MakeCatalogSheetModel& model) : SheetPagePanel(book, model) {
    const SheetPageIds& page = PageIdsFor(model.Kind());
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* hash = new wxStaticBoxSizer(wxHORIZONTAL, this, L"Hash");
    // The hash boxes sit side by side inside their static box.
    auto addHash = [&](int id, const wchar_t* text, bool SheetValues::*field) {
      auto* check = new wxCheckBox(hash->GetStaticBox(), id, text);
      hash->Add(check, 0, wxALL, 3);
      m_boxes.push_back({check, field});
    };
    addHash(page.md5, L"MD5", &SheetValues::md5);
    addHash(page.crc32, L"CRC32", &SheetValues::crc32);
    addHash(page.sha1, L"SHA1", &SheetValues::sha1);
    addHash(page.sha256, L"SHA2-256", &SheetValues::sha256);
    addHash(page.sha512, L"SHA2-512", &SheetValues::sha512);
    column->Add(hash, 0, wxEXPAND | wxBOTTOM, kGap);
    auto* grid = NewGrid();
    auto addWithExts = [&](int id, const wchar_t* text, bool SheetValues::*field, int extsId,
                           std::wstring SheetValues::*exts) {
      AddCheckWithExts(this, grid, {id, text, field, extsId, exts}, m_boxes, m_texts);
    };
    addWithExts(page.videoCodec, L"動画のコーデック情報(*)", &SheetValues::videoCodec, page.videoCodecExts,
                &SheetValues::videoCodecExts);
    addWithExts(page.mp3Tag, L"MP3のID3タグ情報(*)", &SheetValues::mp3Tag, page.mp3TagExts,
                &SheetValues::mp3TagExts);
    column->Add(grid, 0, wxEXPAND | wxBOTTOM, kGap);
    // The remaining switches are stacked down the page under the extension rows.
    auto add = [&](int id, const wchar_t* text, bool SheetValues::*field) {
      auto* check = new wxCheckBox(this, id, text);
      column->Add(check, 0, wxBOTTOM, kGap);
      m_boxes.push_back({check, field});
    };
    add(page.orderIndex, L"エクスプローラ上の並び順を保存", &SheetValues::orderIndex);
    add(page.dvdInfo, L"DVD情報", &SheetValues::dvdInfo);
    add(page.optionExif, L"EXIF情報", &SheetValues::exif);
    column->Add(Label(this, L"(*) のついているオプションは別途DLLが必要です。詳しくはヘルプを参照してください。"), 0,
                wxTOP, kGap);
    SetPageSizer(this, column);
  }
  void ShowValues() override {
    ShowBoxes(m_boxes, m_model.Values());
    for (const TextBinding& t : m_texts) t.edit->ChangeValue(m_model.Values().*t.field);
  }
  void ReadValues() override {
    ReadBoxes(m_boxes, m_model.Values());
    for (const TextBinding& t : m_texts) m_model.Values().*t.field = t.edit->GetValue().ToStdWstring();
  }

 private:
  std::vector<BoxBinding> m_boxes;
  std::vector<TextBinding> m_texts;
};

class ThumbPage : public SheetPagePanel {
 public:
  ThumbPage(wxWindow* book, MakeCatalogSheetModel& model) : SheetPagePanel(book, model) {
    const SheetPageIds& page = PageIdsFor(model.Kind());
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid();
    auto addWithExts = [&](int id, const wchar_t* text, bool SheetValues::*field, int extsId,
                           std::wstring SheetValues::*exts) {
      AddCheckWithExts(this, grid, {id, text, field, extsId, exts}, m_boxes, m_texts);
    };
    addWithExts(page.thumbImage, L"画像", &SheetValues::thumbImage, page.thumbImageExts,
                &SheetValues::thumbImageExts);
    addWithExts(page.thumbVideo, L"動画", &SheetValues::thumbVideo, page.thumbVideoExts,
                &SheetValues::thumbVideoExts);
    column->Add(grid, 0, wxEXPAND);
    column->Add(Label(this, L"複数ある場合は間に空白を入れてください。例） bmp jpg png"), 0, wxTOP | wxBOTTOM, kGap);
    // The spin controls take their arrow limits from kThumbSpinRanges and start at the low end;
    // the values accepted on leaving the page are checked separately against kThumbNumberChecks.
    for (int i = 0; i < kThumbNumberCount; ++i) {
      const NumberBounds& range = kThumbSpinRanges[static_cast<size_t>(i)];
      m_numbers[i] = new wxSpinCtrl(this, page.thumbNumbers[i], wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, range.low, range.high, range.low);
    }
    // Four columns: label, first number, second number or a blank, and an empty spacer.
    auto* numbers = new wxFlexGridSizer(4, kGap, kGap);
    auto pair = [&](const wchar_t* label, wxWindow* a, wxWindow* b) {
      numbers->Add(Label(this, label), 0, wxALIGN_CENTER_VERTICAL);
      numbers->Add(a);
      // A blank text fills the second number's cell so rows with one number stay aligned with the
      // two-number rows.
      numbers->Add(b ? b : new wxStaticText(this, wxID_ANY, wxEmptyString));
      numbers->AddSpacer(0);
    };
    pair(L"サイズ:", m_numbers[kThumbWidth], m_numbers[kThumbHeight]);
    pair(L"枚数:", m_numbers[kThumbCount], nullptr);
    pair(L"間隔:", m_numbers[kThumbInterval], nullptr);
    pair(L"フィルタ:", m_numbers[kThumbMinWidth], m_numbers[kThumbMinHeight]);
    column->Add(numbers, 0, wxBOTTOM, kGap);
    auto* rebuild = new wxCheckBox(this, page.thumbRebuild, L"サムネイルを作り直す");
    m_boxes.push_back({rebuild, &SheetValues::thumbRebuild});
    column->Add(rebuild);
    SetPageSizer(this, column);
  }
  void ShowValues() override {
    const SheetValues& v = m_model.Values();
    ShowBoxes(m_boxes, v);
    for (const TextBinding& t : m_texts) t.edit->ChangeValue(v.*t.field);
    // The numbers are set from their stored text.
    for (int i = 0; i < kThumbNumberCount; ++i) m_numbers[i]->SetValue(v.thumbNumbers[static_cast<size_t>(i)]);
  }
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    ReadBoxes(m_boxes, v);
    for (const TextBinding& t : m_texts) v.*t.field = t.edit->GetValue().ToStdWstring();
    // GetTextValue returns the text as typed rather than a clamped number, so the model's check
    // can refuse text such as "abc" or an out-of-bounds number with its message.
    for (int i = 0; i < kThumbNumberCount; ++i)
      v.thumbNumbers[static_cast<size_t>(i)] = m_numbers[i]->GetTextValue().ToStdWstring();
  }
  // A veto field of kVetoThumbNumber plus an index names a number; for example 102 gives the count
  // control, and anything outside the six gives null.
  wxWindow* FieldWindow(int field) override {
    const int i = field - kVetoThumbNumber;
    return i >= 0 && i < kThumbNumberCount ? m_numbers[i] : nullptr;
  }

 private:
  std::vector<BoxBinding> m_boxes;
  std::vector<TextBinding> m_texts;
  wxSpinCtrl* m_numbers[kThumbNumberCount];
};

class PostPage : public SheetPagePanel {
 public:
  PostPage(wxWindow* book, MakeCatalogSheetModel& model) : SheetPagePanel(book, model) {
    const SheetPageIds& page = PageIdsFor(model.Kind());
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Both labels come from the model.
    auto* eject = new wxCheckBox(this, page.autoEject, model.EjectLabel());
    auto* save = new wxCheckBox(this, page.autoSave, model.SaveLabel());
    column->Add(eject, 0, wxBOTTOM, kGap);
    column->Add(save);
    // The eject box is bound to autoEject and the save box to autoSave.
    m_boxes = {{eject, &SheetValues::autoEject}, {save, &SheetValues::autoSave}};
    SetPageSizer(this, column);
  }
  void ShowValues() override { ShowBoxes(m_boxes, m_model.Values()); }
  void ReadValues() override { ReadBoxes(m_boxes, m_model.Values()); }

 private:
  std::vector<BoxBinding> m_boxes;
};

}  // namespace

// The panel is a child of the page book and keeps a reference to the model, which must outlive it.
SheetPagePanel::SheetPagePanel(wxWindow* book, MakeCatalogSheetModel& model) : wxPanel(book), m_model(model) {}

// By default a page has no control to focus for a veto.
wxWindow* SheetPagePanel::FieldWindow(int) { return nullptr; }

// kPageFirst gives the wizard's First page or the preset editor's Base page, depending on the
// model's kind.
SheetPagePanel* MakeSheetPage(wxWindow* book, MakeCatalogSheetModel& model, int page) {
  switch (page) {
    case kPageFirst:
      if (model.Kind() == SheetKind::kWizard) return new FirstPage(book, model);
      return new BasePage(book, model);
    case kPageTarget: return new TargetPage(book, model);
    case kPageFilter: return new FilterPage(book, model);
    case kPageOption: return new OptionPage(book, model);
    case kPageThumb: return new ThumbPage(book, model);
    // Every page number not matched above, kPagePost and out-of-range numbers alike, gets the Post
    // page.
    default: return new PostPage(book, model);
  }
}

}  // namespace hdx
