#include "SaveLoad/DocumentController.h"

#include "Catalog/HDXDoc.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentFileService.h"
#include "libfqx/text/fqx_format.h"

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
  if (m_onTitleChanged) m_onTitleChanged();
  if (m_onDocumentReplaced) m_onDocumentReplaced();
  return true;
}

bool DocumentController::OpenDocument(const std::wstring& path, std::wstring* why) {
  if (why) why->clear();
  if (!SaveModified()) return false;
  if (!OpenDocumentFile(m_doc, path, why)) return false;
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
  if (!SaveDocumentFile(m_doc, path, why)) return false;
  SetPathName(path);
  return true;
}

void DocumentController::CloseDocument() {
  m_doc.OnCloseDocument();
  m_path.clear();
  if (m_onTitleChanged) m_onTitleChanged();
}

}  // namespace hdx
