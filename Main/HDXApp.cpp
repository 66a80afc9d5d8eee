#include "Main/HDXApp.h"

#include <wx/log.h>

#include <clocale>
#include <exception>

#include "Main/MainFrame.h"
#include "Main/PanelRegistry.h"
#include "ui/WxMessageBridge.h"
#include "ui/WxPrompter.h"
#include "util/IconDB.h"

HDXApp::HDXApp() = default;
HDXApp::~HDXApp() = default;

bool HDXApp::OnInit() {
  // Text is UTF-8 whatever the user's locale; numbers are written the C way.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  SetAppName("Harrowdex");
  SetAppDisplayName("Harrowdex");

  m_bridge = std::make_unique<fqx::WxMessageBridge>();
  GetPanelRegistry().SetBridge(m_bridge.get());
  m_prompter = std::make_unique<hdx::WxPrompter>();
  hdx::SetPrompter(m_prompter.get());

  GetIconDB().AttachSystemImageLists();
  auto* frame = new CMainFrame();
  frame->ApplySettings(m_options);
  SetTopWindow(frame);
  frame->Show();
  return true;
}

int HDXApp::OnExit() {
  // Workers still sending get their answer now, before the loop is gone.
  if (m_bridge) m_bridge->Close();
  GetPanelRegistry().SetBridge(nullptr);
  hdx::SetPrompter(nullptr);
  ReleaseIconDB();
  return wxApp::OnExit();
}

bool HDXApp::OnExceptionInMainLoop() {
  try {
    throw;
  } catch (const std::exception& e) {
    wxLogError("%s", e.what());
  } catch (...) {
    wxLogError("unknown exception");
  }
  return true;
}
