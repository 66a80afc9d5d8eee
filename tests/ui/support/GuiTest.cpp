/*
 * Drives wx windows from the test by running the event loop in short rounds and by sending
 * controls the same command events a user's action would. Pump is the base that the waiting
 * helpers build on. ModalSteps watches the top-level windows on a timer so it can act inside modal
 * loops it did not start. Grab and SaveScreenshot copy pixels from the screen into a PNG file.
 */
#include "ui/support/GuiTest.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "support/deadline.h"

namespace guitest {

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    // Queued events such as CallAfter calls run first, then the toolkit's own events, then a short
    // sleep lets the display server catch up; zero rounds do nothing.
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxMilliSleep(5);
  }
}

bool PumpUntil(const std::function<bool()>& done, int seconds) {
  const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(seconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump(1);
  }
  return true;
}

void ShowAndPaint(wxWindow* top) {
  top->Move(0, 0);
  top->Show();
  top->Raise();
  // Twenty rounds let the window map before it is asked to paint.
  Pump(20);
  top->Refresh();
  top->Update();
  Pump(10);
}

void Repaint(wxWindow* window) {
  window->Refresh();
  window->Update();
  // GTK paints on its frame clock; give it a few frames.
  Pump(20);
}

bool DestroyAllWindows() {
  // Deleting a window may close or open others (a parent's destructor
  // closes its dialogs): go round until none is left.
  for (int round = 0; round < 5; ++round) {
    if (wxTopLevelWindows.IsEmpty()) return true;
    // The list is copied first, so destroying windows cannot disturb the walk over it.
    const std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    // The last paint happens now, not at some later moment: a window that
    // paints with what its case has freed fails here, under ASan every time.
    for (wxWindow* window : windows) {
      if (!window->IsShown()) continue;
      window->Refresh();
      window->Update();
    }
    for (wxWindow* window : windows) window->Destroy();
    wxTheApp->ProcessIdle();  // deletes what Destroy scheduled
  }
  return wxTopLevelWindows.IsEmpty();
}

void Click(wxWindow* parent, int id) {
  wxWindow* button = parent->FindWindow(id);
  // On failure the ASSERT returns from this void function, so a missing control sends nothing.
  ASSERT_NE(nullptr, button) << "no control " << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  // The event starts at the button's own handler; a command event left unhandled there travels up
  // through the parents, as a real click's does.
  button->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxChoice* choice, int index) {
  ASSERT_NE(nullptr, choice);
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetEventObject(choice);
  event.SetInt(index);
  // For -1 there is no entry to name, so the event carries an empty string.
  if (index >= 0) event.SetString(choice->GetString(static_cast<unsigned>(index)));
  choice->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxWindow* parent, int id, int index) {
  // A control that is not a wxChoice casts to null and then fails the assertion in the other
  // overload.
  Choose(wxDynamicCast(parent->FindWindow(id), wxChoice), index);
}

wxTextCtrl* TextCtrl(wxWindow* parent, int id) { return wxDynamicCast(parent->FindWindow(id), wxTextCtrl); }

std::wstring ClipboardText() {
  std::wstring text;
  if (!wxTheClipboard->Open()) return text;
  wxTextDataObject data;
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
    text = data.GetText().ToStdWstring();
  wxTheClipboard->Close();
  return text;
}

int RunModal(wxDialog& dialog, const std::function<void()>& script) {
  // Queued on the dialog, the script runs once ShowModal's own loop is handling events; the script
  // is copied into the queued call.
  dialog.CallAfter([&dialog, script] {
    script();
    if (dialog.IsModal()) {
      ADD_FAILURE() << "the script left the dialog open";
      dialog.EndModal(wxID_ABORT);
    }
  });
  return dialog.ShowModal();
}

void SetCheck(wxWindow* parent, int id, bool on) {
  auto* box = dynamic_cast<wxCheckBox*>(parent->FindWindow(id));
  if (!box) {
    ADD_FAILURE() << "no check box " << id;
    return;
  }
  // SetValue alone sends no event in wx, so the event a click would send is sent after it.
  box->SetValue(on);
  wxCommandEvent event(wxEVT_CHECKBOX, id);
  event.SetInt(on);
  event.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(event);
}

ModalSteps::ModalSteps() {
  m_timer.Bind(wxEVT_TIMER, &ModalSteps::OnTimer, this);
  // Every 20 ms the timer looks for the dialog of the next step.
  m_timer.Start(20);
}

ModalSteps::~ModalSteps() {
  m_timer.Stop();
  // Each step whose dialog came adds one to m_done, so any shortfall is the number of steps that
  // never ran.
  EXPECT_EQ(m_steps.size(), m_done) << "modal dialogs that never came";
}

ModalSteps& ModalSteps::Then(std::function<bool(wxDialog*)> wanted, std::function<void(wxDialog*)> action) {
  m_steps.push_back({std::move(wanted), std::move(action)});
  return *this;
}

void ModalSteps::OnTimer(wxTimerEvent&) {
  // A tick that arrives while an action is running, or after every step is done, does nothing.
  if (m_running || m_done >= m_steps.size()) return;
  // At most one step runs per tick: the first shown modal dialog that the step accepts gets it.
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (!dialog || !dialog->IsModal() || !dialog->IsShown() || !m_steps[m_done].wanted(dialog)) continue;
    // The action may run modal loops of its own, where the timer fires too.
    m_running = true;
    const Step& step = m_steps[m_done++];
    step.action(dialog);
    m_running = false;
    return;
  }
}

wxImage Grab(wxWindow* window) {
  const wxRect rect = window->GetScreenRect();
  wxBitmap bitmap(rect.width, rect.height, 24);
  wxMemoryDC memory(bitmap);
  wxWindowDC screen(window);
  memory.Blit(0, 0, rect.width, rect.height, &screen, 0, 0);
  memory.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

std::string SaveScreenshot(const wxImage& image, const std::string& name) {
  // A window gone before its capture leaves no picture: nothing to save.
  if (!image.IsOk()) return {};
  const char* dir = std::getenv("HDX_SCREENSHOT_DIR");
  // An unset or empty variable falls back to the temporary folder.
  const wxString folder = dir && *dir ? wxString::FromUTF8(dir) : wxFileName::GetTempDir();
  if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) return {};
  const wxString path = folder + "/" + wxString::FromUTF8(name) + ".png";
  if (!image.SaveFile(path, wxBITMAP_TYPE_PNG)) return {};
  return path.ToStdString();
}

}  // namespace guitest
