#include "App/HDXApp.h"

#include <wx/cmdline.h>
#include <wx/dnd.h>
#include <wx/filehistory.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <clocale>
#include <cstdio>
#include <exception>

#include "App/Announcements.h"
#include "App/CategoryChoosers.h"
#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "App/MakeCatalogLauncher.h"
#include "App/Profile.h"
#include "App/RecentFileList.h"
#include "App/ShellRegistration.h"
#include "App/StartDialogs.h"
#include "App/StartupSteps.h"
#include "Catalog/CatalogRelease.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/DevctlDvdDeviceQuery.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/PanelRegistry.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/WxDocumentFileDialogs.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/shell/fqx_browse_folder.h"
#include "libfqx/shell/fqx_mount_watcher.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "platform/program_paths.h"
#include "ui/ShownPosition.h"
#include "ui/WhenShown.h"
#include "ui/WxMessageBridge.h"
#include "ui/WxPrompter.h"
#include "util/IconDB.h"

namespace {

void Report(const std::wstring& text) {
  std::fprintf(stderr, "Harrowdex: %s\n", platform::EncodeOsName(text).c_str());
  hdx::GetPrompter().Message(text, L"Harrowdex", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
}

// Documents dropped on the main window are opened, the first of them.
class DocumentDropTarget : public wxFileDropTarget {
 public:
  explicit DocumentDropTarget(CMainFrame* frame) : m_frame(frame) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    if (files.empty()) return false;
    return m_frame->OpenDocumentFile(files[0].ToStdWstring());
  }

 private:
  CMainFrame* m_frame;
};

}  // namespace

HDXApp::HDXApp() : m_openMountChanges(fqx::OpenMountInfoChangeSource) {}
HDXApp::~HDXApp() = default;

void HDXApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  parser.AddParam("document", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool HDXApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (parser.GetParamCount() > 0) m_commandLineDocument = parser.GetParam(0).ToStdWstring();
  return wxApp::OnCmdLineParsed(parser);
}

bool HDXApp::OnInit() {
  // Text is UTF-8 whatever the user's locale; numbers are written the C way.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  SetAppName("Harrowdex");
  SetAppDisplayName("Harrowdex");
  if (!wxApp::OnInit()) return false;

  m_bridge = std::make_unique<hdx::WxMessageBridge>();
  GetPanelRegistry().SetBridge(m_bridge.get());
  m_prompter = std::make_unique<hdx::WxPrompter>();
  hdx::SetPrompter(m_prompter.get());
  fqx::SetFolderChooser([](const std::wstring& title, const std::wstring& start, std::wstring* path) {
    return hdx::GetPrompter().ChooseFolder(title, start, path);
  });
  hdx::InstallCategoryChoosers();

  // The settings place: found, or chosen on the very first start.
  VantrelSys& sys = GetSys();
  const bool found = sys.FindIniFile();
  if (!found) {
    CMakeConfigDlg dialog(nullptr, sys);
    dialog.ShowModal();
    hdx::ResolveSettingsPlace(sys, dialog.GetPlace(), Report);
  }
  sys.SetupLog();
  sys.m_onInitUi = [] { GetIconDB().AttachSystemImageLists(); };
  sys.m_onTerminateUi = [] { GetThumbDB().Close(); };
  if (!sys.InitSystem()) {
    Report(sys.InitError());
    return false;
  }
  m_systemReady = true;
  hdx::MakeCatalog::SetDvdDeviceQueryFactory(&hdx::MakeCatalog::MakeDevctlDvdDeviceQuery);

  m_fileHistory = std::make_unique<wxFileHistory>(hdx::kRecentFileCount);
  {
    const std::vector<std::wstring> recent = hdx::LoadRecentFiles(hdx::LoadProfile());
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) m_fileHistory->AddFileToHistory(*it);
  }
  m_document = std::make_unique<HDXDoc>();
  m_documents = std::make_unique<hdx::DocumentController>(*m_document);
  m_documents->m_onRecentFile = [this](const std::wstring& path) {
    m_fileHistory->AddFileToHistory(path);
    SaveRecentFiles();
    if (m_frame) m_frame->RefreshRecentFiles();
  };

  if (sys.options.EnableRegistory) {
    hdx::LibraryLogLine(LOG_CHANNEL_TRACE, L"HDX> EnableShellOpen called.");
    hdx::RegisterDocumentType(platform::XdgDataHome(), sys.GetProgramFolder() + L"Harrowdex", hdx::RunToolIfPresent);
  }

  // Made at the stored place, not moved there after: wx takes a frame made
  // with no position to be at 0,0 already and would not pass a move to 0,0
  // on, and the window manager would place it where it puts new windows.
  const hdx::PlacementPlan plan = hdx::PlanFramePlacement(sys.options.FrameRect, sys.options.FrameShow);
  const WinRect& r = sys.options.FrameRect;
  m_frame = plan.move ? new CMainFrame(*m_document, wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top))
                      : new CMainFrame(*m_document);
  m_frame->SetDocumentController(m_documents.get());
  m_frame->SetMessageBridge(m_bridge.get());
  m_makeCatalog = std::make_unique<hdx::MakeCatalogLauncher>(m_frame, *m_bridge, m_frame->TargetId(), *m_document,
                                                            [this] { return m_documents->SaveDocument(); });
  m_frame->SetMakeCatalogStarter([this](const std::wstring& drive) { m_makeCatalog->Make(drive); });
  m_frame->SetRescanRunner([this](const hdx::CatalogPtr& catalog) { m_makeCatalog->Rescan(catalog); });
  m_frame->SetFileHistory(m_fileHistory.get());
  m_frame->SetOpener([](const std::wstring& target) { return wxLaunchDefaultApplication(target); });
  m_documentDialogs = std::make_unique<WxDocumentFileDialogs>(m_frame, *m_bridge);
  hdx::SetDocumentFileDialogs(m_documentDialogs.get());
  SetTopWindow(m_frame);
  StartMountWatcher();

  // The document of the command line; one that cannot be read was told
  // by the open itself, and the program starts with an empty document.
  m_documents->NewDocument();
  if (!m_commandLineDocument.empty() && !m_frame->OpenDocumentFile(m_commandLineDocument)) {
    hdx::LibraryLogLine(LOG_CHANNEL_ERROR, L"HDX> cannot open " + m_commandLineDocument);
    m_documents->NewDocument();
  }

  m_frame->BroadcastToFramePanes(static_cast<uint32_t>(fqx::FrameMessage::WM_APP_APPLY_LAYOUT), 0);
  const auto settingsChanged = static_cast<uint32_t>(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED);
  m_frame->OnAppMessage(settingsChanged, 0, 0);
  m_frame->BroadcastToFramePanes(settingsChanged, 0);
  m_frame->Show();
  if (plan.move) hdx::KeepShownPosition(m_frame);
  // Maximised once on the screen at its normal rectangle: GTK maps a window
  // maximised before at its least size, and the manager then restores it
  // to that.
  if (plan.maximize) {
    m_frame->KeepStartRectUntilRestored();
    hdx::CallWhenShown(m_frame, [frame = m_frame] { frame->Maximize(); });
  }
  if (plan.minimize) m_frame->Iconize();
  m_frame->SetDropTarget(new DocumentDropTarget(m_frame));

  if (!found) hdx::UpdateProfile([](IniFile& ini) { hdx::MarkAnnouncementsRead(ini); });
  // What the start shows over the main window waits until the window is on
  // the screen: a dialog mapped before it is stacked on its own, behind the
  // window that then takes the top, and the program looks hung. A window
  // started minimised shows it when restored.
  const bool reopenRecent = sys.options.EnableAutoLoadRecent && m_commandLineDocument.empty();
  hdx::CallWhenShown(m_frame, [this, found, reopenRecent] {
    wxWeakRef<CMainFrame> frame(m_frame);
    if (found) ShowAnnouncements(frame.get());
    // The window may have been closed (and be waiting to be deleted) while
    // the notices were open: an open then would run under a window on its
    // way out.
    if (reopenRecent && frame && !wxPendingDelete.Member(frame.get()) && m_fileHistory->GetCount() > 0)
      frame->OpenDocumentFile(m_fileHistory->GetHistoryFile(0).ToStdWstring());
  });
  return true;
}

void HDXApp::StartMountWatcher() {
  std::wstring error;
  std::unique_ptr<fqx::FqxMountChangeSource> source = m_openMountChanges(&error);
  if (source) {
    m_mountWatcher = std::make_unique<fqx::FqxMountWatcher>(*m_bridge, std::move(source));
    if (m_mountWatcher->Begin()) return;
    m_mountWatcher.reset();
    error = L"no thread";
  }
  const std::wstring line = L"HDX> media detection is off: " + error;
  hdx::LibraryLogLine(LOG_CHANNEL_ERROR, line);
  m_frame->AppendLogPanelLine(line);
}

void HDXApp::SaveRecentFiles() {
  std::vector<std::wstring> paths;
  for (size_t i = 0; i < m_fileHistory->GetCount(); ++i) paths.push_back(m_fileHistory->GetHistoryFile(i).ToStdWstring());
  hdx::UpdateProfile([&](IniFile& ini) { hdx::SaveRecentFiles(ini, paths); });
}

int HDXApp::OnExit() {
  if (m_systemReady) {
    VantrelSys& sys = GetSys();
    if (m_fileHistory) SaveRecentFiles();
    hdx::ShutdownSteps steps;
    steps.saveOptions = [&] { return sys.SaveOptions(); };
    steps.saveQueries = [&] { return sys.SaveQueries(); };
    steps.terminateSystem = [&] { sys.TerminateSystem(); };
    steps.releaseLog = [&] { sys.ReleaseLog(); };
    steps.report = [](const std::wstring& text) {
      std::fprintf(stderr, "Harrowdex: %s\n", platform::EncodeOsName(text).c_str());
    };
    hdx::RunShutdown(steps, sys.GetSettingsFolder());
  }
  hdx::MakeCatalog::SetDvdDeviceQueryFactory({});
  m_makeCatalog.reset();
  // Workers still sending get their answer now, before the loop is gone;
  // then the watcher, which may be one of them, can be joined.
  if (m_bridge) m_bridge->Close();
  m_mountWatcher.reset();
  hdx::SetDocumentFileDialogs(nullptr);
  hdx::RemoveCategoryChoosers();
  GetPanelRegistry().SetBridge(nullptr);
  hdx::SetPrompter(nullptr);
  ReleaseIconDB();
  hdx::WaitForCatalogReleases();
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
