// The keyword search dialog ("検索"): the form of CSearchFormDlg with the
// scope (all catalogs, or those of one category chosen through the
// installed category chooser) and the tag filter (picked from the document's
// tag menu). "検索" refuses an empty text, a category scope without a
// category, a category the document no longer has and a text the finder
// cannot prepare; otherwise it runs the search (RunSearch) and closes with
// wxID_OK when it ran to its end. UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "Search/SearchFormDlg.h"
#include "libfqx/thread/fqx_message_bridge.h"

class HDXDoc;
class wxTextCtrl;

// Chooses a category of `doc` (no editing), starting at `*categoryId`
// (0: none); true with the choice in `*categoryId`.
using SearchCategoryChooser = std::function<bool(wxWindow* parent, HDXDoc& doc, uint32_t* categoryId)>;
// Installs the chooser "選択..." opens (null: the button does nothing) and
// returns the previous one.
SearchCategoryChooser SetSearchCategoryChooser(SearchCategoryChooser chooser);

class CSearchDlg : public CSearchFormDlg {
 public:
  enum : int {
    IDD = 135,
    IDC_ALL_CATALOGS = 1025,
    IDC_IN_CATEGORY = 1026,
    IDC_CATEGORY_PATH = 1027,
    IDC_CHOOSE_CATEGORY = 1028,
    IDC_TAG = 1312,
    IDC_PICK_TAG = 1311,
  };

  // Opens on the last search (VantrelSys::lastSearch). `bridge` and `doc`
  // must outlive the dialog.
  CSearchDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc);

  uint32_t ChosenCategoryId() const { return m_categoryId; }
  // "検索": the refusals, then the search.
  void OnSearch();

 private:
  void SetScope(bool category);
  void ChooseCategory();

  fqx::MessageBridge& m_bridge;
  HDXDoc& m_doc;
  uint32_t m_categoryId = 0;
  wxRadioButton* m_all = nullptr;
  wxRadioButton* m_inCategory = nullptr;
  wxTextCtrl* m_categoryPath = nullptr;
  wxTextCtrl* m_tag = nullptr;
};
