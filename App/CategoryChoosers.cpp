/*
 * Installs two category-chooser callbacks, one for catalog making and one for the search scope,
 * and removes them again. Both open one selection dialog, which allows editing only for catalog
 * making. RunChooser seeds the dialog with the caller's id and writes the choice back only on OK.
 */
#include "App/CategoryChoosers.h"

#include <wx/app.h>
#include <wx/window.h>

#include <cstdint>

#include "Catalog/SelectCategoryDlg.h"
#include "Catalog/Task/ChooseCategory.h"
#include "Search/SearchDlg.h"

namespace hdx {
namespace {

bool RunChooser(wxWindow* parent, HDXDoc& doc, uint32_t* categoryId, bool editable) {
  CSelectCategoryDlg dialog(parent);
  dialog.m_doc = &doc;
  dialog.m_categoryId = static_cast<int>(*categoryId);
  dialog.m_editable = editable ? 1 : 0;
  // On cancel, *categoryId is left unchanged.
  if (dialog.ShowModal() != wxID_OK) return false;
  *categoryId = static_cast<uint32_t>(dialog.m_categoryId);
  return true;
}

}  // namespace

void InstallCategoryChoosers() {
  SetCategoryChooser([](HDXDoc& doc, uint32_t* categoryId) {
    wxWindow* active = wxGetActiveWindow();
    // The parent is the active window's top-level frame, or none when no window is active.
    return RunChooser(active ? wxGetTopLevelParent(active) : nullptr, doc, categoryId, true);
  });
  SetSearchCategoryChooser([](wxWindow* parent, HDXDoc& doc, uint32_t* categoryId) {
    return RunChooser(parent, doc, categoryId, false);
  });
}

void RemoveCategoryChoosers() {
  SetCategoryChooser({});
  SetSearchCategoryChooser({});
}

}  // namespace hdx
