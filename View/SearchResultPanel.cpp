/*
 * Fills the panel with one CPanelFrame through a vertical sizer and forwards the save-state
 * message and a contiguous range of app messages to it, returning whatever the frame's handler
 * set.
 */
#include "View/SearchResultPanel.h"

#include <wx/sizer.h>

#include "View/PanelFrame.h"
#include "View/PanelListCtrl.h"
#include "libfqx/thread/fqx_app_messages.h"

CSearchResultPanel::CSearchResultPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_panel(new CPanelFrame(this)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_panel, 1, wxEXPAND);
  SetSizer(sizer);
}

fqx::MsgResult CSearchResultPanel::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // Any other message returns 0 without reaching the frame; the range check needs the ids from
  // SEARCH_BEGIN to SETTINGS_CHANGED to be contiguous.
  const bool passed = msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SAVE_STATE) ||
                      (msg >= fqx::MessageId(fqx::FrameMessage::WM_APP_SEARCH_BEGIN) &&
                       msg <= fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED));
  if (!passed) return 0;
  fqx::MsgResult result = 0;
  fqx::DeliverMessage(m_panel->TargetId(), msg, wParam, lParam, &result);
  return result;
}

void CSearchResultPanel::FocusResultList() {
  // The status is refreshed before the list takes the focus.
  m_panel->UpdateStatusText(true);
  m_panel->List()->SetFocus();
}
