// The six-page sheets over a make-catalog preset: CMakeCatalogSheet, the
// wizard of one catalog making or re-scan, and CMakePresetSheet, the editor
// of a saved preset. The sheet records which pages were shown; leaving a
// page, or OK, first checks it, and a refusal is shown through the Prompter
// with the sheet staying on that page. OK stores the shown pages in page
// order (MakeCatalogSheetModel). UI thread only.
#pragma once

#include <wx/propdlg.h>

#include <array>
#include <memory>

#include "Catalog/Task/MakeCatalogSheetModel.h"
#include "Main/MakeCatalogPreset.h"

class wxBookCtrlEvent;

namespace hdx {

class SheetPagePanel;

class MakeCatalogSheetBase : public wxPropertySheetDialog {
 public:
  MakeCatalogSheetBase(wxWindow* parent, const wxString& title);
  ~MakeCatalogSheetBase() override;

  MakeCatalogSheetModel& Model() { return *m_model; }
  SheetPagePanel* Page(int page) const { return m_pages[static_cast<size_t>(page)]; }
  bool WasShown(int page) const { return m_shown[static_cast<size_t>(page)]; }

 protected:
  // Makes the pages over `model`; called once by the derived constructor.
  void BuildPages(std::unique_ptr<MakeCatalogSheetModel> model);

 private:
  void OnPageChanging(wxBookCtrlEvent& event);
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnOK(wxCommandEvent& event);
  void ShowVeto(const SheetVeto& veto);

  std::unique_ptr<MakeCatalogSheetModel> m_model;
  std::array<SheetPagePanel*, kPageCount> m_pages{};
  std::array<bool, kPageCount> m_shown{};
  // A page change was refused and the book is not yet told it stays.
  bool m_refused = false;
};

class CMakeCatalogSheet : public MakeCatalogSheetBase {
 public:
  // Titled "カタログの更新" when `setup` has a target catalog, else
  // "カタログの作成". Edits setup.preset on OK; `setup` outlives the sheet.
  CMakeCatalogSheet(wxWindow* parent, MakeCatalogSetup& setup);
};

class CMakePresetSheet : public MakeCatalogSheetBase {
 public:
  // Edits a copy of `preset`; after OK, Preset() holds the result.
  // Categories come from `doc` (may be null), which outlives the sheet.
  CMakePresetSheet(wxWindow* parent, const wxString& title, const MakeCatalogPreset& preset, HDXDoc* doc);

  const MakeCatalogPreset& Preset() const { return m_preset; }

 private:
  MakeCatalogPreset m_preset;
};

}  // namespace hdx
