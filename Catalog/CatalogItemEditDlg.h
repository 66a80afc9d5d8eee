// The item dialog ("アイテムの編集"): name, attributes, the three times,
// the five digests and the comment of one item, edited in place. OK stores
// the values after every check passed (ItemEdit.h); Cancel changes nothing.
// Set m_item, then ShowModal(). UI thread only.
#pragma once

#include "ui/DialogBase.h"

class wxCheckBox;
class wxDatePickerCtrl;
class wxTextCtrl;
class wxTimePickerCtrl;

namespace hdx {
class CatalogItem;
struct ItemEditTime;
}  // namespace hdx

class CCatalogItemEditDlg : public DialogBase {
 public:
  enum : int {
    IDD = 234,
    IDC_NAME = 1212,
    IDC_SIZE = 1213,
    IDC_READ_ONLY = 1111,
    IDC_HIDDEN = 1132,
    IDC_ARCHIVE = 1191,
    IDC_SYSTEM = 1192,
    IDC_CREATE_DATE = 1217,
    IDC_CREATE_TIME = 1214,
    IDC_UPDATE_DATE = 1216,
    IDC_UPDATE_TIME = 1218,
    IDC_ACCESS_DATE = 1215,
    IDC_ACCESS_TIME = 1219,
    IDC_CRC32 = 1116,
    IDC_MD5 = 1119,
    IDC_SHA1 = 1117,
    IDC_SHA256 = 1118,
    IDC_SHA512 = 1121,
    IDC_COMMENT = 1120,
  };

  explicit CCatalogItemEditDlg(wxWindow* parent);
  // Fills the controls from m_item, then runs the dialog.
  int ShowModal() override;

  hdx::CatalogItem* m_item = nullptr;

 private:
  struct TimePickers {
    wxDatePickerCtrl* date = nullptr;
    wxTimePickerCtrl* time = nullptr;
  };

  void Fill();
  void OnOk(wxCommandEvent& event);
  static void ShowTime(const TimePickers& pickers, const hdx::ItemEditTime& time);
  static void TakeTime(const TimePickers& pickers, hdx::ItemEditTime* time);

  wxTextCtrl* m_name = nullptr;
  wxTextCtrl* m_size = nullptr;
  wxCheckBox* m_attributes[4] = {};  // read-only, hidden, archive, system
  TimePickers m_create, m_update, m_access;
  wxTextCtrl* m_digests[5] = {};  // CRC32, MD5, SHA1, SHA2-256, SHA2-512
  wxTextCtrl* m_comment = nullptr;
};
