// Holds back what must not open over a modal dialog until every modal
// dialog of the program is closed: a dialog opened meanwhile (the start
// dialog media detection opens) stacks above the one the user is answering
// and takes the keyboard from it. UI thread only.
#pragma once

#include <wx/modalhook.h>

#include <functional>

class wxEvtHandler;

namespace hdx {

class AfterModalDialogs : public wxModalDialogHook {
 public:
  // The calls held back are queued on `owner`, which outlives this.
  explicit AfterModalDialogs(wxEvtHandler* owner);
  ~AfterModalDialogs() override;
  AfterModalDialogs(const AfterModalDialogs&) = delete;
  AfterModalDialogs& operator=(const AfterModalDialogs&) = delete;

  // Runs `call` now when no modal dialog is open; otherwise runs it once
  // the last one has closed and no other has opened since. A later call
  // replaces one still waiting.
  void Run(std::function<void()> call);

 private:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;
  void RunWaiting();

  wxEvtHandler* m_owner;
  int m_open = 0;
  std::function<void()> m_waiting;
};

}  // namespace hdx
