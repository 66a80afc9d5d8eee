// The custom CSV import dialog: chooses a file, previews its first ten
// lines as a table, takes the column of each role and the reading options,
// and runs the import under the progress dialog. Ends with wxID_OK when
// catalogs were added, else wxID_CANCEL; refused choices keep it open.
#pragma once

#include <string>
#include <vector>

#include "SaveLoad/ImportCsvCustom.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "ui/DialogBase.h"

class HDXDoc;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxTextCtrl;

class CImportCsvCustomDlg : public DialogBase {
 public:
  enum : int {
    IDC_FILE = 1115,
    IDC_BROWSE = 1121,
    IDC_FOLDER_COLUMN = 1124,  // the six role lists, in role order
    IDC_NAME_COLUMN = 1125,
    IDC_SIZE_COLUMN = 1126,
    IDC_TIME_COLUMN = 1127,
    IDC_CATALOG_COLUMN = 1128,
    IDC_CATEGORY_COLUMN = 1129,
    IDC_PREVIEW = 1130,
    IDC_SEPARATOR = 1131,
    IDC_REMOVE_QUOTES = 1111,
    IDC_SKIP_FIRST = 1132,
  };

  // `bridge` and `document` must outlive the dialog.
  CImportCsvCustomDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& document);

  const std::wstring& Path() const { return m_path; }
  const std::vector<std::wstring>& PreviewLines() const { return m_previewLines; }

 private:
  void OnBrowse();
  void RebuildPreview();
  void OnOk();
  wchar_t Separator() const;

  fqx::MessageBridge& m_bridge;
  HDXDoc* m_document;
  std::wstring m_path;
  std::vector<std::wstring> m_previewLines;

  wxTextCtrl* m_file = nullptr;
  wxChoice* m_roles[hdx::kCsvRoleCount] = {};
  wxChoice* m_separator = nullptr;
  wxCheckBox* m_removeQuotes = nullptr;
  wxCheckBox* m_skipFirst = nullptr;
  wxListCtrl* m_preview = nullptr;
};
