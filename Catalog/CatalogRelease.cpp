#include "Catalog/CatalogRelease.h"

#include <memory>
#include <utility>

#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdx {
namespace {

// Below this many items a thread costs more than it saves.
constexpr uint64_t kItemsWorthAThread = 20000;

class CatalogReleaseThread : public fqx::FqxMfcThread {
 public:
  explicit CatalogReleaseThread(std::vector<CatalogPtr> catalogs) : m_catalogs(std::move(catalogs)) {}
  ~CatalogReleaseThread() override { StopAndWait(); }
  uint32_t Run() override {
    std::vector<CatalogPtr>().swap(m_catalogs);
    return 0;
  }

 private:
  std::vector<CatalogPtr> m_catalogs;
};

struct Releases {
  std::vector<std::unique_ptr<CatalogReleaseThread>> workers;
  // A program that never waited still joins them before the heap goes.
  ~Releases() { workers.clear(); }
};

Releases& GetReleases() {
  static Releases releases;
  return releases;
}

}  // namespace

void ReleaseCatalogs(std::vector<CatalogPtr> catalogs) {
  uint64_t items = 0;
  for (const CatalogPtr& catalog : catalogs)
    if (catalog) items += catalog->m_nextItemId;
  if (items < kItemsWorthAThread) return;  // dropped here, on leaving
  std::vector<std::unique_ptr<CatalogReleaseThread>>& workers = GetReleases().workers;
  std::erase_if(workers, [](const std::unique_ptr<CatalogReleaseThread>& worker) { return worker->WaitFor(0); });
  auto worker = std::make_unique<CatalogReleaseThread>(std::move(catalogs));
  // Without a thread the worker's destructor drops them here.
  if (worker->Start()) workers.push_back(std::move(worker));
}

void WaitForCatalogReleases() { GetReleases().workers.clear(); }

}  // namespace hdx
