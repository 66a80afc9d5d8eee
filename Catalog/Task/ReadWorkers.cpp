#include "Catalog/Task/ReadWorkers.h"

#include <stdlib.h>

#include <algorithm>

#include "Catalog/Task/CreateThumbModule.h"
#include "Main/LogHold.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"

namespace hdx::MakeCatalog {
namespace {

// A new folder (0700) of the worker's own inside `base`, or in the
// process's temporary folder when `base` is empty; empty on failure.
std::wstring MakeWorkerFolder(const std::wstring& base) {
  if (base.empty()) return platform::ProcessTempFolder().MakeTempFolder(L"HDXREAD");
  std::string pattern = platform::EncodeOsName(base);
  if (pattern.back() != '/') pattern += '/';
  pattern += "HDXREADXXXXXX";
  if (!mkdtemp(pattern.data())) return std::wstring();
  return platform::DecodeOsName(pattern);
}

}  // namespace

ReadWorkers::ReadWorkers(const std::vector<ReadFileModulePtr>& chain, size_t count, const std::wstring& extractFolder,
                         fqx::FqxArcMgr* arcMgr) {
  const bool extracts = arcMgr != nullptr;
  bool makesThumbnails = false;
  for (const ReadFileModulePtr& module : chain)
    if (dynamic_cast<CreateThumbModule*>(module.get())) makesThumbnails = true;
  const bool needsFolder = makesThumbnails || (extracts && !extractFolder.empty());
  // Lines of module copies would come once per worker: they are dropped.
  HeldLogLines dropped;
  ScopedLogHold hold(&dropped);
  for (size_t i = 0; i < std::max<size_t>(count, 1); ++i) {
    std::wstring folder = needsFolder ? MakeWorkerFolder(extractFolder) : std::wstring();
    if (needsFolder && folder.empty() && i > 0) break;
    ReadWorker worker;
    worker.folder = folder;
    for (const ReadFileModulePtr& module : chain) {
      ReadFileModulePtr copy = i == 0 ? nullptr : module->MakeWorkerCopy();
      worker.chain.push_back(copy ? copy : module);
    }
    for (const ReadFileModulePtr& module : worker.chain)
      if (auto* thumbs = dynamic_cast<CreateThumbModule*>(module.get())) worker.thumbs = thumbs;
    // Without a folder of its own the one worker keeps the run's.
    worker.file.extractFolder = folder.empty() ? extractFolder : folder + L"/";
    worker.file.shared = &m_extraction;
    if (extracts && i > 0) {
      fqx::FqxPtr<fqx::FqxArcMgr> copy = fqx::FqxAdopt(fqx::CloneFqxArcMgr(*arcMgr, FQX_HERE));
      worker.file.arcMgr = copy.get();
      if (copy) m_arcCopies.push_back(std::move(copy));
    }
    if (worker.thumbs) worker.thumbs->HoldRecords(folder.empty() ? std::wstring() : folder + L"/thumb.jpg");
    m_workers.push_back(std::move(worker));
  }
}

ReadWorkers::~ReadWorkers() {
  HeldLogLines dropped;
  ScopedLogHold hold(&dropped);
  for (ReadWorker& worker : m_workers) {
    // The copies go first: the first worker's modules are the task's.
    worker.chain.clear();
    if (!worker.folder.empty()) platform::ProcessTempFolder().RemoveTree(worker.folder);
  }
}

const wchar_t* ReadWorkers::Label(size_t module) const {
  return module < m_workers[0].chain.size() ? m_workers[0].chain[module]->GetLabel() : L"";
}

CThumbDB* ReadWorkers::ThumbStore() const { return m_workers[0].thumbs ? m_workers[0].thumbs->Store() : nullptr; }

}  // namespace hdx::MakeCatalog
