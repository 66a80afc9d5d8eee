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

const int kThumbNumberIds[kThumbNumberCount] = {IDC_THUMB_WIDTH,    IDC_THUMB_HEIGHT,    IDC_THUMB_COUNT,
                                                IDC_THUMB_INTERVAL, IDC_THUMB_MIN_WIDTH, IDC_THUMB_MIN_HEIGHT};

namespace {

constexpr int kGap = 6;
constexpr int kCommentLimit = 1023;

wxStaticText* Label(wxWindow* parent, const wchar_t* text) { return new wxStaticText(parent, wxID_ANY, text); }

// A label, then `control` stretched to the right of it.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const wchar_t* label, wxWindow* control, wxWindow* extra = nullptr) {
  grid->Add(Label(parent, label), 0, wxALIGN_CENTER_VERTICAL);
  if (!extra) {
    grid->Add(control, 1, wxEXPAND);
    return;
  }
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(control, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(extra, 0, wxLEFT, kGap);
  grid->Add(row, 1, wxEXPAND);
}

wxFlexGridSizer* NewGrid() {
  auto* grid = new wxFlexGridSizer(2, kGap, kGap);
  grid->AddGrowableCol(1);
  return grid;
}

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
    ShowCategories();
    m_category->Enable(v.categoryEnabled);
    m_categoryEdit->Enable(v.categoryEnabled);
    m_comment->ChangeValue(v.comment);
    m_tag->ChangeValue(v.tag);
    const bool known = v.diskType >= DISK_TYPE_HDD && v.diskType <= DISK_TYPE_REMOVABLE;
    m_diskType->SetSelection(known ? v.diskType : wxNOT_FOUND);
  }
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    v.catalogName = m_name->GetValue().ToStdWstring();
    v.categoryIndex = m_category->GetSelection();
    v.comment = m_comment->GetValue().ToStdWstring();
    v.tag = m_tag->GetValue().ToStdWstring();
    // An unknown type shows no entry and stays as it was.
    if (m_diskType->GetSelection() != wxNOT_FOUND) v.diskType = m_diskType->GetSelection();
  }
  wxWindow* FieldWindow(int field) override { return field == kVetoName ? m_name : nullptr; }

 private:
  void ShowCategories() {
    const SheetValues& v = m_model.Values();
    m_category->Clear();
    for (const CategoryChoice& c : v.categories) m_category->Append(c.text);
    m_category->SetSelection(v.categoryIndex);
  }
  void OnCategory(wxCommandEvent&) {
    ReadValues();
    if (m_model.ChooseCategory()) ShowCategories();
  }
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
    grid->AddSpacer(0);
    auto* help = new wxTextCtrl(this, IDC_PRESET_HELP, wxEmptyString, wxDefaultPosition, wxSize(-1, 70),
                                wxTE_MULTILINE | wxTE_READONLY);
    help->AppendText(kPresetMacroHelp);
    help->SetBackgroundColour(GetBackgroundColour());
    grid->Add(help, 1, wxEXPAND);
    m_categoryCheck = new wxCheckBox(this, IDC_PRESET_CATEGORY_CHECK, L"カテゴリを指定する");
    m_category = new wxTextCtrl(this, IDC_PRESET_CATEGORY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_READONLY);
    m_category->SetBackgroundColour(GetBackgroundColour());
    m_browse = new wxButton(this, IDC_PRESET_CATEGORY_BROWSE, L"参照...");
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
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    v.catalogName = m_name->GetValue().ToStdWstring();
    v.categoryChecked = m_categoryCheck->GetValue();
    v.comment = m_comment->GetValue().ToStdWstring();
    v.tag = m_tag->GetValue().ToStdWstring();
  }
  wxWindow* FieldWindow(int field) override { return field == kVetoName ? m_name : nullptr; }

 private:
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
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int ids[3] = {IDC_FILTER_ALL, IDC_FILTER_FOLDERS, IDC_FILTER_NONE};
    const wchar_t* texts[3] = {L"すべてのフォルダとファイル", L"フォルダのみ", L"なし"};
    for (int i = 0; i < 3; ++i) {
      m_radios[i] = new wxRadioButton(this, ids[i], texts[i], wxDefaultPosition, wxDefaultSize, i ? 0 : wxRB_GROUP);
      column->Add(m_radios[i], 0, wxBOTTOM, kGap);
    }
    // A preset may have none of the three: a hidden fourth button of the
    // group is checked then, as GTK cannot clear a whole group.
    m_noRadio = new wxRadioButton(this, wxID_ANY, wxEmptyString);
    m_noRadio->Hide();
    auto* browse = new wxCheckBox(this, IDC_BROWSE_ARCHIVE, L"書庫ファイル内のファイルやフォルダもカタログに入れる");
    column->Add(browse, 0, wxTOP | wxBOTTOM, kGap);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"書庫");
    wxWindow* box = group->GetStaticBox();
    auto add = [&](int id, const wchar_t* text, bool SheetValues::*field) {
      auto* check = new wxCheckBox(box, id, text);
      group->Add(check, 0, wxALL, 3);
      m_boxes.push_back({check, field});
    };
    m_boxes.push_back({browse, &SheetValues::browseArchive});
    add(IDC_ARCHIVE_HASH, L"ハッシュ", &SheetValues::archiveHash);
    add(IDC_ARCHIVE_THUMB, L"サムネイル", &SheetValues::archiveThumb);
    add(IDC_ARCHIVE_CODEC, L"動画コーデック", &SheetValues::archiveVideoCodec);
    add(IDC_ARCHIVE_MP3, L"ID3タグ", &SheetValues::archiveMp3Tag);
    add(IDC_ARCHIVE_IGNORE_ENCRYPT, L"パスワード付きは無視", &SheetValues::archiveIgnoreEncrypt);
    add(IDC_ARCHIVE_EXIF, L"EXIF", &SheetValues::archiveExif);
    column->Add(group, 0, wxEXPAND);
    SetPageSizer(this, column);
  }
  void ShowValues() override {
    CheckRadio(m_model.Values().filterRadio);
    ShowBoxes(m_boxes, m_model.Values());
  }
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    v.filterRadio = -1;
    for (int i = 0; i < 3; ++i)
      if (m_radios[i]->GetValue()) v.filterRadio = i;
    ReadBoxes(m_boxes, v);
  }

 private:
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
  std::vector<std::wstring> Items() const {
    std::vector<std::wstring> items;
    for (unsigned i = 0; i < m_list->GetCount(); ++i) items.push_back(m_list->GetString(i).ToStdWstring());
    return items;
  }
  void Add() {
    std::vector<std::wstring> items = Items();
    if (!AddPattern(items, m_edit->GetValue().ToStdWstring())) return;
    m_list->Append(items.back());
    m_edit->Clear();
    m_edit->SetFocus();
  }
  void Delete() {
    std::vector<std::wstring> items = Items();
    int selection = m_list->GetSelection();
    if (!DeletePattern(items, &selection)) return;
    m_list->Delete(static_cast<unsigned>(m_list->GetSelection()));
    if (selection >= 0) m_list->SetSelection(selection);
  }
  void Update() {
    std::vector<std::wstring> items = Items();
    const int selection = m_list->GetSelection();
    if (!UpdatePattern(items, selection, m_edit->GetValue().ToStdWstring())) return;
    m_list->SetString(static_cast<unsigned>(selection), items[static_cast<size_t>(selection)]);
    m_list->SetSelection(selection);
  }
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
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int input[5] = {IDC_INPUT_EDIT, IDC_INPUT_LIST, IDC_INPUT_ADD, IDC_INPUT_DELETE, IDC_INPUT_UPDATE};
    const int exclude[5] = {IDC_EXCLUDE_EDIT, IDC_EXCLUDE_LIST, IDC_EXCLUDE_ADD, IDC_EXCLUDE_DELETE,
                            IDC_EXCLUDE_UPDATE};
    m_halves[0] = std::make_unique<PatternHalf>(this, column, L"入力:", input, &SheetValues::inputFilter);
    m_halves[1] = std::make_unique<PatternHalf>(this, column, L"除外:", exclude, &SheetValues::excludeFilter);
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
  int id;
  const wchar_t* text;
  bool SheetValues::*field;
  int extsId;
  std::wstring SheetValues::*exts;
};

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
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* hash = new wxStaticBoxSizer(wxHORIZONTAL, this, L"Hash");
    auto addHash = [&](int id, const wchar_t* text, bool SheetValues::*field) {
      auto* check = new wxCheckBox(hash->GetStaticBox(), id, text);
      hash->Add(check, 0, wxALL, 3);
      m_boxes.push_back({check, field});
    };
    addHash(IDC_HASH_MD5, L"MD5", &SheetValues::md5);
    addHash(IDC_HASH_CRC32, L"CRC32", &SheetValues::crc32);
    addHash(IDC_HASH_SHA1, L"SHA1", &SheetValues::sha1);
    addHash(IDC_HASH_SHA256, L"SHA2-256", &SheetValues::sha256);
    addHash(IDC_HASH_SHA512, L"SHA2-512", &SheetValues::sha512);
    column->Add(hash, 0, wxEXPAND | wxBOTTOM, kGap);
    auto* grid = NewGrid();
    auto addWithExts = [&](int id, const wchar_t* text, bool SheetValues::*field, int extsId,
                           std::wstring SheetValues::*exts) {
      AddCheckWithExts(this, grid, {id, text, field, extsId, exts}, m_boxes, m_texts);
    };
    addWithExts(IDC_VIDEO_CODEC, L"動画のコーデック情報(*)", &SheetValues::videoCodec, IDC_VIDEO_CODEC_EXTS,
                &SheetValues::videoCodecExts);
    addWithExts(IDC_MP3_TAG, L"MP3のID3タグ情報(*)", &SheetValues::mp3Tag, IDC_MP3_TAG_EXTS,
                &SheetValues::mp3TagExts);
    column->Add(grid, 0, wxEXPAND | wxBOTTOM, kGap);
    auto add = [&](int id, const wchar_t* text, bool SheetValues::*field) {
      auto* check = new wxCheckBox(this, id, text);
      column->Add(check, 0, wxBOTTOM, kGap);
      m_boxes.push_back({check, field});
    };
    add(IDC_ORDER_INDEX, L"エクスプローラ上の並び順を保存", &SheetValues::orderIndex);
    add(IDC_DVD_INFO, L"DVD情報", &SheetValues::dvdInfo);
    add(IDC_OPTION_EXIF, L"EXIF情報", &SheetValues::exif);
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
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid();
    auto addWithExts = [&](int id, const wchar_t* text, bool SheetValues::*field, int extsId,
                           std::wstring SheetValues::*exts) {
      AddCheckWithExts(this, grid, {id, text, field, extsId, exts}, m_boxes, m_texts);
    };
    addWithExts(IDC_THUMB_IMAGE, L"画像", &SheetValues::thumbImage, IDC_THUMB_IMAGE_EXTS,
                &SheetValues::thumbImageExts);
    addWithExts(IDC_THUMB_VIDEO, L"動画", &SheetValues::thumbVideo, IDC_THUMB_VIDEO_EXTS,
                &SheetValues::thumbVideoExts);
    column->Add(grid, 0, wxEXPAND);
    column->Add(Label(this, L"複数ある場合は間に空白を入れてください。例） bmp jpg png"), 0, wxTOP | wxBOTTOM, kGap);
    for (int i = 0; i < kThumbNumberCount; ++i) {
      const NumberBounds& range = kThumbSpinRanges[static_cast<size_t>(i)];
      m_numbers[i] = new wxSpinCtrl(this, kThumbNumberIds[i], wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, range.low, range.high, range.low);
    }
    auto* numbers = new wxFlexGridSizer(4, kGap, kGap);
    auto pair = [&](const wchar_t* label, wxWindow* a, wxWindow* b) {
      numbers->Add(Label(this, label), 0, wxALIGN_CENTER_VERTICAL);
      numbers->Add(a);
      numbers->Add(b ? b : new wxStaticText(this, wxID_ANY, wxEmptyString));
      numbers->AddSpacer(0);
    };
    pair(L"サイズ:", m_numbers[kThumbWidth], m_numbers[kThumbHeight]);
    pair(L"枚数:", m_numbers[kThumbCount], nullptr);
    pair(L"間隔:", m_numbers[kThumbInterval], nullptr);
    pair(L"フィルタ:", m_numbers[kThumbMinWidth], m_numbers[kThumbMinHeight]);
    column->Add(numbers, 0, wxBOTTOM, kGap);
    auto* rebuild = new wxCheckBox(this, IDC_THUMB_REBUILD, L"サムネイルを作り直す");
    m_boxes.push_back({rebuild, &SheetValues::thumbRebuild});
    column->Add(rebuild);
    SetPageSizer(this, column);
  }
  void ShowValues() override {
    const SheetValues& v = m_model.Values();
    ShowBoxes(m_boxes, v);
    for (const TextBinding& t : m_texts) t.edit->ChangeValue(v.*t.field);
    for (int i = 0; i < kThumbNumberCount; ++i) m_numbers[i]->SetValue(v.thumbNumbers[static_cast<size_t>(i)]);
  }
  void ReadValues() override {
    SheetValues& v = m_model.Values();
    ReadBoxes(m_boxes, v);
    for (const TextBinding& t : m_texts) v.*t.field = t.edit->GetValue().ToStdWstring();
    for (int i = 0; i < kThumbNumberCount; ++i)
      v.thumbNumbers[static_cast<size_t>(i)] = m_numbers[i]->GetTextValue().ToStdWstring();
  }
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
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* eject = new wxCheckBox(this, IDC_AUTO_EJECT, model.EjectLabel());
    auto* save = new wxCheckBox(this, IDC_AUTO_SAVE, model.SaveLabel());
    column->Add(eject, 0, wxBOTTOM, kGap);
    column->Add(save);
    m_boxes = {{eject, &SheetValues::autoEject}, {save, &SheetValues::autoSave}};
    SetPageSizer(this, column);
  }
  void ShowValues() override { ShowBoxes(m_boxes, m_model.Values()); }
  void ReadValues() override { ReadBoxes(m_boxes, m_model.Values()); }

 private:
  std::vector<BoxBinding> m_boxes;
};

}  // namespace

SheetPagePanel::SheetPagePanel(wxWindow* book, MakeCatalogSheetModel& model) : wxPanel(book), m_model(model) {}

wxWindow* SheetPagePanel::FieldWindow(int) { return nullptr; }

SheetPagePanel* MakeSheetPage(wxWindow* book, MakeCatalogSheetModel& model, int page) {
  switch (page) {
    case kPageFirst:
      if (model.Kind() == SheetKind::kWizard) return new FirstPage(book, model);
      return new BasePage(book, model);
    case kPageTarget: return new TargetPage(book, model);
    case kPageFilter: return new FilterPage(book, model);
    case kPageOption: return new OptionPage(book, model);
    case kPageThumb: return new ThumbPage(book, model);
    default: return new PostPage(book, model);
  }
}

}  // namespace hdx
