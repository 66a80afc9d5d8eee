// The docking panel of the search results: it holds one CPanelFrame over
// its whole area and passes the frame panes' WM_APP_SAVE_STATE and messages
// 0x8009 to 0x800E on to it; the search messages reach the CPanelFrame
// directly through the PanelRegistry. UI thread only.
#pragma once

#include <wx/panel.h>

#include "libfqx/thread/fqx_message_target.h"

class CPanelFrame;

class CSearchResultPanel : public wxPanel, public fqx::MessageTarget {
 public:
  explicit CSearchResultPanel(wxWindow* parent);

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // The status texts again (cached), then the list takes the focus.
  void FocusResultList();
  CPanelFrame* Panel() const { return m_panel; }

 private:
  CPanelFrame* m_panel;
};
