/*
 * Shows the loading or saving dialog modally, filled from the caller's arguments, and turns its
 * result and last status into a FileJobEnd, copying the status out when the caller asks for it.
 */
#include "SaveLoad/WxDocumentFileDialogs.h"

#include <wx/app.h>
#include <wx/window.h>

#include "SaveLoad/LoadingDlg.h"
#include "SaveLoad/SavingDlg.h"

wxWindow* WxDocumentFileDialogs::Parent() const {
  // With no parent given, the application's top window is used, or none if there is no
  // application.
  return m_parent ? m_parent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

namespace {

hdx::FileJobEnd EndOf(int result, const hdx::CatalogFileStatus& status) {
  // Only wxID_OK counts as done; any other result is cancelled when the status says Cancelled, and
  // failed otherwise.
  if (result == wxID_OK) return hdx::FileJobEnd::kDone;
  return status.code == hdx::CatalogFileCode::Cancelled ? hdx::FileJobEnd::kCancelled : hdx::FileJobEnd::kFailed;
}

}  // namespace

hdx::FileJobEnd WxDocumentFileDialogs::RunLoading(HDXDoc& doc, const std::wstring& path, uint64_t bodyOffset,
                                                  hdx::CatalogFileStatus* status) {
  CLoadingDlg dialog(Parent(), m_bridge);
  dialog.m_document = &doc;
  dialog.m_path = path;
  dialog.m_bodyOffset = bodyOffset;
  const int result = dialog.ShowModal();
  // Read after ShowModal returns, so this is the dialog's final status.
  if (status) *status = dialog.LastStatus();
  return EndOf(result, dialog.LastStatus());
}

hdx::FileJobEnd WxDocumentFileDialogs::RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                                      hdx::ThumbChunkSource* thumbs, hdx::CatalogFileStatus* status) {
  CSavingDlg dialog(Parent(), m_bridge);
  dialog.m_document = &doc;
  dialog.m_tempPath = tempPath;
  dialog.m_targetPath = targetPath;
  dialog.m_thumbs = thumbs;
  const int result = dialog.ShowModal();
  if (status) *status = dialog.LastStatus();
  return EndOf(result, dialog.LastStatus());
}
