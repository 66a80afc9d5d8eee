// The main window's command ids. wx takes ids below 32767 only, so each of
// the menu's own commands and bars is its settings-file number less
// kIdOffset (kMfcId gives the number back); the standard commands are wx's
// standard ids, except those whose GTK stock item would bring a key of its
// own into the menu (Save As, Exit, Help).
#pragma once

#include <wx/defs.h>

namespace hdx {

inline constexpr int kIdOffset = 28000;
constexpr int kMfcId(int id) { return id + kIdOffset; }

enum FrameCommand : int {
  ID_FILE_NEW = wxID_NEW,
  ID_FILE_OPEN = wxID_OPEN,
  ID_FILE_SAVE = wxID_SAVE,
  ID_FILE_SAVE_AS = 57604 - kIdOffset,
  ID_FILE_MRU_FILE1 = wxID_FILE1,
  ID_APP_EXIT = 57665 - kIdOffset,
  ID_APP_ABOUT = wxID_ABOUT,
  ID_FILE_PRINT = wxID_PRINT,
  ID_FILE_PRINT_PREVIEW = wxID_PREVIEW,
  ID_HELP_INDEX = 57666 - kIdOffset,

  ID_FILE_PRINT_SETTING = 32802 - kIdOffset,
  ID_FILE_IMPORT_CSV = 32837 - kIdOffset,
  ID_FILE_IMPORT_CSV_CUSTOM = 32840 - kIdOffset,
  ID_FILE_IMPORT_HTML = 32838 - kIdOffset,
  ID_FILE_IMPORT_OTHER = 32842 - kIdOffset,
  ID_FILE_EXPORT_CSV = 32830 - kIdOffset,
  ID_FILE_EXPORT_HTML = 32831 - kIdOffset,
  ID_EDIT_MAKE_CATALOG = 32773 - kIdOffset,
  ID_MAKE_CATALOG_DETECTED = 32774 - kIdOffset,
  ID_EDIT_SET_PASSWORD = 32861 - kIdOffset,
  ID_EDIT_UP_FOLDER = 32789 - kIdOffset,
  ID_EDIT_SEARCH = 32791 - kIdOffset,
  ID_EDIT_QUICK_SEARCH = 32821 - kIdOffset,
  ID_EDIT_FIND_NEXT = 32822 - kIdOffset,
  ID_EDIT_QUERY_SEARCH = 32881 - kIdOffset,
  ID_EDIT_COMPARE_FILES = 32876 - kIdOffset,
  ID_VIEW_TOOLBAR = 59392 - kIdOffset,
  ID_VIEW_STATUS_BAR = 59393 - kIdOffset,
  ID_VIEW_SEARCH_BAR = 32854 - kIdOffset,
  ID_VIEW_THUMB_SCALE_BAR = 32873 - kIdOffset,
  ID_VIEW_SEARCH_RESULT_PANEL = 32856 - kIdOffset,
  ID_VIEW_LOG_PANEL = 32863 - kIdOffset,
  ID_VIEW_PROPERTY_PANEL = 32871 - kIdOffset,
  ID_VIEW_FIX_TOOLBAR = 32858 - kIdOffset,
  ID_VIEW_LIST_DETAIL = 32868 - kIdOffset,
  ID_VIEW_LIST_THUMBNAIL = 32869 - kIdOffset,
  ID_VIEW_CATALOGSHEET = 32852 - kIdOffset,
  ID_TOOL_DEVICE_INFO = 32879 - kIdOffset,
  ID_TOOL_PRESET_MANAGER = 32844 - kIdOffset,
  ID_TOOL_OPTIONS = 32806 - kIdOffset,
  ID_HELP_HOMEPAGE = 32846 - kIdOffset,
  ID_HELP_SUPPORT = 32895 - kIdOffset,
  ID_SEARCH_OPTIONS = 32859 - kIdOffset,
  ID_NEXT_PANE = 4680,  // 57680 elsewhere
  ID_PREV_PANE = 4681,  // 57681 elsewhere
};

// Bar and panel ids.
enum FrameWindowId : int {
  kMainToolBarId = 59392 - kIdOffset,
  kStatusBarId = 59393 - kIdOffset,
  kSearchBarId = 59402 - kIdOffset,
  kSearchResultPanelId = 59403 - kIdOffset,
  kLogPanelId = 59404 - kIdOffset,
  kPropertyPanelId = 59405 - kIdOffset,
  kThumbScaleBarId = 59406 - kIdOffset,
};

}  // namespace hdx
