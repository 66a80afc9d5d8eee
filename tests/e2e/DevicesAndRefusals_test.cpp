// The device inspector on this machine's own drives; and the files the
// program must refuse without losing anything: damaged documents, a
// document opened with a wrong password, a read-only file to save over, a
// document another program changed since it was opened or is changing.
// Each refusal is told in a message, the document open before stays as it
// was, and no file on disk changes.
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "Catalog/HDXDoc.h"
#include "View/CatalogPane.h"
#include "View/DeviceInspectorDlg.h"
#include "e2e/support/CatalogScenario.h"
#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "support/run_program.h"

namespace {

using hdxtest::ScriptedPrompter;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DevicesAndRefusals : public e2e::CatalogScenario {
 protected:
  // File > Save as, to `path`.
  void SaveAs(const std::string& path) {
    Prompter().AnswerFile(platform::DecodeOsName(path));
    Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
    Command(hdx::ID_FILE_SAVE_AS);
    ASSERT_EQ(L"保存しました。", Prompter().asked().back().text);
  }

  // File > Open, of `path`, with a document that has no unsaved changes;
  // `answers` script what the open asks next.
  void Open(const std::string& path, const std::function<void()>& answers = {}) {
    Prompter().AnswerFile(platform::DecodeOsName(path));
    if (answers) answers();
    Command(hdx::ID_FILE_OPEN);
  }

  bool CatalogShown() {
    CCatalogPane& catalogs = *Frame().CatalogTree();
    return e2e::TreeChild(catalogs, catalogs.GetRootItem(), kCatalogName).IsOk();
  }

  // The questions asked from the `from`th on.
  std::vector<ScriptedPrompter::Asked> AskedSince(size_t from) {
    const auto& asked = Prompter().asked();
    return {asked.begin() + static_cast<std::ptrdiff_t>(std::min(from, asked.size())), asked.end()};
  }
};

TEST_F(DevicesAndRefusals, DeviceInspectorReportsThisMachinesDrive) {
  StartFresh();
  std::wstring report;
  size_t drives = 0;
  std::wstring device;
  {
    guitest::ModalSteps steps;
    steps.Then<CDeviceInspectorDlg>([&](CDeviceInspectorDlg& dialog) {
      drives = dialog.DevicePaths().size();
      if (drives > 0) {
        device = dialog.DevicePaths()[0].substr(dialog.DevicePaths()[0].rfind(L'/') + 1);
        guitest::Choose(&dialog, CDeviceInspectorDlg::IDC_COMBO_DRIVE, 0);
        guitest::Click(&dialog, CDeviceInspectorDlg::IDC_BUTTON_INVESTIGATE);
      }
      report = guitest::TextCtrl(&dialog, CDeviceInspectorDlg::IDC_EDIT_REPORT)->GetValue().ToStdWstring();
      Shot(dialog, "device-inspector");
      guitest::Click(&dialog, wxID_OK);
    });
    Command(hdx::ID_TOOL_DEVICE_INFO);
  }
  // The drive the root folder is on, or the reason there is none to show.
  EXPECT_FALSE(report.empty()) << drives << " drives listed, and the report says nothing";
  if (drives > 0) {
    EXPECT_NE(std::wstring::npos, report.find(device)) << "the report does not name the drive";
  }
  Quit();
}

TEST_F(DevicesAndRefusals, DamagedDocumentsAreRefusedAndTheOpenOneStays) {
  StartWithCatalog();
  ASSERT_FALSE(HasFailure());
  const std::string good = Root("good.hdxc");
  SaveAs(good);
  const std::string saved = ReadFile(good);
  ASSERT_GT(saved.size(), 64u);

  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string garbled = saved;
  // The compressed body ends the file, its check sum last.
  for (size_t i = saved.size() - 8; i < saved.size(); ++i) garbled[i] ^= 0x5a;
  std::string noMagic = saved;
  for (size_t i = 0; i < 8; ++i) noMagic[i] = 'X';
  const Damage damages[] = {
      {"truncated", saved.substr(0, saved.size() / 2)},
      {"garbled-body", garbled},
      {"not-a-document", noMagic},
      {"empty", ""},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string path = Root(std::string(damage.name) + ".hdxc");
    WriteFile(path, damage.bytes);
    const size_t before = Prompter().asked().size();
    Open(path, [&] { Prompter().AnswerMessage(hdx::MessageAnswer::Ok); });
    const auto asked = AskedSince(before);
    ASSERT_EQ(2u, asked.size()) << "not the file and one message";
    EXPECT_EQ(ScriptedPrompter::Kind::Message, asked[1].kind);
    EXPECT_EQ(hdx::MessageIcon::Error, asked[1].icon);
    EXPECT_FALSE(asked[1].text.empty()) << "an empty message";
    EXPECT_TRUE(CatalogShown()) << "the open document was lost";
    EXPECT_FALSE(g_pCurrentDoc->IsModified());
    EXPECT_EQ(damage.bytes, ReadFile(path));
  }
  Shot("after-damaged-documents");
  EXPECT_EQ(saved, ReadFile(good));
  Quit();
}

TEST_F(DevicesAndRefusals, WrongPasswordIsRefusedAndTheRightOneOpens) {
  StartWithCatalog();
  ASSERT_FALSE(HasFailure());
  const std::string plain = Root("plain.hdxc");
  SaveAs(plain);
  // The same document with a password, saved apart.
  Prompter().AnswerText(L"harrow-key");
  Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
  Command(hdx::ID_EDIT_SET_PASSWORD);
  ASSERT_EQ(L"パスワードを設定しました。", Prompter().asked().back().text);
  const std::string locked = Root("locked.hdxc");
  SaveAs(locked);
  const std::string lockedBytes = ReadFile(locked);

  // The plain one open, without the catalog's password.
  Open(plain);
  ASSERT_TRUE(CatalogShown());

  // A wrong password: one message, the plain document still open.
  size_t before = Prompter().asked().size();
  Open(locked, [&] {
    Prompter().AnswerText(L"wrong");
    Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
  });
  auto asked = AskedSince(before);
  ASSERT_EQ(3u, asked.size());  // the file, the password, the refusal
  EXPECT_TRUE(asked[1].password);
  EXPECT_EQ(L"パスワードが一致しません。", asked[2].text);
  EXPECT_TRUE(CatalogShown());
  Shot("after-wrong-password");

  // The prompt cancelled: nothing more said.
  before = Prompter().asked().size();
  Open(locked, [&] { Prompter().CancelText(); });
  EXPECT_EQ(2u, AskedSince(before).size());
  EXPECT_TRUE(CatalogShown());
  EXPECT_EQ(lockedBytes, ReadFile(locked));

  // The right one opens it.
  Open(locked, [&] { Prompter().AnswerText(L"harrow-key"); });
  EXPECT_TRUE(CatalogShown());
  Quit();
}

TEST_F(DevicesAndRefusals, ReadOnlyTargetIsRefusedAndKept) {
  StartWithCatalog();
  ASSERT_FALSE(HasFailure());
  const std::string target = Root("read-only.hdxc");
  WriteFile(target, "not to be replaced");
  ASSERT_EQ(0, ::chmod(target.c_str(), 0444));
  const size_t before = Prompter().asked().size();
  Prompter().AnswerFile(platform::DecodeOsName(target));
  Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
  Command(hdx::ID_FILE_SAVE_AS);
  const auto asked = AskedSince(before);
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ(hdx::MessageIcon::Error, asked[1].icon);
  EXPECT_NE(std::wstring::npos, asked[1].text.find(L"読み取り専用")) << platform::EncodeOsName(asked[1].text);
  EXPECT_EQ("not to be replaced", ReadFile(target));
  // The document keeps its catalog and its unsaved state; saved elsewhere
  // it is whole.
  EXPECT_TRUE(CatalogShown());
  EXPECT_TRUE(g_pCurrentDoc->IsModified());
  Shot("after-read-only-target");
  const std::string elsewhere = Root("elsewhere.hdxc");
  SaveAs(elsewhere);
  Prompter().AnswerFile(platform::DecodeOsName(elsewhere));
  Command(hdx::ID_FILE_OPEN);
  EXPECT_TRUE(CatalogShown());
  Quit();
}

// hdx-scan adds a catalog to the document the window has open: the
// window's next save asks before it overwrites that work, No being the
// default and keeping it; while another program holds the document's lock
// the save is refused and told.
TEST_F(DevicesAndRefusals, ADocumentAToolChangedIsSavedOverOnlyOnYes) {
  StartWithCatalog();
  ASSERT_FALSE(HasFailure());
  const std::string document = Root("shared.hdxc");
  SaveAs(document);
  ASSERT_EQ(0, ::mkdir(Root("other").c_str(), 0755));
  WriteFile(Root("other/other.txt"), "other");
  const hdxtest::ProgramRun scan = hdxtest::RunProgram({HDX_SCAN_TOOL_PATH, document, Root("other")});
  ASSERT_EQ(0, scan.exitCode) << scan.err;
  const std::string theirs = ReadFile(document);

  size_t before = Prompter().asked().size();
  Prompter().AnswerMessage(hdx::MessageAnswer::No);
  Command(hdx::ID_FILE_SAVE);
  auto asked = AskedSince(before);
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(hdx::MessageButtons::YesNoDefaultNo, asked[0].buttons);
  EXPECT_EQ(0u, asked[0].text.find(platform::DecodeOsName(document) +
                                   L"\nこのファイルは、開いた後か前回保存した後に、ほかのプログラムによって変更されています。"))
      << platform::EncodeOsName(asked[0].text);
  EXPECT_EQ(theirs, ReadFile(document));
  EXPECT_TRUE(CatalogShown());
  Shot("after-declining-to-save-over-a-tools-work");

  {
    platform::FileLock other;
    ASSERT_EQ(platform::FileLock::Result::kLocked, other.Lock(document, false));
    before = Prompter().asked().size();
    Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
    Command(hdx::ID_FILE_SAVE);
    asked = AskedSince(before);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(hdx::MessageIcon::Error, asked[0].icon);
    EXPECT_NE(std::wstring::npos, asked[0].text.find(L"ほかのプログラムがこのファイルを書き換えているため"))
        << platform::EncodeOsName(asked[0].text);
    EXPECT_EQ(theirs, ReadFile(document));
  }

  // Yes: the window's document replaces the tool's.
  Prompter().AnswerMessage(hdx::MessageAnswer::Yes);
  Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
  Command(hdx::ID_FILE_SAVE);
  EXPECT_EQ(L"保存しました。", Prompter().asked().back().text);
  EXPECT_NE(theirs, ReadFile(document));
  Open(document);
  EXPECT_TRUE(CatalogShown());
  EXPECT_EQ(1u, g_pCurrentDoc->m_catalogs.size());
  Quit();
}

}  // namespace
