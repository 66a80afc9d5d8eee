// End-to-end scenarios: the whole program, started in this process through
// HDXApp's own start-up, used as a person would, on folders the test makes.
//
// How to write a scenario (a file of its own, tests/e2e/<Name>_test.cpp):
//
//   class MyScenario : public e2e::E2ETest {};
//   TEST_F(MyScenario, WhatAPersonDoes) {
//     StartFresh();                      // first start, settings place chosen
//                                        // (Start(args, steps) for other starts)
//     e2e::MakeTestFolder(Root("tree")); // the folder to catalog
//     Prompter().AnswerFolder(...);      // choosers and message boxes: the seam
//     guitest::ModalSteps steps;         // real dialogs: their real controls
//     steps.Then<CSomeDlg>([&](CSomeDlg& d) { Shot(d, "some-dialog"); guitest::Click(&d, wxID_OK); });
//     Command(ID_SOMETHING);             // a menu command as the menu sends it
//     ASSERT_TRUE(PumpUntil([&] { return ...; })) << "what never came";
//     Shot("after-something");           // screenshots/e2e-after-something.png
//     Quit();                            // the close box; the program ends
//     Start();                           // and starts again, same home folders
//   }
//
// Rules: each step that shows something keeps a screenshot (Shot). File
// and folder choosers and message boxes are answered through Prompter()
// (anything unscripted fails the case); every other window is driven
// through its controls (guitest::Click, typing into the text controls,
// selecting rows through the list controls). Waits use PumpUntil, never
// sleeps; its deadline only stops a hang. A case that leaves the program
// running is ended by TearDown. Each case has new home folders (HOME and
// the XDG folders) under Root(); the program folder is the run's own and
// is emptied of everything but the program and its helpers between cases.
// The program sees no volume mounted or unmounted on the machine unless
// the case sets m_watchMachineMounts before Start.
#pragma once

#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scripted_prompter.h"
#include "ui/support/GuiTest.h"
#include "support/temp_dir.h"

class CMainFrame;
class HDXApp;
class wxDialog;

namespace e2e {

// The folder the run's program lives in (set once by main).
void SetProgramFolder(const std::string& folder);
const std::string& ProgramFolder();

// The toolkit is set up once per process, by the first start, as the
// program's own process does; main() takes it down after the last case.
// Restarting wxWidgets within one process is not supported by its GTK
// port, so each start of the program makes a new application object on the
// running toolkit instead.
void StartToolkit(int& argc, char** argv);
void StopToolkit();

class E2ETest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program as its main() does: HDXApp made, the toolkit set
  // up, OnInit run with `arguments` as the command line, then the loop run
  // until the main window is on the screen and what the start shows over
  // it was shown. `dialogs` adds the steps that answer the modal dialogs of
  // the start (the first-start question, the notices); each must come. The
  // scripted prompter is installed once OnInit returns. Fails the case when
  // OnInit fails.
  void Start(const std::vector<std::string>& arguments = {},
             const std::function<void(guitest::ModalSteps&)>& dialogs = {});
  // The first start: the settings-place question answered with OK and the
  // place it proposes (the per-user configuration folder).
  void StartFresh();
  // Closes the main window as its close box does, waits until it is gone,
  // then ends the program as main() does after its loop.
  void Quit();
  bool Running() const { return m_running; }

  HDXApp& App() const;
  CMainFrame& Frame() const;
  // The answers of this run of the program: made as Start begins (so the
  // `dialogs` steps may add answers), installed once OnInit returned (the
  // program installs its own until then), readable after Quit until the
  // next start.
  hdxtest::ScriptedPrompter& Prompter() { return *m_prompter; }

  // Sends the menu command `id` as choosing it in the menu bar does; the
  // entry must be there and enabled.
  void Command(int id);
  // Handles events until `done` holds; false when `seconds` passed first.
  bool PumpUntil(const std::function<bool()>& done, int seconds = 60);
  // Keeps what `window` (default: the main window) shows as
  // screenshots/e2e-<step>.png.
  void Shot(const std::string& step);
  void Shot(wxWindow& window, const std::string& step);

  // Clicks the button `id` of a modal dialog that should end the dialog;
  // a dialog still open afterwards fails the case and is cancelled, so the
  // run goes on.
  void ClickToClose(wxDialog& dialog, int id);

  // Whether the program started next watches the machine's mount table.
  // Off, its watcher of drives waits on a table that never changes: a
  // volume mounted elsewhere would have its offer open over the case's
  // windows. A case about media arrival turns it on.
  bool m_watchMachineMounts = false;

  // A path under this case's own folder.
  std::string Root(const std::string& name) const { return m_root.File(name); }
  // The per-user settings file of this case's home folders.
  std::string SettingsFile() const;

 private:
  void EndProgram();

  hdxtest::TempDir m_root;
  std::unique_ptr<hdxtest::ScriptedPrompter> m_prompter;
  std::vector<std::string> m_arguments;
  std::vector<char*> m_argv;
  int m_argc = 0;
  bool m_running = false;
};

}  // namespace e2e
