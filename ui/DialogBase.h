// The base of the program's dialogs: the outer padding, the content sizer,
// the row of buttons, and for resizable dialogs the anchoring rule of
// fqx::FqxMfcDialogLayout (controls keep their first places and only move
// or stretch as the dialog grows beyond its first size).
#pragma once

#include <wx/dialog.h>

#include <utility>
#include <vector>

#include "ui/FqxMfcDialogLayout.h"

class wxBoxSizer;
class wxSizer;

class DialogBase : public wxDialog {
 public:
  DialogBase(wxWindow* parent, const wxString& title, bool resizable);

 protected:
  // Controls are added here, with the dialog as their parent.
  wxBoxSizer* Content() const { return m_content; }
  // A right-aligned row of buttons, the first of them the default; ids
  // wxID_OK and wxID_CANCEL end the dialog as usual.
  wxSizer* MakeButtonRow(const std::vector<std::pair<int, wxString>>& buttons);
  // Lays the dialog out by its sizers, at least `dialogUnits` big. A
  // resizable dialog then hands its controls to m_layout (fill its entries
  // first) and drops the sizers, so its controls move only by that rule.
  void FinishLayout(const wxSize& dialogUnits);
  // GTK leaves a shown dialog with no focused control once it disabled the
  // one that had the keyboard, and Escape then reaches nothing: the control
  // `id` takes the keyboard then. For dialogs that disable controls while
  // they are shown.
  void KeepKeyboard(int id);

  fqx::FqxMfcDialogLayout m_layout;

 private:
  wxBoxSizer* m_content;
  bool m_resizable;
};
