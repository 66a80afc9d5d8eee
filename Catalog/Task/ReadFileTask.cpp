#include "Catalog/Task/ReadFileTask.h"

#include <memory>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/CorrespondingItemIndex.h"
#include "Catalog/Task/CalcHashModule.h"
#include "Catalog/Task/CreateThumbModule.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/ReadExifModule.h"
#include "Catalog/Task/ReadFileLog.h"
#include "Catalog/Task/ReadMp3TagModule.h"
#include "Catalog/Task/ReadVideoCodecModule.h"
#include "Main/MakeCatalogPreset.h"
#include "Main/TextLog.h"
#include "libfqx/arc/fqx_arc_mgr.h"

namespace hdx::MakeCatalog {
namespace {

// No file of a removable volume stays open once the task is over.
class ReleaseReadersAtEnd {
 public:
  explicit ReleaseReadersAtEnd(fqx::FqxArcMgr* arcMgr) : m_arcMgr(arcMgr) {}
  ~ReleaseReadersAtEnd() {
    if (m_arcMgr) m_arcMgr->ReleaseExtractReaders();
  }
  ReleaseReadersAtEnd(const ReleaseReadersAtEnd&) = delete;
  ReleaseReadersAtEnd& operator=(const ReleaseReadersAtEnd&) = delete;

 private:
  fqx::FqxArcMgr* m_arcMgr;
};

}  // namespace

ReadFileTask::ReadFileTask() = default;
ReadFileTask::~ReadFileTask() = default;

std::vector<ReadFileModulePtr> ReadFileTask::BuildModules(const MakeCatalogContext& context) {
  std::vector<ReadFileModulePtr> modules;
  if (!context.preset) return modules;
  const MakeCatalogPreset& preset = *context.preset;
  // Digests come first: in update mode the later modules ask whether a file
  // is unchanged, and that compares the new digests with the old.
  if (preset.HashCRC32 || preset.HashMD5 || preset.HashSHA1 || preset.HashSHA2_256 || preset.HashSHA2_512)
    modules.push_back(std::make_shared<CalcHashModule>());
  if (preset.OptionMp3Tag) modules.push_back(std::make_shared<ReadMp3TagModule>(context.programFolder));
  if (preset.OptionExif) modules.push_back(std::make_shared<ReadExifModule>());
  if (preset.OptionVideoCodec) modules.push_back(std::make_shared<ReadVideoCodecModule>(context.programFolder));
  if (preset.ThumbImage || preset.ThumbVideo)
    modules.push_back(std::make_shared<CreateThumbModule>(context.thumbStore, context.framepickPath));
  return modules;
}

int ReadFileTask::Run() {
  if (!m_built && m_context && m_context->preset) {
    m_modules = BuildModules(*m_context);
    m_built = true;
  }
  if (!m_context || !m_context->catalog || !m_context->catalog->GetRootFolder()) return -1;
  if (m_modules.empty()) return 0;
  m_filesRead = 0;
  ReleaseReadersAtEnd release(m_context->arcMgr);
  ReadFileLog log(GetTextLog().GetPath());
  // Every file of a re-scan looks for itself in the previous tree: indexed
  // once, so a folder of many files is not searched once per file.
  std::unique_ptr<CorrespondingItemIndex> oldItems;
  if (m_context->update && m_context->oldRoot)
    oldItems = std::make_unique<CorrespondingItemIndex>(m_context->oldRoot.get());

  // Scan-time paths are made as the walk goes and held by an item only
  // while it is read (an archive while its members are).
  struct Frame {
    CatalogFolder* folder;
    size_t next;
    std::wstring path;  // ends with "/"; empty inside an archive
  };
  std::wstring rootPath = m_context->rootPath;
  if (rootPath.empty() || rootPath.back() != L'/') rootPath += L'/';
  std::vector<Frame> stack;
  stack.push_back({m_context->catalog->GetRootFolder().get(), 0, rootPath});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.folder->Children().size()) {
      if (top.folder->m_kind == ITEM_KIND_ARCHIVE) top.folder->ClearLocalPath();
      stack.pop_back();
      continue;
    }
    if (IsCancelled()) return -1;
    const CatalogItemPtr item = top.folder->Children()[top.next++];
    const std::wstring path = top.path.empty() ? std::wstring() : top.path + item->m_name;
    if (item->m_kind == ITEM_KIND_FOLDER) {
      stack.push_back({static_cast<CatalogFolder*>(item.get()), 0, path.empty() ? path : path + L'/'});
    } else {
      if (!path.empty()) item->SetLocalPath(path);
      ReadItem(item, oldItems.get());
      log.AddLine(L"ReadFile: " + GetCurrentPath());
      SetStepLabel(L"");
      if (item->m_kind == ITEM_KIND_ARCHIVE)
        stack.push_back({static_cast<CatalogFolder*>(item.get()), 0, std::wstring()});
      else
        item->ClearLocalPath();
    }
    ReportProgress();
  }
  return IsCancelled() ? -1 : 0;
}

void ReadFileTask::ReadItem(const CatalogItemPtr& item, CorrespondingItemIndex* oldItems) {
  const CatalogFolder* archive = GetArchiveFolder(item.get());
  if (!archive) {
    ++m_filesRead;
    SetPercent(m_filesRead, m_context->fileCount.load());
    SetCurrentPath(item->GetLocalPath());
  } else {
    SetCurrentPath(archive->GetLocalPath() + L"/" + item->m_name);
  }
  ReadFileItem file(item, this, m_context, oldItems);
  for (const ReadFileModulePtr& module : m_modules) {
    if (m_context->showDetail) SetStepLabel(module->GetLabel());
    module->Run(&file);
  }
}

}  // namespace hdx::MakeCatalog
