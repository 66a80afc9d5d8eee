/*
 * Builds a synthetic catalog document in memory and saves it through the program's own writer and
 * compressor threads, timing each stage. MakeLargeDocument draws every name-independent value
 * (times, sizes, digests) from one fixed-seed generator, so the same arguments always give the
 * same document. SaveLargeDocument runs the writer to completion before starting the compressor;
 * both share one save job, and the job's temporary path still holds the writer's output when the
 * function returns.
 */
#include "support/large_document.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"

namespace bench {

// Folders count toward `items`: with items 1000 and catalogs 100, perCatalog is 10, and each
// catalog opens with a folder at n 0. Catalogs keep being made until `made` reaches total, so 1050
// items in 100 catalogs yields 105 catalogs.
std::unique_ptr<HDXDoc> MakeLargeDocument(uint64_t items, uint32_t catalogs, uint64_t largestFolder) {
  auto doc = std::make_unique<HDXDoc>();
  std::mt19937_64 gen(42);
  const uint64_t perCatalog = std::max<uint64_t>(items / std::max<uint32_t>(catalogs, 1), 1);
  // Raising the floor to 49 keeps first - 49 from wrapping below zero. For example, largestFolder
  // 200 adds 151 items to the total and to the first catalog.
  const uint64_t first = std::max<uint64_t>(largestFolder, 49);  // files in the first catalog's first folder
  const uint64_t total = items + (first - 49);
  uint64_t made = 0;
  for (uint32_t id = 1; made < total; ++id) {
    hdx::CatalogPtr c = doc->CreateCatalog();
    c->m_id = id;
    c->m_name = L"Volume " + std::to_wstring(id);
    c->m_rootPath = L"/media/disk" + std::to_wstring(id);
    c->m_volumeName = L"DISK" + std::to_wstring(id);
    c->m_diskTotal = uint64_t{1} << 40;
    std::shared_ptr<hdx::CatalogFolder> folder;
    const uint64_t count = id == 1 ? perCatalog + (first - 49) : perCatalog;
    uint64_t folders = 0, nextFolder = 0;
    for (uint64_t n = 0; n < count && made < total; ++n, ++made) {
      std::shared_ptr<hdx::CatalogItem> item;
      // Because n starts at 0, the first entry of every catalog is a folder, so `folder` is set
      // before any file is added to it.
      if (n == nextFolder) {
        folder = std::make_shared<hdx::CatalogFolder>();
        folder->SetName(L"DCIM_" + std::to_wstring(folders));
        folder->m_updateTime = 133000000000000000ull + gen() % 1000000000000ull;
        c->m_root->AddChild(folder, c->NewItemId());
        // After a folder at n, the next one comes 1 + 49 entries later, which gives a folder at
        // every 50th item. Only the first folder of catalog 1 holds `first` files.
        nextFolder = n + 1 + (id == 1 && folders == 0 ? first : 49);
        ++folders;
        continue;
      }
      item = std::make_shared<hdx::CatalogItem>();
      wchar_t name[32];
      std::swprintf(name, 32, L"IMG_%06llu.jpg", static_cast<unsigned long long>(n));
      item->SetName(name);
      item->m_size = gen() % 20000000;
      item->m_attributes = 0x20;
      item->m_createTime = 133000000000000000ull + gen() % 1000000000000ull;
      item->m_updateTime = item->m_createTime + gen() % 1000000000;
      item->m_accessTime = item->m_updateTime;
      if (n % 4 == 0) {
        uint8_t md5[16];
        for (uint8_t& b : md5) b = static_cast<uint8_t>(gen());
        item->SetDigestBytes(hdx::DigestKind::Md5, md5);
      }
      folder->AddChild(item, c->NewItemId());
    }
    doc->m_catalogs.push_back(c);
  }
  return doc;
}

// On any failure the function returns with ok still false, together with whatever times were
// already filled in.
SavedDocument SaveLargeDocument(HDXDoc& doc, const std::string& target) {
  using Clock = std::chrono::steady_clock;
  SavedDocument saved;
  hdx::CatalogSaveJob job;
  job.document = &doc;
  job.tempPath = platform::ProcessTempFolder().MakeTempFile(L"HDX");
  job.targetPath = platform::DecodeOsName(target);
  if (job.tempPath.empty()) return saved;
  const auto start = Clock::now();
  {
    CWriteCatalogThread writer(job);
    if (!writer.Start()) return saved;
    writer.Wait();
    if (!writer.Status().ok()) return saved;
  }
  // The writer's scope has already closed here, so the time includes the writer object's
  // destruction.
  saved.writeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  {
    CCompressThread compress(job);
    if (!compress.Start()) return saved;
    compress.Wait();
    if (!compress.Status().ok()) return saved;
  }
  // This is measured from the same start, so it covers the writer and the compressor together.
  saved.saveSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  saved.uncompressed = platform::EncodeOsName(job.tempPath);
  saved.ok = true;
  return saved;
}

}  // namespace bench
