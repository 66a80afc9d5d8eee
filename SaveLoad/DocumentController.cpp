#include "SaveLoad/DocumentController.h"

#include "Catalog/HDXDoc.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentFileService.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"

namespace hdx {
namespace {

constexpr wchar_t kUntitled[] = L"無題";
constexpr wchar_t kDocumentFilter[] = L"Harrowdex カタログ (*.hdxc)|*.hdxc|すべてのファイル (*)|*";

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Folder(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring ChangedOnDiskText(const std::wstring& path) {
  return path + L"\nこのファイルは、開いた後か前回保存した後に、ほかのプログラムによって変更されています。";
}

// Refused, not waited for: the other writer may be a re-scan of an hour.
std::wstring LockRefusedText(const std::wstring& path, const platform::FileLock& lock) {
  if (!lock.LastError())
    return path + L"\nほかのプログラムがこのファイルを書き換えているため、保存できません。\n"
                  L"しばらくしてからもう一度保存してください。";
  // The lock file that could not be used, and whose it is; none when its
  // place could not be looked up.
  std::wstring lockFile;
  if (!lock.LockFile().empty()) lockFile = L"\nロック ファイル: " + platform::DecodeOsName(lock.LockFile());
  if (!lockFile.empty() && lock.LockFileOwner() != platform::FileLock::kNoOwner)
    lockFile += L" (所有者: " + platform::DecodeOsName(platform::UserName(lock.LockFileOwner())) + L")";
  return path + L"\nファイルをロックできないため、保存できません。" + lockFile + L"\n(" +
         fqx::FormatSystemMessage(static_cast<unsigned>(lock.LastError())) + L")";
}

}  // namespace

DocumentController::DocumentController(HDXDoc& doc) : m_doc(doc) {}

std::wstring DocumentController::GetTitle() const { return m_path.empty() ? kUntitled : FileName(m_path); }

void DocumentController::SetPathName(const std::wstring& path) {
  m_path = path;
  if (!path.empty() && m_onRecentFile) m_onRecentFile(path);
  if (m_onTitleChanged) m_onTitleChanged();
}

bool DocumentController::SaveModified() {
  if (!m_doc.IsModified()) return true;
  const MessageAnswer answer =
      GetPrompter().Message(fqx::FormatString(L"%s への変更を保存しますか?", GetTitle().c_str()), L"",
                            MessageButtons::YesNoCancel, MessageIcon::Warning);
  if (answer == MessageAnswer::Cancel) return false;
  if (answer == MessageAnswer::No) return true;
  return SaveDocument();
}

bool DocumentController::NewDocument() {
  if (!SaveModified()) return false;
  if (!m_doc.OnNewDocument()) return false;
  m_path.clear();
  m_stampPath.clear();
  m_stamp = platform::FileStamp();
  if (m_onTitleChanged) m_onTitleChanged();
  if (m_onDocumentReplaced) m_onDocumentReplaced();
  return true;
}

bool DocumentController::NewDocumentFor(const std::wstring& path) {
  if (!NewDocument()) return false;
  // Not looked at again: what appeared since the caller looked is a change.
  m_stampPath = path;
  return true;
}

bool DocumentController::OpenDocument(const std::wstring& path, std::wstring* why) {
  if (why) why->clear();
  if (!SaveModified()) return false;
  // Taken before the read: a change while it reads is a change since.
  const platform::FileStamp stamp = platform::StampOf(platform::EncodeOsName(path));
  if (!OpenDocumentFile(m_doc, path, why)) return false;
  m_stampPath = path;
  m_stamp = stamp;
  SetPathName(path);
  if (m_onDocumentReplaced) m_onDocumentReplaced();
  return true;
}

bool DocumentController::SaveDocument() {
  if (m_path.empty()) return SaveDocumentAs();
  return SaveDocumentTo(m_path);
}

bool DocumentController::SaveDocumentAs() {
  FileChooserRequest request;
  request.save = true;
  request.folder = Folder(m_path);
  request.fileName = m_path.empty() ? std::wstring(kUntitled) + L".hdxc" : FileName(m_path);
  request.filter = kDocumentFilter;
  std::wstring path;
  if (!GetPrompter().ChooseFile(request, &path) || path.empty()) return false;
  return SaveDocumentTo(path);
}

bool DocumentController::SaveDocumentTo(const std::wstring& path, std::wstring* why) {
  if (why) why->clear();
  const std::string native = platform::EncodeOsName(path);
  // Held from the check to the rename, so no other writer's save comes
  // between them. A lock file that cannot be made where the document
  // cannot be saved either is the save's to refuse, in its words.
  platform::FileLock lock;
  const platform::FileLock::Result locked =
      m_lock.Holds(native) ? platform::FileLock::Result::kLocked : lock.Lock(native, false);
  if (locked == platform::FileLock::Result::kBusy ||
      (locked == platform::FileLock::Result::kFailed && DocumentCanBeSaved(path, nullptr))) {
    const std::wstring text = LockRefusedText(path, lock);
    GetPrompter().Message(text, L"Harrowdex", MessageButtons::Ok, MessageIcon::Error);
    if (why) *why = text;
    return false;
  }
  // A file gone since is no one's work lost; one made since is.
  const platform::FileStamp now = platform::StampOf(native);
  if (path == m_stampPath && now.present && now != m_stamp) {
    const std::wstring text = ChangedOnDiskText(path);
    if (GetPrompter().Message(text + L"\n上書きすると、その変更は失われます。上書きしますか?", L"上書きの確認",
                              MessageButtons::YesNoDefaultNo, MessageIcon::Warning) != MessageAnswer::Yes) {
      if (why) *why = text;
      return false;
    }
  }
  if (!SaveDocumentFile(m_doc, path, why)) return false;
  m_stampPath = path;
  m_stamp = platform::StampOf(native);
  SetPathName(path);
  return true;
}

void DocumentController::CloseDocument() {
  m_doc.OnCloseDocument();
  m_path.clear();
  m_stampPath.clear();
  m_stamp = platform::FileStamp();
  if (m_onTitleChanged) m_onTitleChanged();
}

}  // namespace hdx
