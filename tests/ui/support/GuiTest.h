// Helpers for tests that drive real windows: let the toolkit catch up,
// press buttons and choose entries as the user would (by sending the same
// events), run a modal dialog with a script, and save what a window shows.
#pragma once

#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

class wxChoice;
class wxDialog;
class wxTextCtrl;

namespace guitest {

// Handles pending events and lets the windows map and paint.
void Pump(int rounds = 10);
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
// Selects entry `index` (-1: none) and sends the selection event.
void Choose(wxChoice* choice, int index);
void Choose(wxWindow* parent, int id, int index);
wxTextCtrl* TextCtrl(wxWindow* parent, int id);

// Runs `dialog` modally; `script` runs inside its loop and must end it
// (e.g. by clicking OK). A script that leaves it open fails the test and
// the dialog is ended with wxID_ABORT.
int RunModal(wxDialog& dialog, const std::function<void()>& script);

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
