// The five pages of the options sheet. Each fills its controls from its
// part of the sheet's model when it is built; buttons that edit lists
// (fonts, widths, colours) change the model at once; StoreFields copies the
// plain controls into the model when the sheet closes with OK, for pages
// that were shown. UI thread only.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

#include "App/OptionSheetModel.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxListCtrl;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

class COptionPage : public wxPanel {
 public:
  COptionPage(wxWindow* parent, hdx::OptionSheetModel& model) : wxPanel(parent), m_model(model) {}
  // False, after telling the user, when a control holds what the page
  // refuses; the sheet then stays open on this page.
  virtual bool StoreFields() = 0;

 protected:
  hdx::OptionSheetModel& m_model;
};

class COptionGeneralPage : public COptionPage {
 public:
  enum : int {
    IDC_AUTO_DETECT = 1111,
    IDC_CHECK_CONTINUE = 1132,
    IDC_AUTO_LOAD_RECENT = 1155,
    IDC_EMBEDDED_SETTING = 1190,
    IDC_UNICODE = 1261,
    IDC_DETAIL_PROGRESS = 1262,
    IDC_TEMP_PATH = 1310,
    IDC_TEMP_BROWSE = 1309,
    IDC_REGISTER = 1266,
    IDC_UNREGISTER = 1121,
  };
  // Removes the program's desktop registration; true when none is left.
  using Unregister = std::function<bool()>;

  COptionGeneralPage(wxWindow* parent, hdx::OptionSheetModel& model, Unregister unregister);
  bool StoreFields() override;

 private:
  void OnBrowseTemp();
  void OnUnregister();

  Unregister m_unregister;
  wxCheckBox* m_checks[7] = {};
  wxTextCtrl* m_tempPath = nullptr;
};

class COptionViewSettingPage : public COptionPage {
 public:
  enum : int {
    IDC_FONT_LIST = 1284,
    IDC_FONT_LABEL = 1115,
    IDC_FONT_CHOOSE = 1063,
    IDC_FONT_ALL = 1285,
    IDC_LINE_HEIGHT = 1064,
    IDC_LINE_HEIGHT_SPIN = 1294,
    IDC_TREE_SPACE = 1295,
    IDC_TREE_SPACE_SPIN = 1275,
    IDC_WIDTH_LIST = 1160,
    IDC_WIDTH = 1159,
    IDC_WIDTH_APPLY = 1121,
    IDC_WIDTH_RESET = 1161,
    IDC_SAVE_WIDTH = 1132,
    IDC_GRID = 1111,
    IDC_SIMPLE_ICON = 1162,
    IDC_FOLDER_SIZE = 1261,
    IDC_RESULT_GRID = 1258,
    IDC_RESULT_TOOLBAR = 1318,
  };
  static constexpr int kFileListFont = 2;

  COptionViewSettingPage(wxWindow* parent, hdx::OptionSheetModel& model);
  bool StoreFields() override;

 private:
  void ShowFont();
  void ShowWidth();
  void OnChooseFont();
  void OnAllFonts();
  void OnApplyWidth();
  void OnResetWidths();

  wxChoice* m_fontList = nullptr;
  wxStaticText* m_fontLabel = nullptr;
  wxTextCtrl* m_lineHeight = nullptr;
  wxTextCtrl* m_treeSpace = nullptr;
  wxListBox* m_widthList = nullptr;
  wxTextCtrl* m_width = nullptr;
  wxCheckBox* m_checks[6] = {};
};

class COptionColorPage : public COptionPage {
 public:
  enum : int {
    IDC_PAIR_LIST = 1065,
    IDC_TEXT_COLOR = 1066,
    IDC_BACK_COLOR = 1067,
    IDC_PREVIEW = 1068,
    IDC_THEME_LIST = 1260,
    IDC_THEME_APPLY = 1121,
    IDC_SPLIT_DEFAULT = 1111,
  };

  COptionColorPage(wxWindow* parent, hdx::OptionSheetModel& model);
  bool StoreFields() override;

 private:
  void OnSelectPair();
  void OnChooseColour(bool text);
  void OnApplyTheme();
  void PaintPreview();

  wxListBox* m_pairs = nullptr;
  wxButton* m_textButton = nullptr;
  wxButton* m_backButton = nullptr;
  wxPanel* m_preview = nullptr;
  wxListBox* m_themes = nullptr;
  wxCheckBox* m_splitDefault = nullptr;
};

class COptionDrivePage : public COptionPage {
 public:
  enum : int { IDC_ALL_DRIVES = 1135, IDC_DRIVE_LIST = 1134 };

  COptionDrivePage(wxWindow* parent, hdx::OptionSheetModel& model);
  bool StoreFields() override;

  wxListCtrl* DriveList() const { return m_list; }
  // The mount point of each row.
  const std::vector<std::wstring>& Rows() const { return m_rows; }

 private:
  void EnableDriveList(bool on);

  wxCheckBox* m_all = nullptr;
  wxListCtrl* m_list = nullptr;
  std::vector<std::wstring> m_rows;
};

class COptionSusiePage : public COptionPage {
 public:
  enum : int { IDC_FOLDER = 1245, IDC_CHOOSE = 1121, IDC_PLUGINS = 1246 };

  COptionSusiePage(wxWindow* parent, hdx::OptionSheetModel& model);
  bool StoreFields() override;

 private:
  void ListPlugins();

  wxTextCtrl* m_folder = nullptr;
  wxListBox* m_plugins = nullptr;
};
