// Opens and saves catalog documents without a display: the same workers the
// loading and saving dialogs run, one after the other, the calling thread
// playing the UI thread. Installed as the document's dialogs for as long as
// it lives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "SaveLoad/DocumentController.h"
#include "SaveLoad/DocumentFileDialogs.h"
#include "SaveLoad/DocumentFileService.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "platform/file_lock.h"

namespace hdxtool {

class HeadlessDocumentFile : public hdx::DocumentFileDialogs, public fqx::MessageTarget {
 public:
  // Pumps a bridge of its own, or `bridge`, which must outlive it; either
  // way it waits for a worker as long as it runs.
  HeadlessDocumentFile();
  explicit HeadlessDocumentFile(fqx::HeadlessBridge& bridge);
  ~HeadlessDocumentFile() override;

  hdx::FileJobEnd RunLoading(HDXDoc& doc, const std::wstring& path, uint64_t bodyOffset,
                             hdx::CatalogFileStatus* status) override;
  hdx::FileJobEnd RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                            hdx::ThumbChunkSource* thumbs, hdx::CatalogFileStatus* status) override;
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // Around the compression step, so a caller can make it fail.
  std::function<void()> beforeCompression;
  std::function<void()> afterCompression;
  int loads = 0;  // runs started
  int saves = 0;

 private:
  std::unique_ptr<fqx::HeadlessBridge> m_ownBridge;
  fqx::HeadlessBridge& m_bridge;
  hdx::DocumentFileDialogs* m_previous;
};

// Opens the native `path` into `doc` as the program's Open does. When it
// does not open, what the Open's message box said goes to standard error
// ("TOOL: cannot open PATH" where it said nothing, as after a password
// prompt), and the result is false.
bool OpenDocumentOrSay(HDXDoc& doc, const std::string& path, const char* tool);
// Whether the document at the native `path` is to be opened rather than
// made new: only a name that is not there (ENOENT, a dangling link too)
// is new. Any other failure to look (a link loop, a folder that cannot be
// searched) is the open's to refuse, with its reason.
bool DocumentNameIsTaken(const std::string& path);
// Takes into `lock` the writers' lock of the document at the native `path`,
// for a tool about to read, change and save it. While another program
// holds it, the tool says so once on standard error ("TOOL: waiting for
// another program to finish with PATH") and waits. False, with the reason
// on standard error, when it cannot be had; a lock file that cannot be
// used is named there with its owner ("TOOL: cannot lock PATH: lock file
// LOCK (owner USER)", then the system's reason; "TOOL: cannot lock PATH"
// and the reason when not even its place could be looked up).
bool LockDocumentOrSay(platform::FileLock& lock, const std::string& path, const char* tool);
// The one way a tool changes a document: takes the controller's writers'
// lock of the native `path` (LockDocumentOrSay), held until the
// controller goes, then opens the document through the controller as the
// program's Open does, or makes a new one where nothing has the name.
// False with the reason on standard error, as OpenDocumentOrSay tells it.
bool OpenDocumentToChangeOrSay(hdx::DocumentController& controller, const std::string& path, const char* tool);
// Saves the controller's document as `path` as the program's Save does,
// asking nobody: a file changed on disk since it was read is not saved
// over. False with "TOOL: cannot save PATH" and the reason on standard
// error.
bool SaveDocumentOrSay(hdx::DocumentController& controller, const std::string& path, const char* tool);

}  // namespace hdxtool
