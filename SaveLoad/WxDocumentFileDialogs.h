// The document's loading and saving dialogs as windows: CLoadingDlg and
// CSavingDlg run modally over the program's message bridge. Install one
// with hdx::SetDocumentFileDialogs once the main window exists.
#pragma once

#include "SaveLoad/DocumentFileDialogs.h"

class wxWindow;

namespace fqx {
class MessageBridge;
}

class WxDocumentFileDialogs : public hdx::DocumentFileDialogs {
 public:
  // `parent` owns the dialogs (null: the application's top window); it and
  // `bridge` must outlive this object.
  WxDocumentFileDialogs(wxWindow* parent, fqx::MessageBridge& bridge) : m_parent(parent), m_bridge(bridge) {}

  hdx::FileJobEnd RunLoading(HDXDoc& doc, const std::wstring& path, uint64_t bodyOffset,
                             hdx::CatalogFileStatus* status) override;
  hdx::FileJobEnd RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                            hdx::ThumbChunkSource* thumbs, hdx::CatalogFileStatus* status) override;

 private:
  wxWindow* Parent() const;

  wxWindow* m_parent;
  fqx::MessageBridge& m_bridge;
};
