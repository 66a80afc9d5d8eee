// The bulk rename ("名前の変更"): a search text and a replacement template
// (RenameRule) applied to the catalogs the catalog sheet hands over, with
// the new names previewed. OK stays off while the expression does not
// compile or the matcher gives up on a name; names change only on OK.
// AddCatalog() each catalog in order, then ShowModal(). UI thread only.
#pragma once

#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "ui/DialogBase.h"

class CCustomListCtrl;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

namespace hdx {
class RenameRule;
}

class CCatalogsheetRenameDlg : public DialogBase {
 public:
  enum : int {
    IDD = 330,
    IDC_LIST = 1130,
    IDC_REGEX = 1261,
    IDC_MATCH_CASE = 1111,
    IDC_EXTENDED = 1132,
    IDC_SEARCH = 1315,
    IDC_REPLACEMENT = 1314,
    IDC_STATUS = 1316,
  };
  static constexpr wchar_t kInvalidPattern[] = L"無効な正規表現パターンです";
  static constexpr wchar_t kMatcherGaveUp[] = L"照合が複雑すぎるため中断しました。パターンを変えてください";

  explicit CCatalogsheetRenameDlg(wxWindow* parent);
  void AddCatalog(hdx::CatalogPtr catalog) { m_catalogs.push_back(std::move(catalog)); }
  int ShowModal() override;

  CCustomListCtrl* List() const { return m_list; }
  std::wstring StatusText() const;

 private:
  hdx::RenameRule BuildRule() const;
  // The new names for every catalog; false (with the status text set) when
  // the expression does not compile or the matcher gave up.
  bool NewNames(std::vector<std::wstring>* names);
  void Preview();
  void FitColumns();
  void OnOk(wxCommandEvent& event);

  std::vector<hdx::CatalogPtr> m_catalogs;
  CCustomListCtrl* m_list = nullptr;
  wxTextCtrl* m_search = nullptr;
  wxTextCtrl* m_replacement = nullptr;
  wxCheckBox* m_regex = nullptr;
  wxCheckBox* m_matchCase = nullptr;
  wxCheckBox* m_extended = nullptr;
  wxStaticText* m_status = nullptr;
};
