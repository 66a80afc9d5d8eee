/*
 * Tests the device-inspector dialog against replayed device texts instead of real hardware: the
 * fixture maps three device paths to replay text or to an open failure, and each test builds the
 * dialog from the matching drive list. The first test checks the drive list, the report for each
 * choice and the modal result. Later tests check how the dialog resizes, save a screenshot, and
 * check the report text shown when there are no drives. The replay opener stays installed for the
 * whole test through the scoped member declared after it.
 */
#include "View/DeviceInspectorDlg.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_devctl_replay.h"
#include "support/hex_text.h"
#include "ui/support/GuiTest.h"

namespace {

using hdxtest::HexText;

using namespace libfqx_devctl;

// A DVD drive without a disc and a disk with one partition table.
std::string DvdDrive() {
  // The HexText part is the drive's identification text; the listing in ListsAndInvestigates shows
  // its 0xE9 byte and its dot as spaces.
  return "scsi 120000002800 00 058005021F000000" + HexText("ACME    DVD\xE9RW DRIVE    1.00") + "\n";
}

std::string Disk() {
  std::string sector0(512, '\0');
  // Standard MBR layout: the first partition entry starts at byte 446, with its type byte at +4,
  // its little-endian start sector at +8 (here 1) and its sector count at +12 (here 100); bytes
  // 510-511 carry the 0x55 0xAA boot signature.
  sector0[446 + 4] = '\x83';
  sector0[446 + 8] = 1;
  sector0[446 + 12] = 100;
  sector0[510] = '\x55';
  sector0[511] = '\xAA';
  // The "block 512 200" line becomes the "(     512)        200 sectors" line that
  // ListsAndInvestigates expects in the report.
  return "block 512 200\nscsi 120000002800 00 000005021F000000" + HexText("ATA     ACME DISK       0001") +
         "\nscsi 25000000000000000000 00 000000C700000200\nsector 0 " + HexText(sector0) + "\n";
}

class DeviceInspectorDlgTest : public testing::Test {
 protected:
  DeviceInspectorDlgTest() {
    // Keys are the device paths given in Drives(); "texts" replays a device, while "refused" makes
    // opening fail with EACCES and names the group that may open it.
    m_replays.texts["/dev/sr0"] = DvdDrive();
    m_replays.texts["/dev/sda"] = Disk();
    m_replays.refused["/dev/sdb"] = OpenFailure{EACCES, "disk", ""};
  }
  std::vector<hdx::InspectorDrive> Drives() {
    return {{L"sr0", L"/dev/sr0"}, {L"sda", L"/dev/sda"}, {L"sdb", L"/dev/sdb"}};
  }

  ReplayDeviceOpener m_replays;
  // Members are built in declaration order, so the replays exist before the scope takes their
  // address, and the scope ends before they are destroyed.
  hdxtest::ScopedOpener m_scope{&m_replays};
};

TEST_F(DeviceInspectorDlgTest, ListsAndInvestigates) {
  CDeviceInspectorDlg dialog(nullptr, Drives());
  EXPECT_EQ(L"デバイス情報", dialog.GetTitle().ToStdWstring());
  auto* list = wxDynamicCast(dialog.FindWindow(CDeviceInspectorDlg::IDC_COMBO_DRIVE), wxChoice);
  wxTextCtrl* report = guitest::TextCtrl(&dialog, CDeviceInspectorDlg::IDC_EDIT_REPORT);
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, report);
  ASSERT_EQ(3u, list->GetCount());
  EXPECT_EQ(" sr0 0-0-0 ACME    DVD RW DRIVE    1 00 -       CD/DVD-ROM device RMB",
            list->GetString(0).ToStdString());
  EXPECT_EQ(" sda 0-0-0 ATA     ACME DISK       0001 -    Direct access device FIX",
            list->GetString(1).ToStdString());
  // A drive that cannot be opened is listed by name only, with no identification.
  EXPECT_EQ(" sdb", list->GetString(2).ToStdString());
  EXPECT_EQ((std::vector<std::wstring>{L"/dev/sr0", L"/dev/sda", L"/dev/sdb"}), dialog.DevicePaths());
  // Nothing is selected at first, so the first Investigate click below has no drive to report on.
  EXPECT_EQ(wxNOT_FOUND, list->GetSelection());
  EXPECT_EQ(L"Noto Sans Mono CJK JP", report->GetFont().GetFaceName().ToStdWstring());

  // The script runs while the dialog is modal, and RunModal returns the code the dialog ended
  // with.
  const int result = guitest::RunModal(dialog, [&] {
    guitest::Click(&dialog, CDeviceInspectorDlg::IDC_BUTTON_INVESTIGATE);
    EXPECT_TRUE(report->GetValue().empty());  // nothing chosen

    guitest::Choose(list, 1);
    guitest::Click(&dialog, CDeviceInspectorDlg::IDC_BUTTON_INVESTIGATE);
    const std::string disk = report->GetValue().ToStdString();
    EXPECT_EQ(0u, disk.find("sda    0-0-0 ATA     ACME DISK       0001 - Direct access device")) << disk;
    EXPECT_NE(std::string::npos, disk.find("  IBM HARD-DISK FORMAT    (     512)        200 sectors")) << disk;
    EXPECT_NE(std::string::npos, disk.find(":Linix native")) << disk;
    // The report uses '\n' line endings only.
    EXPECT_EQ(std::string::npos, disk.find('\r'));

    guitest::Choose(list, 2);
    guitest::Click(&dialog, CDeviceInspectorDlg::IDC_BUTTON_INVESTIGATE);
    // The open failure becomes the whole report: the errno text plus the group from OpenFailure.
    EXPECT_EQ("sdb: Permission denied (members of the group \"disk\" may open it)\n",
              report->GetValue().ToStdString());

    guitest::Choose(list, 0);
    guitest::Click(&dialog, CDeviceInspectorDlg::IDC_BUTTON_INVESTIGATE);
    const std::string dvd = report->GetValue().ToStdString();
    EXPECT_EQ(0u, dvd.find("sr0    0-0-0 ACME    DVD RW DRIVE    1 00 - CD/DVD-ROM device")) << dvd;
    // Each investigation replaces the report instead of appending to it.
    EXPECT_EQ(std::string::npos, dvd.find("ACME DISK"));  // only the second report
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
}

TEST_F(DeviceInspectorDlgTest, GrowsButNeverMovesBelowItsFirstSize) {
  // Allocated on the heap because wx top-level windows are freed through Destroy(), as at the end
  // of the test.
  auto* dialog = new CDeviceInspectorDlg(nullptr, Drives());
  guitest::ShowAndPaint(dialog);
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  wxWindow* investigate = dialog->FindWindow(CDeviceInspectorDlg::IDC_BUTTON_INVESTIGATE);
  wxWindow* report = dialog->FindWindow(CDeviceInspectorDlg::IDC_EDIT_REPORT);
  const wxPoint okAt = ok->GetPosition(), investigateAt = investigate->GetPosition();
  const wxSize reportSize = report->GetSize();
  const wxSize first = dialog->GetSize();

  // Shrinking below the first size must leave every control where it was and keep the report's
  // size.
  dialog->SetSize(first.x - 80, first.y - 60);
  guitest::Pump();
  EXPECT_EQ(okAt, ok->GetPosition());
  EXPECT_EQ(investigateAt, investigate->GetPosition());
  EXPECT_EQ(reportSize, report->GetSize());

  // Growing by (100, 50): OK follows both edges, Investigate only moves right, and the report
  // stretches both ways.
  dialog->SetSize(first.x + 100, first.y + 50);
  guitest::Pump();
  EXPECT_EQ(okAt + wxPoint(100, 50), ok->GetPosition());
  EXPECT_EQ(investigateAt + wxPoint(100, 0), investigate->GetPosition());
  EXPECT_EQ(reportSize + wxSize(100, 50), report->GetSize());
  dialog->Destroy();
}

TEST_F(DeviceInspectorDlgTest, Screenshot) {
  auto* dialog = new CDeviceInspectorDlg(nullptr, Drives());
  // A fixed size with the disk report filled in.
  dialog->SetSize(780, 520);
  auto* list = wxDynamicCast(dialog->FindWindow(CDeviceInspectorDlg::IDC_COMBO_DRIVE), wxChoice);
  guitest::Choose(list, 1);
  guitest::Click(dialog, CDeviceInspectorDlg::IDC_BUTTON_INVESTIGATE);
  // Painted and repainted before the grab; a non-empty return from SaveScreenshot means a file was
  // written.
  guitest::ShowAndPaint(dialog);
  guitest::Repaint(dialog);
  const wxImage shot = guitest::Grab(dialog);
  ASSERT_TRUE(shot.IsOk());
  EXPECT_FALSE(guitest::SaveScreenshot(shot, "device-inspector").empty());
  dialog->Destroy();
}

// A machine with no drive on a block device (a container on an overlay):
// the report tells why the list is empty.
TEST_F(DeviceInspectorDlgTest, NoDriveIsExplained) {
  // An empty drive list gives no device paths, and the report opens with the explanation.
  CDeviceInspectorDlg dialog(nullptr, {});
  EXPECT_TRUE(dialog.DevicePaths().empty());
  auto* report = wxDynamicCast(dialog.FindWindow(CDeviceInspectorDlg::IDC_EDIT_REPORT), wxTextCtrl);
  ASSERT_NE(nullptr, report);
  EXPECT_EQ(0u, report->GetValue().ToStdWstring().find(L"調査できるドライブが見つかりません。"));
}

}  // namespace
