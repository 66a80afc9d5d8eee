/*
 * Builds a dialog in two steps. Subclasses first add their controls and button rows to the
 * vertical content sizer; FinishLayout then wraps that sizer in a padded outer one, sizes and
 * centres the dialog, and for a resizable dialog hands placement over to m_layout and drops the
 * sizers.
 */
#include "ui/DialogBase.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

namespace {

constexpr int kPadding = 10;

}  // namespace

DialogBase::DialogBase(wxWindow* parent, const wxString& title, bool resizable)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | (resizable ? wxRESIZE_BORDER : 0)),
      m_content(new wxBoxSizer(wxVERTICAL)),
      m_resizable(resizable) {}

wxSizer* DialogBase::MakeButtonRow(const std::vector<std::pair<int, wxString>>& buttons) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer();
  bool first = true;
  for (const auto& [id, label] : buttons) {
    auto* button = new wxButton(this, id, label);
    if (first) button->SetDefault();
    // Each button after the first gets a 6-pixel gap on its left, and the stretch spacer pushes
    // the whole row to the right.
    row->Add(button, 0, first ? 0 : wxLEFT, 6);
    first = false;
  }
  return row;
}

void DialogBase::FinishLayout(const wxSize& dialogUnits) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(m_content, 1, wxEXPAND | wxALL, kPadding);
  SetSizer(outer);
  // Dialog units scale with the dialog's font, so the least size follows the font.
  const wxSize least = ConvertDialogToPixels(dialogUnits);
  outer->SetMinSize(least);
  outer->SetSizeHints(this);
  Layout();
  if (m_resizable) {
    m_layout.CaptureLayout(this);
    // From here on only the anchoring rule places the controls.
    SetSizer(nullptr, true);
    SetMinSize(wxDefaultSize);
  }
  CentreOnParent();
}

void DialogBase::KeepKeyboard(int id) {
  // Does nothing while the dialog is hidden or while GTK still reports a focused widget, so focus
  // is only restored, never taken from another control.
  if (!IsShown() || gtk_window_get_focus(GTK_WINDOW(GetHandle()))) return;
  if (wxWindow* control = FindWindow(id)) control->SetFocus();
}
