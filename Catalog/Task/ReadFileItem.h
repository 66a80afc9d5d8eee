// The file item the file-reading task hands its modules: one item of the
// new tree, the run's context, the matching item of the previous tree in
// update mode, and for an archive member a copy extracted on demand.
//
// The copy is written under the member's cleaned base name into the run's
// extraction folder (inside the private temporary folder) and only that
// copy is deleted when the file item goes, so it lives while the modules
// read one file.
#pragma once

#include <atomic>
#include <string>

#include "Catalog/Task/ReadFileModule.h"

namespace hdx::MakeCatalog {

class MakeCatalogTask;

class ReadFileItem : public IReadFileItem {
 public:
  // `task` reports the progress; both it and `context` outlive the item.
  ReadFileItem(CatalogItemPtr item, MakeCatalogTask* task, MakeCatalogContext* context);
  ~ReadFileItem() override;
  ReadFileItem(const ReadFileItem&) = delete;
  ReadFileItem& operator=(const ReadFileItem&) = delete;

  MakeCatalogContext* GetContext() override { return m_context; }
  const CatalogItemPtr& GetItem() override { return m_item; }
  CatalogItem* GetOldItem() override { return m_oldItem; }
  int NeedsRead() override;
  int PrepareFile() override;
  std::wstring GetLocalPath() override { return m_localPath; }
  void Progress() override;
  const std::atomic<bool>* CancelFlag() override;

 private:
  void RemoveCopy();

  CatalogItemPtr m_item;
  CatalogItem* m_oldItem = nullptr;
  MakeCatalogTask* m_task;
  MakeCatalogContext* m_context;
  std::wstring m_localPath;
  int m_extracted = 0;
  int m_needsRead = 1;
  int m_needsReadKnown = 0;
};

// The name an archive member's copy gets: the last part of `memberPath`
// (parts end at "/" or "\"); false for a path that must not be extracted
// (empty, absolute, with a ".." part, or ending in a separator, "." or "..").
bool ExtractedCopyName(const std::wstring& memberPath, std::wstring* name);

}  // namespace hdx::MakeCatalog
