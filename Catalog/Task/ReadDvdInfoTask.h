// The DVD information task, the first of a run when the preset asks for it:
// queries the optical drive behind the run's mount point and stores the
// disc's physical format information and its pre-recorded information in
// lead-in as catalog records. A drive that is no optical one, a disc that is
// no DVD and short answers record nothing; a device the user may not open
// gives one log-panel line. The run always goes on.
#pragma once

#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/Task/DvdDeviceQuery.h"
#include "Catalog/Task/MakeCatalogTask.h"

namespace hdx::MakeCatalog {

// Turns disc-structure records of formats 00h and 0Eh into the catalog's
// DVD records. A new record replaces the catalog's records of its name, so
// a re-scan never leaves stale disc data in front of the new.
class DvdInfoReceiver : public DeviceQueryInfoReceiver {
 public:
  explicit DvdInfoReceiver(CatalogPtr catalog) : m_catalog(std::move(catalog)) {}
  void Receive(const DeviceQueryRecord& record) override;
  bool WantsQuery(int kind) override { return kind == 10 || kind == 15 || kind == 18; }

 private:
  void Replace(std::shared_ptr<CatalogExtension> record);

  CatalogPtr m_catalog;
};

class ReadDvdInfoTask : public MakeCatalogTask {
 public:
  // -1 without a context; otherwise 0, whatever the device answered.
  int Run() override;
  const wchar_t* GetLabel() const override { return L"[ DVD の情報を取得しています... ]"; }
};

// The block device mounted at `mountPoint` when it is an optical drive,
// else empty.
std::wstring OpticalDeviceOf(const std::wstring& mountPoint);

}  // namespace hdx::MakeCatalog
