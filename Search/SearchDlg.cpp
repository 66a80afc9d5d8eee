/*
 * Builds the keyword search form with its scope and tag rows, opens it on the last search's
 * settings, and binds the buttons. Its search button checks the entries, copies the last settings
 * with the form's values read in, resolves the chosen category through the document's root,
 * prepares a finder, and runs the search. The category chooser is a replaceable global, so hosts
 * and tests can install their own.
 */
#include "Search/SearchDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Catalog/HDXDoc.h"
#include "Catalog/TagMenu.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "Search/SearchRequest.h"
#include "Search/SearchingDlg.h"

namespace {

SearchCategoryChooser& InstalledChooser() {
  // A function-local static is created on first use; SetSearchCategoryChooser replaces its
  // contents.
  static SearchCategoryChooser chooser;
  return chooser;
}

void Warn(const wchar_t* text) {
  hdx::GetPrompter().Message(text, L"Warning", hdx::MessageButtons::Ok, hdx::MessageIcon::Warning);
}

}  // namespace

SearchCategoryChooser SetSearchCategoryChooser(SearchCategoryChooser chooser) {
  // The previous chooser is returned, so a caller can put it back later.
  SearchCategoryChooser previous = std::move(InstalledChooser());
  InstalledChooser() = std::move(chooser);
  return previous;
}

CSearchDlg::CSearchDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc)
    : CSearchFormDlg(parent, L"検索"), m_bridge(bridge), m_doc(doc) {
  AddTextControls();
  wxBoxSizer* content = Content();
  m_all = new wxRadioButton(this, IDC_ALL_CATALOGS, L"すべてのカタログ", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_inCategory = new wxRadioButton(this, IDC_IN_CATEGORY, L"特定のカテゴリ内");
  content->Add(m_all, 0, wxBOTTOM, 4);
  auto* category = new wxBoxSizer(wxHORIZONTAL);
  m_categoryPath = new wxTextCtrl(this, IDC_CATEGORY_PATH, L"", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  category->Add(m_inCategory, 0, wxALIGN_CENTER_VERTICAL);
  category->Add(m_categoryPath, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  category->Add(new wxButton(this, IDC_CHOOSE_CATEGORY, L"選択..."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  content->Add(category, 0, wxEXPAND | wxBOTTOM, 6);
  auto* tag = new wxBoxSizer(wxHORIZONTAL);
  m_tag = new wxTextCtrl(this, IDC_TAG, L"");
  tag->Add(new wxStaticText(this, wxID_ANY, L"Tag:"), 0, wxALIGN_CENTER_VERTICAL);
  tag->Add(m_tag, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  tag->Add(new wxButton(this, IDC_PICK_TAG, L"Tag"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  content->Add(tag, 0, wxEXPAND | wxBOTTOM, 6);
  AddTargetControls();
  AddButtons();
  FinishLayout(wxSize(230, 250));

  const SearchSettings& last = GetSys().lastSearch;
  // The second argument is 1 when the last search had kTargetCatalogs set, else 0.
  ShowSettings(last, last.m_options.m_switches[SearchOptions::kTargetCatalogs] != 0 ? 1 : 0);
  m_tag->ChangeValue(last.m_tag);
  // The dialog always opens on all catalogs with the category controls disabled, even when the
  // last search used a category; m_categoryId starts at 0.
  m_all->SetValue(true);
  SetScope(false);

  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetScope(false); }, IDC_ALL_CATALOGS);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetScope(true); }, IDC_IN_CATEGORY);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseCategory(); }, IDC_CHOOSE_CATEGORY);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { m_tag->ChangeValue(PickTagFromMenu(m_tag->GetValue().ToStdWstring())); },
      IDC_PICK_TAG);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); }, IDC_SEARCH);
}

void CSearchDlg::SetScope(bool category) {
  m_categoryPath->Enable(category);
  FindWindow(IDC_CHOOSE_CATEGORY)->Enable(category);
}

void CSearchDlg::ChooseCategory() {
  const SearchCategoryChooser& chooser = InstalledChooser();
  uint32_t id = m_categoryId;
  // The chooser works on a copy, so a cancel or a missing chooser leaves m_categoryId unchanged.
  if (!chooser || !chooser(this, m_doc, &id)) return;
  m_categoryId = id;
  const hdx::CatalogCategoryPtr category = m_doc.FindCategory(id);
  // An id the document no longer knows shows an empty path.
  m_categoryPath->ChangeValue(category ? category->GetPath() : std::wstring());
}

void CSearchDlg::OnSearch() {
  if (RefuseEmptyText()) return;
  const bool inCategory = m_inCategory->GetValue();
  // Choosing the category radio button alone is not enough; an id of 0 means nothing has been
  // chosen yet.
  if (inCategory && m_categoryId == 0) {
    Warn(L"検索するカテゴリを選択してください");
    FindWindow(IDC_CHOOSE_CATEGORY)->SetFocus();
    return;
  }
  // Starting from a copy of the last search keeps any fields the form does not show.
  SearchSettings settings = GetSys().lastSearch;
  ReadSettings(settings);
  settings.m_categoryId = m_categoryId;
  settings.m_tag = m_tag->GetValue().ToStdWstring();

  SearchRequest request;
  request.m_document = &m_doc;
  if (inCategory) {
    const hdx::CatalogCategoryPtr root = m_doc.GetRootCategory();
    // The category is looked up again at search time; a missing root or id means the data is
    // damaged, so the dialog closes with wxID_CANCEL.
    request.m_category = root ? root->FindById(m_categoryId) : nullptr;
    if (!request.m_category) {
      hdx::GetPrompter().Message(L"カテゴリ情報が壊れています", L"Error", hdx::MessageButtons::Ok,
                                 hdx::MessageIcon::Error);
      EndModal(wxID_CANCEL);
      return;
    }
  }
  if (!CreateFinder(request, settings)) {
    // A text the finder cannot prepare only warns, and the dialog stays open for another try.
    Warn(kInvalidSearchTextMessage);
    return;
  }
  // The dialog stays open when the search did not run to its end.
  if (RunSearch(this, m_bridge, request)) EndModal(wxID_OK);
}
