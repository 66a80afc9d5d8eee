// The DVD information task's device queries run by the device layer
// (libfqx_devctl::DeviceQuery): its disc-structure records are handed on as
// the task's records. Installed at start-up with
// SetDvdDeviceQueryFactory(MakeDevctlDvdDeviceQuery).
#pragma once

#include <memory>

#include "Catalog/Task/DvdDeviceQuery.h"

namespace hdx::MakeCatalog {

std::unique_ptr<DvdDeviceQuery> MakeDevctlDvdDeviceQuery();

}  // namespace hdx::MakeCatalog
