/*
 * Shows log lines in a multi-line text control that fills the panel through a vertical sizer.
 * FlushQueue drains a LogQueue through a callback that appends each line at the end of the field.
 * A settings-changed message reapplies the font and the base colours, but only once SetOptions has
 * given the panel its settings.
 */
#include "View/LogPanel.h"

#include <wx/sizer.h>

#include "Main/LogQueue.h"
#include "Main/Options.h"
#include "Main/PanelRegistry.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "ui/WxColours.h"
#include "util/FontConvert.h"

CLogEdit::CLogEdit(wxWindow* parent)
    : wxTextCtrl(parent, IDC_LOG_EDIT, wxString(), wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxVSCROLL) {
  SetBackgroundColour(wxColour(71, 71, 71));
}

void CLogEdit::AppendLine(const wxString& text) {
  // WriteText inserts at the caret, which a click may have moved, so moving the caret to the end
  // first keeps the lines in order.
  SetInsertionPointEnd();
  WriteText(text + "\n");
  ShowPosition(GetLastPosition());
}

void CLogEdit::SetBaseColors(const ColorPair& base) {
  SetForegroundColour(ToWxColour(base.text));
  SetBackgroundColour(ToWxColour(base.back));
  Refresh();
}

CLogPanel::CLogPanel(wxWindow* parent) : wxPanel(parent), m_edit(new CLogEdit(this)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_edit, 1, wxEXPAND);
  SetSizer(sizer);
  GetPanelRegistry().RegisterPanel(TargetId());
}

CLogPanel::~CLogPanel() { GetPanelRegistry().UnregisterPanel(TargetId()); }

void CLogPanel::ApplySettings(const LogFontW& font, const ColorPair& base) {
  m_edit->SetFont(FontFromLogFont(font));
  m_edit->SetBaseColors(base);
  m_edit->Update();
}

void CLogPanel::FlushQueue(hdx::LogQueue& queue) {
  queue.Flush([this](const std::wstring& line) { m_edit->AppendLine(line); });
}

void CLogPanel::FlushQueue() { FlushQueue(hdx::GetLogQueue()); }

fqx::MsgResult CLogPanel::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  // Every other message is ignored, as is this one while no options are set; the result is 0
  // either way.
  if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED) && m_options) {
    ApplySettings(m_options->FontLogPanel, m_options->ColorSet[COLOR_SET_BASE]);
  }
  return 0;
}
