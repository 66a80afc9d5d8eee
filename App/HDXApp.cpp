#include "App/HDXApp.h"

#include <wx/log.h>

#include <clocale>
#include <exception>

#include <cstdio>

#include "App/MainFrame.h"
#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/WxDocumentFileDialogs.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/shell/fqx_browse_folder.h"
#include "platform/codepage.h"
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

  m_bridge = std::make_unique<hdx::WxMessageBridge>();
  GetPanelRegistry().SetBridge(m_bridge.get());
  m_prompter = std::make_unique<hdx::WxPrompter>();
  hdx::SetPrompter(m_prompter.get());

  fqx::SetFolderChooser([](const std::wstring& title, const std::wstring& start, std::wstring* path) {
    return hdx::GetPrompter().ChooseFolder(title, start, path);
  });

  // The system: settings file, logs, options, presets, saved queries, the
  // temporary folder, the managers and Oniguruma. Without a settings file
  // the application-data folder takes it (the first-start choice comes with
  // the full start-up).
  VantrelSys& sys = GetSys();
  if (!sys.FindIniFile()) sys.CreateSettingsFolder(libfqx_app::kFolderAppData);
  sys.SetupLog();
  sys.m_onInitUi = [] { GetIconDB().AttachSystemImageLists(); };
  sys.m_onTerminateUi = [] { GetThumbDB().Close(); };
  if (!sys.InitSystem()) {
    std::fprintf(stderr, "Harrowdex: %s\n", platform::EncodeOsName(sys.InitError()).c_str());
    hdx::GetPrompter().Message(sys.InitError(), L"Harrowdex", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
    return false;
  }
  m_systemReady = true;

  auto* frame = new CMainFrame();
  frame->ApplySettings(sys.options);
  m_documentDialogs = std::make_unique<WxDocumentFileDialogs>(frame, *m_bridge);
  hdx::SetDocumentFileDialogs(m_documentDialogs.get());
  SetTopWindow(frame);
  frame->Show();
  return true;
}

int HDXApp::OnExit() {
  if (m_systemReady) {
    VantrelSys& sys = GetSys();
    sys.SaveOptions();
    sys.SaveQueries();
    sys.TerminateSystem();
    sys.ReleaseLog();
  }
  // Workers still sending get their answer now, before the loop is gone.
  if (m_bridge) m_bridge->Close();
  hdx::SetDocumentFileDialogs(nullptr);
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
