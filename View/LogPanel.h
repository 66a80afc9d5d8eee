// The log panel: a multi-line text field that the lines worker threads
// queue (LogQueue) are moved into when the main frame handles
// WM_APP_FLUSH_LOG. It follows the settings' log-panel font and BASE
// colours on WM_APP_SETTINGS_CHANGED. UI thread only.
#pragma once

#include <wx/panel.h>
#include <wx/textctrl.h>

#include "Main/ColorSet.h"
#include "libfqx/thread/fqx_message_target.h"
#include "util/LogFont.h"

struct Options;

namespace hdx {
class LogQueue;
}

class CLogEdit : public wxTextCtrl {
 public:
  enum : int { IDC_LOG_EDIT = 1236 };

  explicit CLogEdit(wxWindow* parent);

  // Appends the text and a line end at the end of the field and scrolls
  // it into view.
  void AppendLine(const wxString& text);
  void SetBaseColors(const ColorPair& base);
};

class CLogPanel : public wxPanel, public fqx::MessageTarget {
 public:
  // Registers with the panel registry; the destructor unregisters.
  explicit CLogPanel(wxWindow* parent);
  ~CLogPanel() override;

  // The settings the panel follows; null keeps its present look.
  void SetOptions(const Options* options) { m_options = options; }
  void ApplySettings(const LogFontW& font, const ColorPair& base);
  // Moves the queued lines into the field, oldest first.
  void FlushQueue(hdx::LogQueue& queue);
  void FlushQueue();

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;
  CLogEdit* Edit() const { return m_edit; }

 private:
  CLogEdit* m_edit;
  const Options* m_options = nullptr;
};
