// The catalog property dialog ("カタログプロパティ"): name, category,
// comment, tags and disk type of one catalog, edited in place on OK; the
// volume values are shown only. The caller announces the change
// (AnnounceCatalogModified). Set m_doc and m_catalog, then ShowModal().
// UI thread only.
#pragma once

#include <cstdint>

#include "Catalog/Catalog.h"
#include "ui/DialogBase.h"

class HDXDoc;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CCatalogPropertyDlg : public DialogBase {
 public:
  enum : int {
    IDD = 137,
    IDC_NAME = 1039,
    IDC_TIME = 1047,
    IDC_HAS_CATEGORY = 1040,
    IDC_CATEGORY = 1041,
    IDC_CHOOSE_CATEGORY = 1042,
    IDC_COMMENT = 1048,
    IDC_TAGS = 1049,
    IDC_TAG_MENU = 1249,
    IDC_VOLUME_LABEL = 1043,
    IDC_SERIAL = 1044,
    IDC_CAPACITY = 1045,
    IDC_FREE_SPACE = 1046,
    IDC_ROOT = 1009,
    IDC_DISK_TYPE = 1250,
  };

  explicit CCatalogPropertyDlg(wxWindow* parent);
  // Fills the controls from the members, then runs the dialog.
  int ShowModal() override;

  HDXDoc* m_doc = nullptr;
  hdx::CatalogPtr m_catalog;

 private:
  void Fill();
  void ShowCategory();
  void OnChooseCategory(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);

  uint32_t m_categoryId = 0;
  wxTextCtrl* m_name = nullptr;
  wxTextCtrl* m_time = nullptr;
  wxCheckBox* m_hasCategory = nullptr;
  wxTextCtrl* m_category = nullptr;
  wxWindow* m_chooseCategory = nullptr;
  wxTextCtrl* m_comment = nullptr;
  wxTextCtrl* m_tags = nullptr;
  wxTextCtrl* m_volumeLabel = nullptr;
  wxTextCtrl* m_serial = nullptr;
  wxTextCtrl* m_capacity = nullptr;
  wxTextCtrl* m_freeSpace = nullptr;
  wxTextCtrl* m_root = nullptr;
  wxChoice* m_diskType = nullptr;
};

// Runs the dialog on `catalog` and, after OK, marks the document modified
// and announces the change; false when it was cancelled.
bool EditCatalogProperties(wxWindow* parent, HDXDoc& doc, const hdx::CatalogPtr& catalog);

