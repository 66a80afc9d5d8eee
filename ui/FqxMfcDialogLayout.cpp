/*
 * Captures the placement of chosen controls once a dialog is laid out, then re-places them on each
 * size event. CaptureLayout records the initial client area and each control's rectangle in dialog
 * client coordinates and binds wxEVT_SIZE to OnSize, which calls MoveControl for every entry.
 * MoveControl gets the target from MoveLayoutRect and converts it back to the control's parent
 * coordinates. Flags may be set before the capture through EntryFor, which reuses an existing
 * entry by id.
 */
#include "ui/FqxMfcDialogLayout.h"

#include <wx/window.h>

namespace fqx {
namespace {

// Where the client area of `parent`, a window inside `dialog`, starts in the
// dialog's client coordinates; works before the dialog is shown.
wxPoint ParentOffset(const wxWindow* parent, const wxWindow* dialog) {
  wxPoint offset(0, 0);
  for (const wxWindow* w = parent; w && w != dialog; w = w->GetParent()) {
    // Each ancestor adds its position within its own parent plus its client origin, and the walk
    // stops at the dialog or at a window without a parent.
    offset += w->GetPosition() + w->GetClientAreaOrigin();
  }
  return offset;
}

}  // namespace

LayoutRect MoveLayoutRect(const FqxMfcDialogLayoutEntry& e, int initialWidth, int initialHeight, int width,
                          int height) {
  LayoutRect r = e.rect;
  const int w = e.rect.right - e.rect.left;
  const int h = e.rect.bottom - e.rect.top;
  // At or below the captured size the rectangle stays unchanged in that direction.
  if (width > initialWidth) {
    if (e.flags & kLayoutMoveRight) {
      // With toRight 80 and a width of 360, the left edge goes to 280.
      r.left = width - e.toRight;
      r.right = r.left + w;  // moving wins over stretching: the width stays
    } else if (e.flags & kLayoutStretchRight) {
      // Since e.left equals rect.left and toRight is initialWidth minus left, the added amount is
      // the growth: a width captured at 300 and grown to 360 moves the right edge 60 pixels.
      r.right = e.rect.right + (width - e.left - e.toRight);
    }
  }
  if (height > initialHeight) {
    if (e.flags & kLayoutMoveDown) {
      r.top = height - e.toBottom;
      r.bottom = r.top + h;
    } else if (e.flags & kLayoutStretchDown) {
      r.bottom = e.rect.bottom + (height - e.top - e.toBottom);
    }
  }
  return r;
}

FqxMfcDialogLayoutEntry& FqxMfcDialogLayout::EntryFor(int id) {
  for (FqxMfcDialogLayoutEntry& e : m_entries) {
    if (e.id == id) return e;
  }
  // The new entry starts without flags, and the caller ORs its flag into it.
  m_entries.push_back(FqxMfcDialogLayoutEntry{id, 0, 0, 0, 0, 0, {}});
  return m_entries.back();
}

void FqxMfcDialogLayout::AddControl(int id, uint32_t flags) {
  m_entries.push_back(FqxMfcDialogLayoutEntry{id, flags, 0, 0, 0, 0, {}});
}

void FqxMfcDialogLayout::SetHorizontalAnchor(int id, bool keepLeft) {
  EntryFor(id).flags |= keepLeft ? kLayoutKeepLeft : kLayoutMoveRight;
}

void FqxMfcDialogLayout::StretchHorizontally(int id) { EntryFor(id).flags |= kLayoutStretchRight; }

void FqxMfcDialogLayout::StretchVertically(int id) { EntryFor(id).flags |= kLayoutStretchDown; }

int FqxMfcDialogLayout::CaptureLayout(wxWindow* dialog) {
  // Without entries no size handler is bound, so OnSize stays inactive.
  if (m_entries.empty() || !dialog) return 0;
  m_dialog = dialog;
  const wxSize client = dialog->GetClientSize();
  m_initial = LayoutRect{0, 0, client.x, client.y};
  for (FqxMfcDialogLayoutEntry& e : m_entries) {
    LayoutRect r;
    if (wxWindow* control = dialog->FindWindow(e.id)) {
      const wxPoint at = control->GetPosition() + ParentOffset(control->GetParent(), dialog);
      const wxSize size = control->GetSize();
      r = LayoutRect{at.x, at.y, at.x + size.x, at.y + size.y};
    }
    e.rect = r;
    e.left = r.left;
    e.top = r.top;
    e.toRight = m_initial.right - r.left;
    e.toBottom = m_initial.bottom - r.top;
  }
  m_active = true;
  // Skip lets wxWidgets handle the size event as well. The client size is read from the dialog
  // because the event carries the window's outer size.
  dialog->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    const wxSize size = m_dialog->GetClientSize();
    OnSize(size.x, size.y, true);
  });
  return static_cast<int>(m_entries.size());
}

void FqxMfcDialogLayout::OnSize(int width, int height, bool redraw) {
  if (!m_active) return;
  for (const FqxMfcDialogLayoutEntry& e : m_entries) MoveControl(e, width, height);
  if (redraw) {
    // Refresh(true) also erases the background, and Update paints at once instead of waiting for
    // idle time.
    m_dialog->Refresh(true);
    m_dialog->Update();
  }
}

void FqxMfcDialogLayout::MoveControl(const FqxMfcDialogLayoutEntry& e, int width, int height) {
  wxWindow* control = m_dialog ? m_dialog->FindWindow(e.id) : nullptr;
  if (!control) return;
  const LayoutRect r = MoveLayoutRect(e, m_initial.right - m_initial.left, m_initial.bottom - m_initial.top,
                                      width, height);
  // Controls inside a panel are placed in their parent's coordinates.
  const wxPoint at = wxPoint(r.left, r.top) - ParentOffset(control->GetParent(), m_dialog);
  // wxSIZE_ALLOW_MINUS_ONE makes a computed coordinate of -1 count as a real position instead of
  // meaning "keep the current one".
  control->SetSize(at.x, at.y, r.right - r.left, r.bottom - r.top, wxSIZE_ALLOW_MINUS_ONE);
}

}  // namespace fqx
