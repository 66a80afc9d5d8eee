// Helpers for tests that drive real windows: let the toolkit catch up,
// press buttons and choose entries as the user would (by sending the same
// events), run a modal dialog with a script, and save what a window shows.
#pragma once

#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/window.h>

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

class wxChoice;
class wxDialog;
class wxTextCtrl;

namespace guitest {

// Handles pending events and lets the windows map and paint.
void Pump(int rounds = 10);
// Handles events until `done` holds; false when `seconds` passed first.
// The deadline only stops a hang: a slow machine waits longer, never fails.
bool PumpUntil(const std::function<bool()>& done, int seconds = 60);
// Shows a top-level window where a screen grab finds it and paints it.
void ShowAndPaint(wxWindow* top);
// Repaints a shown window and waits for the display to show it.
void Repaint(wxWindow* window);
// Paints every shown top-level window once more, then destroys and deletes
// every top-level window; false if some would not go. Runs after each case;
// a fixture whose windows use its members calls it from TearDown.
bool DestroyAllWindows();

// Sends the command event a click on the button with `id` sends.
void Click(wxWindow* parent, int id);
// Sets the check box with `id` and sends the event a click sends.
void SetCheck(wxWindow* parent, int id, bool on);
// Selects entry `index` (-1: none) and sends the selection event.
void Choose(wxChoice* choice, int index);
void Choose(wxWindow* parent, int id, int index);
wxTextCtrl* TextCtrl(wxWindow* parent, int id);
// The clipboard's text; empty when it holds none or cannot be opened.
std::wstring ClipboardText();

// Runs `dialog` modally; `script` runs inside its loop and must end it
// (e.g. by clicking OK). A script that leaves it open fails the test and
// the dialog is ended with wxID_ABORT.
int RunModal(wxDialog& dialog, const std::function<void()>& script);

// Answers modal dialogs as they come up, one step each, in order: a step
// waits for a shown modal dialog it accepts, then runs its action inside
// that dialog's loop (the action usually ends the dialog). For dialogs a
// command opens deep inside the code under test. Steps left at the end
// fail the test.
class ModalSteps {
 public:
  ModalSteps();
  ~ModalSteps();
  ModalSteps& Then(std::function<bool(wxDialog*)> wanted, std::function<void(wxDialog*)> action);
  template <class T>
  ModalSteps& Then(std::function<void(T&)> action) {
    return Then([](wxDialog* d) { return dynamic_cast<T*>(d) != nullptr; },
                [action](wxDialog* d) { action(*dynamic_cast<T*>(d)); });
  }
  size_t Done() const { return m_done; }

 private:
  struct Step {
    std::function<bool(wxDialog*)> wanted;
    std::function<void(wxDialog*)> action;
  };
  void OnTimer(wxTimerEvent& event);

  std::vector<Step> m_steps;
  size_t m_done = 0;
  bool m_running = false;
  wxTimer m_timer;
};

// Runs `script` on the modal dialog of type T that opens next, inside the
// command that opens it (queued on `owner`); a script that leaves it open,
// or no such dialog, fails the test.
template <class T>
void OnNextModal(wxWindow* owner, std::function<void(T&)> script) {
  owner->CallAfter([script] {
    for (wxWindow* top : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<T*>(top);
      if (!dialog || !dialog->IsModal()) continue;
      script(*dialog);
      if (dialog->IsModal()) {
        ADD_FAILURE() << "the script left the dialog open";
        dialog->EndModal(wxID_ABORT);
      }
      return;
    }
    ADD_FAILURE() << "no such dialog open";
  });
}

// What a window shows on the screen now.
wxImage Grab(wxWindow* window);
// Saves `image` as PNG under $HDX_SCREENSHOT_DIR (else the temporary
// folder) as `name`.png and returns the path; empty on failure.
std::string SaveScreenshot(const wxImage& image, const std::string& name);

}  // namespace guitest

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <memory>

namespace guitest {

// Runs `script` on the first modal dialog of type T once one is shown
// (looked for every 10 ms, for up to 5 s; failing the test after that).
// A script may chain the next dialog's with another call.
template <class T>
void WhenModal(std::function<void(T&)> script) {
  auto* timer = new wxTimer;
  auto tries = std::make_shared<int>(0);
  timer->Bind(wxEVT_TIMER, [timer, script, tries](wxTimerEvent&) {
    T* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal()) found = dialog;
    if (!found && ++*tries < 500) return;
    timer->Stop();
    wxTheApp->CallAfter([timer] { delete timer; });
    if (found)
      script(*found);
    else
      ADD_FAILURE() << "no such dialog is shown";
  });
  timer->Start(10);
}

}  // namespace guitest
