/*
 * Checks how DVD structure answers become catalog records, and how the DVD task picks a drive and
 * asks it. DvdInfoReceiver takes answers of (kind, format, bytes, size) and adds a physical-format
 * record or a lead-in record to its catalog. The table test shows which claimed lengths and
 * formats it accepts. FakeQuery stands in for the drive through SetDvdDeviceQueryFactory, and
 * every instance it creates shares the fixture's one Script. The DvdTask fixture swaps the factory
 * in SetUp and restores it in TearDown, and its fake mount table holds an iso9660 disc and an ext4
 * disk.
 */
#include "Catalog/Task/ReadDvdInfoTask.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/ScanHarness.h"
#include "libfqx/shell/fake_volume_system.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// A response to READ DVD STRUCTURE: the claimed length, two reserved bytes
// and `structure` bytes numbered from 4 (byte i is i * 7 + 1).
std::vector<uint8_t> Response(int claimed, size_t structure) {
  // Bytes 2 and 3 stay zero as the reserved pair. For example, Response(19, 17) gives 21 bytes,
  // with r[0] = 0 and r[1] = 19.
  std::vector<uint8_t> r(4 + structure);
  // The claimed length is split big-endian over bytes 0 and 1, so 2050 becomes 0x08, 0x02.
  r[0] = static_cast<uint8_t>(claimed >> 8);
  r[1] = static_cast<uint8_t>(claimed);
  // The cast keeps the low eight bits, so byte 40 holds 281 mod 256 = 25.
  for (size_t i = 4; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i * 7 + 1);
  return r;
}

template <class T>
std::vector<std::shared_ptr<T>> Records(const Catalog& catalog) {
  std::vector<std::shared_ptr<T>> out;
  for (const auto& e : catalog.m_extensions)
    if (auto r = std::dynamic_pointer_cast<T>(e)) out.push_back(r);
  return out;
}

TEST(DvdInfoReceiver, RecordsByFormatAndLength) {
  struct Case {
    const char* name;
    int kind, format, claimed;
    size_t structure;  // bytes after the header the device transferred
    bool physical, leadIn;
  };
  // In these rows the smallest accepted claim is the structure bytes plus two (17 + 2 = 19 for
  // physical, 64 + 2 = 66 for lead-in), one less is refused, and a claim larger than what was sent
  // is refused too.
  const Case cases[] = {
      {"physical at its least", 33, 0x00, 19, 17, true, false},
      {"physical one short", 33, 0x00, 18, 17, false, false},
      {"physical claimed longer than sent", 33, 0x00, 2050, 16, false, false},
      {"lead-in at its least", 33, 0x0E, 66, 64, false, true},
      {"lead-in one short", 33, 0x0E, 65, 64, false, false},
      {"claimed length below 2", 33, 0x00, 1, 40, false, false},
      {"claimed length 0", 33, 0x0E, 0, 80, false, false},
      {"other format", 33, 0x01, 2050, 40, false, false},
      {"other kind", 10, 0x00, 2050, 40, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh catalog for each row, so the counts below start at zero.
    auto catalog = std::make_shared<Catalog>();
    DvdInfoReceiver receiver(catalog);
    const std::vector<uint8_t> r = Response(c.claimed, c.structure);
    receiver.Receive({c.kind, c.format, r.data(), r.size()});
    // Comparing with == 1 checks for exactly one record, so a duplicate add would fail as well.
    EXPECT_EQ(c.physical, Records<CatalogExtensionDvdPhysicalFormatInfo>(*catalog).size() == 1);
    EXPECT_EQ(c.leadIn, Records<CatalogExtensionDvdPreRecordedInfoInLeadIn>(*catalog).size() == 1);
  }
  // A receiver with no catalog is only asked WantsQuery. Of kinds 0 to 39, just 10, 15 and 18
  // answer true.
  DvdInfoReceiver receiver(nullptr);
  for (int kind = 0; kind < 40; ++kind)
    EXPECT_EQ(kind == 10 || kind == 15 || kind == 18, receiver.WantsQuery(kind)) << kind;
}

TEST(DvdInfoReceiver, FieldsOfAPressedDisc) {
  std::vector<uint8_t> r = Response(2050, 2048);
  // The expectations below read byte 4 as book type in the high nibble and version in the low one.
  r[4] = 0x01;  // DVD-ROM, part version 1
  r[5] = 0xF2;  // disc size 7 of 3 bits, maximum rate 2
  r[6] = 0x31;  // one more layer, track path 1, layer type 1
  r[7] = 0x10;
  // Bytes 9 to 11 form the 24-bit starting sector big-endian, 0x030000.
  r[9] = 0x03, r[10] = 0x00, r[11] = 0x00;
  // Bytes 13 to 15 likewise give the end sector, 0x243FFF.
  r[13] = 0x24, r[14] = 0x3F, r[15] = 0xFF;
  // The top bit of byte 20 becomes BCA = 1.
  r[20] = 0x80;
  auto catalog = std::make_shared<Catalog>();
  DvdInfoReceiver receiver(catalog);
  receiver.Receive({kDiscStructureRecord, 0x00, r.data(), r.size()});
  const auto records = Records<CatalogExtensionDvdPhysicalFormatInfo>(*catalog);
  ASSERT_EQ(1u, records.size());
  const DvdPhysicalFormatInfo info = DvdPhysicalFormatInfo::Unpack(records[0]->m_block);
  EXPECT_EQ(0, info.BookType);
  EXPECT_EQ(1, info.BookVersion);
  EXPECT_EQ(7, info.DiskSize);
  EXPECT_EQ(2, info.MaximumRate);
  EXPECT_EQ(1, info.NumberOfLayers);
  EXPECT_EQ(1, info.TrackPath);
  EXPECT_EQ(0x030000u, info.StartingDataSector);
  EXPECT_EQ(0x243FFFu, info.EndDataSector);
  EXPECT_EQ(1, info.BCA);
  // A format 0x00 answer yields only the physical record.
  EXPECT_TRUE(Records<CatalogExtensionDvdPreRecordedInfoInLeadIn>(*catalog).empty());
}

// A fake drive: replays the answers it was given, or fails to open.
class FakeQuery : public DvdDeviceQuery {
 public:
  // Lives in the fixture, so a test can read what the fake saw after the task has destroyed it.
  struct Script {
    int openError = 0;
    std::vector<std::pair<int, std::vector<uint8_t>>> answers;  // format, response
    std::wstring opened;
    bool closed = false;
  };
  // The script is borrowed, not owned; it must outlive every FakeQuery.
  explicit FakeQuery(Script* script) : m_script(script) {}
  // Records the device path the task resolved. A nonzero openError makes the open fail with that
  // code.
  int Open(const std::wstring& device) override {
    m_script->opened = device;
    return m_script->openError;
  }
  // Replays every scripted answer in order, each under kDiscStructureRecord.
  void Query(DeviceQueryInfoReceiver& receiver) override {
    for (const auto& [format, response] : m_script->answers)
      receiver.Receive({kDiscStructureRecord, format, response.data(), response.size()});
  }
  void Close() override { m_script->closed = true; }

 private:
  Script* m_script;
};

class DvdTask : public testing::Test {
 protected:
  void SetUp() override {
    // Two mounts: /dev/sr0 as iso9660 on /media/disc and /dev/sda1 as ext4 on /data.
    m_volumes.mountInfo =
        "30 1 11:0 / /media/disc ro - iso9660 /dev/sr0 ro\n"
        "31 1 8:1 / /data rw - ext4 /dev/sda1 rw\n";
    m_volumes.facts["/media/disc"] = {true, true, false, true};
    m_volumes.facts["/data"] = {true, false, false, false};
    // Each call builds a new FakeQuery on the shared script. The factory in place before is kept
    // so TearDown can put it back.
    m_previous = SetDvdDeviceQueryFactory([this] { return std::make_unique<FakeQuery>(&m_script); });
  }
  // Restoring keeps the fake from leaking into other tests.
  void TearDown() override { SetDvdDeviceQueryFactory(m_previous); }

  // Pass the catalog of an earlier run to scan into it again. The run must hold exactly one task
  // and complete.
  std::unique_ptr<ScanRun> Run(const std::wstring& mountPoint, const CatalogPtr& catalog = nullptr) {
    auto run = std::make_unique<ScanRun>();
    run->preset.OptionDvdInfo = 1;
    run->preset.FilterType = 3;  // the DVD task alone
    run->ScanFolder(m_dir.path());
    // Set after ScanFolder, so it replaces the catalog the scan would fill.
    if (catalog) run->Context().catalog = catalog;
    run->drive.m_root = mountPoint;
    run->AddStandardTasks();
    EXPECT_EQ(1u, run->Engine().GetTaskCount());
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  }

  shelltest::FakeVolumeSystem m_volumes;
  FakeQuery::Script m_script;
  DvdDeviceQueryFactory m_previous;
  hdxtest::TempDir m_dir;
};

TEST_F(DvdTask, AnOpticalDriveIsAskedAndReScansReplaceTheRecords) {
  m_script.answers = {{0x00, Response(2050, 2048)}, {0x0E, Response(2050, 2048)}};
  std::unique_ptr<ScanRun> first = Run(L"/media/disc");
  // The task found the device for /media/disc in the mount table.
  EXPECT_EQ(L"/dev/sr0", m_script.opened);
  EXPECT_TRUE(m_script.closed);
  const CatalogPtr catalog = first->Context().catalog;
  const auto physical = Records<CatalogExtensionDvdPhysicalFormatInfo>(*catalog);
  ASSERT_EQ(1u, physical.size());
  EXPECT_EQ(1u, Records<CatalogExtensionDvdPreRecordedInfoInLeadIn>(*catalog).size());

  // A pressed disc's answer now: its physical record replaces the old one;
  // it brings no lead-in record, so the one of the first scan stays.
  m_script.answers = {{0x00, Response(2050, 2048)}};
  // Byte 4 becomes 0x12, so the new record unpacks to book type 1 and can be told from the old
  // one.
  m_script.answers[0].second[4] = 0x12;
  Run(L"/media/disc", catalog);
  const auto again = Records<CatalogExtensionDvdPhysicalFormatInfo>(*catalog);
  ASSERT_EQ(1u, again.size());
  // A new pointer shows the record was replaced, not kept.
  EXPECT_NE(physical[0], again[0]);
  EXPECT_EQ(1, DvdPhysicalFormatInfo::Unpack(again[0]->m_block).BookType);
  EXPECT_EQ(1u, Records<CatalogExtensionDvdPreRecordedInfoInLeadIn>(*catalog).size());
}

TEST_F(DvdTask, AHardDiskIsNotAsked) {
  m_script.answers = {{0x00, Response(2050, 2048)}};
  std::unique_ptr<ScanRun> run = Run(L"/data");
  // An empty path means Open was never called for the ext4 mount.
  EXPECT_EQ(L"", m_script.opened);
  EXPECT_TRUE(run->Context().catalog->m_extensions.empty());
}

TEST_F(DvdTask, ADeviceThatCannotBeOpenedIsToldOnceAndTheRunGoesOn) {
  // The open fails with permission denied, and no answer is replayed.
  m_script.openError = EACCES;
  std::unique_ptr<ScanRun> run = Run(L"/media/disc");
  EXPECT_TRUE(run->Context().catalog->m_extensions.empty());
  int lines = 0;
  for (const std::wstring& line : run->mainWindow.lines)
    if (line.find(L"/dev/sr0") != std::wstring::npos) ++lines;
  // The device is named in exactly one log line, though the run still completes.
  EXPECT_EQ(1, lines);
}

TEST(ReadDvdInfoTask, WithoutContext) {
  ReadDvdInfoTask task;
  // With no context, Run returns -1.
  EXPECT_EQ(-1, task.Run());
}

}  // namespace
}  // namespace hdx::MakeCatalog
