// The program's single-document controller: the commands New and Close run
// the document's own operations (HDXDoc::On...), Open, Save and Save As the
// document file service; it keeps the path of the file the document
// belongs to.
//
// The path changes only after an open or a save succeeded, and a new
// document has none: a failed or cancelled open leaves the document and its
// path as they were, so a later Save can never write an emptied document
// over the user's file. A save holds the writers' lock of the file
// (platform::FileLock) and is refused while another program holds it; one
// over a file that another program changed since it was opened or last
// saved, or that appeared where a new document was meant to go, asks
// first, No being the default, as an editor does. Questions go
// through the Prompter. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/file_lock.h"
#include "platform/file_stamp.h"

class HDXDoc;

namespace hdx {

class DocumentController {
 public:
  // `doc` must outlive the controller.
  explicit DocumentController(HDXDoc& doc);
  DocumentController(const DocumentController&) = delete;
  DocumentController& operator=(const DocumentController&) = delete;

  HDXDoc& Document() const { return m_doc; }
  // Empty for a document never saved.
  const std::wstring& GetPathName() const { return m_path; }
  // The file's name, or "無題" for a document never saved.
  std::wstring GetTitle() const;

  // When the document has changes, asks whether to save them first; false
  // when the user cancels or the save fails.
  bool SaveModified();

  bool NewDocument();
  // A new document to be saved as `path`, where the caller found nothing:
  // a file that another program makes there meanwhile is a changed one to
  // the save. The document stays untitled.
  bool NewDocumentFor(const std::wstring& path);
  // `*why` (may be null): as OpenDocumentFile tells it.
  bool OpenDocument(const std::wstring& path, std::wstring* why = nullptr);
  // Saves to the document's file; one never saved asks where first.
  bool SaveDocument();
  // Asks for a file, starting from the current one, and saves there.
  bool SaveDocumentAs();
  // `*why` (may be null): as SaveDocumentFile tells it, or what the user
  // was told of the lock, or the changed file's text when the user did not
  // want it overwritten.
  bool SaveDocumentTo(const std::wstring& path, std::wstring* why = nullptr);
  void CloseDocument();

  // The writers' lock a save takes for its length unless this one holds
  // that file's lock already. A tool takes it before it opens the document
  // it will save, so no other writer comes between its read and its save.
  platform::FileLock& WritersLock() { return m_lock; }

  // Told the path of every file opened or saved (the recent-file list).
  std::function<void(const std::wstring& path)> m_onRecentFile;
  // Told after a new document was made or a document was opened (the
  // views' initial update).
  std::function<void()> m_onDocumentReplaced;
  // Told whenever GetTitle may have changed (new, open, saved elsewhere,
  // closed): the main window's title names the document.
  std::function<void()> m_onTitleChanged;

 private:
  void SetPathName(const std::wstring& path);

  HDXDoc& m_doc;
  std::wstring m_path;
  // The file at m_stampPath as it was opened or last saved, or absent for
  // a new document meant for it. The save compares it with what is there.
  std::wstring m_stampPath;
  platform::FileStamp m_stamp;
  platform::FileLock m_lock;
};

}  // namespace hdx
