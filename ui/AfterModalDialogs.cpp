#include "ui/AfterModalDialogs.h"

#include <wx/event.h>

#include <utility>

namespace hdx {

AfterModalDialogs::AfterModalDialogs(wxEvtHandler* owner) : m_owner(owner) { Register(); }

AfterModalDialogs::~AfterModalDialogs() { Unregister(); }

void AfterModalDialogs::Run(std::function<void()> call) {
  m_waiting = std::move(call);
  RunWaiting();
}

int AfterModalDialogs::Enter(wxDialog*) {
  ++m_open;
  return wxID_NONE;
}

// Queued, not run: the dialog's own ShowModal has not returned yet.
void AfterModalDialogs::Exit(wxDialog*) {
  if (--m_open > 0 || !m_waiting) return;
  m_owner->CallAfter([this] { RunWaiting(); });
}

// A modal dialog may have opened between the queueing and now (the open
// of the recent document after the notices): the call waits for it too,
// or it would open its dialog inside that one's loop, which then could not
// end when its work did.
void AfterModalDialogs::RunWaiting() {
  if (m_open > 0 || !m_waiting) return;
  std::exchange(m_waiting, nullptr)();
}

}  // namespace hdx
