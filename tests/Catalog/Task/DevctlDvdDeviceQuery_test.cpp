// The DVD information task's device query over the device layer: a device
// that does not open is refused with its reason, and nothing is queried.
#include "Catalog/Task/DevctlDvdDeviceQuery.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace {

using namespace hdx::MakeCatalog;

class CountingReceiver : public DeviceQueryInfoReceiver {
 public:
  void Receive(const DeviceQueryRecord&) override { ++records; }
  bool WantsQuery(int) override { return true; }
  int records = 0;
};

TEST(DevctlDvdDeviceQuery, AMissingDeviceIsRefusedWithItsReason) {
  hdxtest::TempDir dir;
  std::unique_ptr<DvdDeviceQuery> query = MakeDevctlDvdDeviceQuery();
  ASSERT_NE(nullptr, query);
  EXPECT_EQ(ENOENT, query->Open(dir.WFile("no-such-device")));
  EXPECT_NE(0, query->Open(L""));
  CountingReceiver receiver;
  query->Query(receiver);
  query->Close();
  EXPECT_EQ(0, receiver.records);
}

}  // namespace
