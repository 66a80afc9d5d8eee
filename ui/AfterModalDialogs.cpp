#include "ui/AfterModalDialogs.h"

#include <wx/event.h>

#include <utility>

namespace hdx {

AfterModalDialogs::AfterModalDialogs(wxEvtHandler* owner) : m_owner(owner) { Register(); }

AfterModalDialogs::~AfterModalDialogs() { Unregister(); }

void AfterModalDialogs::Run(std::function<void()> call) {
  if (m_open == 0) {
    call();
    return;
  }
  m_waiting = std::move(call);
}

int AfterModalDialogs::Enter(wxDialog*) {
  ++m_open;
  return wxID_NONE;
}

// Queued, not run: the dialog's own ShowModal has not returned yet.
void AfterModalDialogs::Exit(wxDialog*) {
  if (--m_open > 0 || !m_waiting) return;
  m_owner->CallAfter(std::exchange(m_waiting, nullptr));
}

}  // namespace hdx
