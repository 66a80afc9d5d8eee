// The application object: sets the program's text locale, installs the
// message bridge and the prompter, and opens the main window. The full
// start-up of the system comes with the system object.
#pragma once

#include <wx/app.h>

#include <memory>

#include "Main/Options.h"

namespace hdx {
class WxMessageBridge;
class WxPrompter;
}  // namespace hdx
class WxDocumentFileDialogs;

class HDXApp : public wxApp {
 public:
  HDXApp();
  ~HDXApp() override;

  bool OnInit() override;
  int OnExit() override;
  // The last net: an exception escaping a handler is reported and the
  // program carries on.
  bool OnExceptionInMainLoop() override;

  hdx::WxMessageBridge* Bridge() const { return m_bridge.get(); }

 private:
  std::unique_ptr<hdx::WxMessageBridge> m_bridge;
  std::unique_ptr<hdx::WxPrompter> m_prompter;
  std::unique_ptr<WxDocumentFileDialogs> m_documentDialogs;
  // The system object was set up and must be saved and stopped at exit.
  bool m_systemReady = false;
};

wxDECLARE_APP(HDXApp);
