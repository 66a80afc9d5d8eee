// HDXDoc's document operations: New and Close on the model itself; Open,
// Save and the header reading passed on to the installed file handler.
#include "Catalog/DocumentFile.h"

#include "Catalog/HDXDoc.h"
#include "Main/PanelRegistry.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::FrameMessage;

namespace hdx {
namespace {

// In use until a handler is installed. Every operation fails, and a header read reports
// kOpenFailed, which HDXDoc::ReadCatalogHeader turns into a "could not open file" error.
class NoFileHandler : public DocumentFileHandler {
 public:
  bool OpenDocument(HDXDoc&, const std::wstring&) override { return false; }
  bool SaveDocument(HDXDoc&, const std::wstring&) override { return false; }
  CatalogHeader ReadCatalogHeader(const std::wstring&, HDXDoc*, const std::wstring&) override {
    CatalogHeader header;
    header.code = CatalogHeaderCode::kOpenFailed;
    return header;
  }
  bool DecompressCatalogContent(const std::wstring&, const std::wstring&, uint64_t) override { return false; }
};

NoFileHandler g_none;
// Null: none installed. The handler is not owned here.
DocumentFileHandler* g_installed = nullptr;

}  // namespace

const char* CatalogHeaderText(CatalogHeaderCode code) {
  switch (code) {
    // Both give the empty text: kOk is no failure, and a refused password ends as password_error
    // instead.
    case CatalogHeaderCode::kOk:
    case CatalogHeaderCode::kPasswordRefused:
      break;
    case CatalogHeaderCode::kOpenFailed:
      return "could not open file";
    case CatalogHeaderCode::kOldVersion:
      return "catalog data is old version. not supported.";
    case CatalogHeaderCode::kNotDocument:
      return "Illegal catalog data format.";  // the reader's line for such a header
    case CatalogHeaderCode::kBroken:
      return "catalog data is broken";
    case CatalogHeaderCode::kContentUnreadable:
      return "could not read content";
  }
  return "";
}

DocumentFileHandler& GetDocumentFileHandler() { return g_installed ? *g_installed : g_none; }

DocumentFileHandler* SetDocumentFileHandler(DocumentFileHandler* handler) {
  DocumentFileHandler* previous = g_installed;
  g_installed = handler;
  return previous;
}

}  // namespace hdx

uint64_t HDXDoc::ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath,
                                   hdx::ThumbArea* thumbs) {
  // The handler's code chooses the outcome. A refused password becomes password_error, and any
  // other failure becomes a runtime_error with CatalogHeaderText's line; for example, kBroken
  // gives "catalog data is broken".
  const hdx::CatalogHeader header = hdx::GetDocumentFileHandler().ReadCatalogHeader(path, doc, tempPath);
  if (header.code == hdx::CatalogHeaderCode::kPasswordRefused) throw hdx::password_error();
  if (!header.ok()) throw std::runtime_error(hdx::CatalogHeaderText(header.code));
  // `thumbs` may be null when the caller has no use for the store's place.
  if (thumbs) *thumbs = header.thumbs;
  return header.bodyOffset;
}

bool HDXDoc::DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath,
                                      uint64_t offset) {
  return hdx::GetDocumentFileHandler().DecompressCatalogContent(tempPath, catalogPath, offset);
}

bool HDXDoc::OnNewDocument() {
  // DeleteContents announces the clear and resets the ids. The digest and the tag list, which it
  // keeps, are cleared here for the new document.
  DeleteContents();
  SetModifiedFlag(false);
  m_thumbRebuildNeeded = 0;
  m_passwordDigest.clear();
  m_tagList.clear();
  hdx::g_nextCategoryId = 1;
  GetThumbDB().Close();
  // The document is made current before the reset message and the NEW event, so their receivers
  // find it through g_pCurrentDoc.
  g_pCurrentDoc = this;
  BroadcastToPanels(FrameMessage::WM_APP_DOCUMENT_RESET);
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_NEW, nullptr);
  return true;
}

bool HDXDoc::OnOpenDocument(const std::wstring& path) { return hdx::GetDocumentFileHandler().OpenDocument(*this, path); }

// Runs on the loaded document before it is shown. AddCatalogWithId built no levels, so they are
// built here for every catalog.
void HDXDoc::PrepareOpenedCatalogs() {
  for (const hdx::CatalogPtr& catalog : m_catalogs) {
    BuildLevels(*catalog);
    ComputeFolderSizesIfShown(*catalog);
  }
}

void HDXDoc::TakeOpenedContents(HDXDoc& loaded) {
  DeleteContents();
  UpdateAllViews(nullptr, hdx::UPDATE_HINT_CLEAR);
  m_thumbRebuildNeeded = 0;
  // The root category is shared with `loaded`, while the catalogs are moved out of it.
  m_rootCategory = loaded.m_rootCategory;
  m_catalogs = std::move(loaded.m_catalogs);
  m_lastChangedCatalogId = loaded.m_lastChangedCatalogId;
  m_passwordDigest = loaded.m_passwordDigest;
  // Sets the next ids from the catalogs and categories just taken and rebuilds the tag list that
  // AddCatalogWithId skipped.
  FixIdsAfterLoad();
  SetModifiedFlag(false);
  g_pCurrentDoc = this;
  BroadcastToPanels(FrameMessage::WM_APP_DOCUMENT_RESET);
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_OPENED, nullptr);
}

bool HDXDoc::OnSaveDocument(const std::wstring& path) { return hdx::GetDocumentFileHandler().SaveDocument(*this, path); }

void HDXDoc::OnCloseDocument() {
  // Panels hear of the close while g_pCurrentDoc still points here; only after that is the pointer
  // cleared and the content dropped.
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_CLOSED, nullptr);
  g_pCurrentDoc = nullptr;
  DeleteContents();
  SetModifiedFlag(false);
}
