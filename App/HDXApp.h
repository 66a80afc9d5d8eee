// The application object: brings the system up in its fixed order (the
// settings place, asked for on the very first start; logs; options and
// libraries; recent files; the document; the command line; the window
// placement; the layout and settings broadcasts; once the main window is
// on the screen, the notices and the most recent document) and takes it
// down again after the main window closed.
#pragma once

#include <wx/app.h>

#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class HDXDoc;
class wxFileHistory;
namespace hdx {
class DocumentController;
class MakeCatalogLauncher;
class WxMessageBridge;
class WxPrompter;
}  // namespace hdx
class WxDocumentFileDialogs;
namespace fqx {
class FqxMountChangeSource;
class FqxMountWatcher;
}  // namespace fqx

class HDXApp : public wxApp {
 public:
  // Opens what the watcher of drives waits on; null, with the reason in
  // `error`, when it cannot.
  using MountChangeOpener = std::function<std::unique_ptr<fqx::FqxMountChangeSource>(std::wstring* error)>;

  HDXApp();
  ~HDXApp() override;

  // Before OnInit: the watcher waits on what `opener` opens instead of the
  // kernel's mount table (the end-to-end tests' runs see no volume come
  // and go elsewhere on the machine).
  void SetMountChangeOpener(MountChangeOpener opener) { m_openMountChanges = std::move(opener); }

  bool OnInit() override;
  int OnExit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  // The last net: an exception escaping a handler is reported and the
  // program carries on.
  bool OnExceptionInMainLoop() override;

  hdx::WxMessageBridge* Bridge() const { return m_bridge.get(); }
  CMainFrame* Frame() const { return m_frame; }
  wxFileHistory* FileHistory() const { return m_fileHistory.get(); }

 private:
  void SaveRecentFiles();
  // The one watcher of drives; one that cannot start is logged and the
  // program goes on without media detection.
  void StartMountWatcher();

  std::unique_ptr<hdx::WxMessageBridge> m_bridge;
  std::unique_ptr<hdx::WxPrompter> m_prompter;
  std::unique_ptr<WxDocumentFileDialogs> m_documentDialogs;
  std::unique_ptr<wxFileHistory> m_fileHistory;
  std::unique_ptr<HDXDoc> m_document;
  std::unique_ptr<hdx::DocumentController> m_documents;
  std::unique_ptr<hdx::MakeCatalogLauncher> m_makeCatalog;
  MountChangeOpener m_openMountChanges;
  std::unique_ptr<fqx::FqxMountWatcher> m_mountWatcher;
  CMainFrame* m_frame = nullptr;
  std::wstring m_commandLineDocument;
  // The system object was set up and must be saved and stopped at exit.
  bool m_systemReady = false;
};

wxDECLARE_APP(HDXApp);
