// The output-settings and HTML option dialogs and the export command with
// real windows: the target and switches they keep, the warning, and the
// command from the first dialog to the outcome box.
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>

#include "../Export/ExportFixture.h"
#include "Main/HDXSys.h"
#include "SaveLoad/ImportChoiceDlg.h"
#include "View/CustomListCtrl.h"
#include "Export/ExportCommands.h"
#include "Export/ExportInfoDlg.h"
#include "platform/codepage.h"
#include "support/GuiTest.h"
#include "support/scoped_time_zone.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

using hdxtest::ScriptedPrompter;
using namespace hdx;

// Arms a script for the next modal dialog of type T. Nested calls inside a script arm the
// following dialog only after that first one has appeared.
template <class T>
void WhenShown(std::function<void(T&)> script) {
  guitest::WhenModal<T>(std::move(script));
}

// Checks a radio button the way a user click would.
void Select(wxWindow* parent, int id) {
  auto* radio = wxDynamicCast(parent->FindWindow(id), wxRadioButton);
  ASSERT_NE(radio, nullptr);
  radio->SetValue(true);
  // SetValue sends no event in wx, so the command event is sent by hand to run the dialog's
  // handler.
  wxCommandEvent event(wxEVT_RADIOBUTTON, id);
  event.SetEventObject(radio);
  radio->GetEventHandler()->ProcessEvent(event);
}

class ExportDialogs : public testing::Test {
 protected:
  // The export target and switches live in the global GetSys() state, so they are reset both
  // before and after each test to keep tests independent.
  void SetUp() override {
    GetSys().outputCatalogIds.clear();
    GetSys().outputSearchResults = 0;
    GetSys().exportFields.fill(1);
  }
  void TearDown() override {
    EXPECT_TRUE(guitest::DestroyAllWindows());
    GetSys().outputCatalogIds.clear();
    GetSys().outputSearchResults = 0;
    GetSys().exportFields.fill(1);
  }

  hdxtest::ScopedTimeZone m_zone;
  hdxtest::TempDir m_dir;
  exporttest::ExportDoc m_doc;
  ScriptedPrompter m_prompter;
  // Declared after m_prompter so the scope is built after the prompter it uses and ends before it.
  ScopedPrompter m_scope{m_prompter};
};

TEST_F(ExportDialogs, OutputSettingsStartAndKeepTheTarget) {
  CExportInfoDlg dialog(nullptr, m_doc.doc, false, GetSys().exportFields);
  // Every catalog listed and checked, sorted by name; "すべてのカタログ" first.
  CCustomListCtrl* list = dialog.List();
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemText(0), L"Disc,1");
  EXPECT_TRUE(list->IsItemChecked(0) && list->IsItemChecked(1));
  EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(CExportInfoDlg::IDC_ALL_CATALOGS), wxRadioButton)->GetValue());
  EXPECT_FALSE(list->IsEnabled());
  // Starting with every field at 1, the time-format choice opens at index 1; choosing 0 below
  // stores 0 in EXPORT_DATE_ONLY.
  EXPECT_EQ(wxDynamicCast(dialog.FindWindow(CExportInfoDlg::IDC_TIME_FORMAT), wxChoice)->GetSelection(), 1);
  EXPECT_EQ(list->GetSortMarkColumn(), 0);

  // A click on the name header again turns the order round.
  wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
  // The list is already sorted on column 0 ascending, so this click turns it descending and
  // "Second" comes first.
  click.SetColumn(0);
  list->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(list->GetItemText(0), L"Second");
  EXPECT_FALSE(list->IsSortMarkAscending());

  // Chosen catalogs with none checked: the warning, and the old target stays.
  GetSys().outputCatalogIds = {7};
  const int result = guitest::RunModal(dialog, [&] {
    Select(&dialog, CExportInfoDlg::IDC_CHOOSE_CATALOGS);
    EXPECT_TRUE(list->IsEnabled());
    guitest::Click(&dialog, CExportInfoDlg::IDC_DESELECT_ALL);
    m_prompter.AnswerMessage(MessageAnswer::Ok);
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(GetSys().outputCatalogIds, std::vector<uint32_t>{7});
    // After the descending sort, index 1 is "Disc,1", whose catalog id is 1, as the check after OK
    // shows.
    list->CheckItem(1, true);  // "Disc,1", now second
    dialog.SwitchBox(EXPORT_SIZE)->SetValue(false);
    guitest::Choose(&dialog, CExportInfoDlg::IDC_TIME_FORMAT, 0);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(result, wxID_OK);
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].text, L"出力するカタログを指定してください");
  EXPECT_EQ(m_prompter.asked()[0].caption, L"Warning");
  EXPECT_EQ(GetSys().outputCatalogIds, std::vector<uint32_t>{1});
  EXPECT_EQ(GetSys().outputSearchResults, 0);
  // Only the switches changed in the dialog drop to 0; EXPORT_COMMENT keeps its 1.
  EXPECT_EQ(dialog.m_fields[EXPORT_SIZE], 0);
  EXPECT_EQ(dialog.m_fields[EXPORT_DATE_ONLY], 0);
  EXPECT_EQ(dialog.m_fields[EXPORT_COMMENT], 1);
}

TEST_F(ExportDialogs, PrintModeShowsAndReadsFourSwitches) {
  // All switches start at 0 except EXPORT_COMMENT.
  ExportSwitches fields{};
  fields[EXPORT_COMMENT] = 1;  // not shown: kept as given
  GetSys().outputCatalogIds = {2};
  CExportInfoDlg dialog(nullptr, m_doc.doc, true, fields);
  // Print mode shows no box for the comment switch, so its value passes through as given.
  EXPECT_EQ(dialog.SwitchBox(EXPORT_COMMENT), nullptr);
  // A non-empty outputCatalogIds opens the dialog on "choose catalogs".
  EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(CExportInfoDlg::IDC_CHOOSE_CATALOGS), wxRadioButton)->GetValue());
  guitest::RunModal(dialog, [&] {
    dialog.SwitchBox(EXPORT_NAME)->SetValue(true);
    // Choosing search results sets the flag to 1 and clears the catalog ids.
    Select(&dialog, CExportInfoDlg::IDC_SEARCH_RESULT);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(dialog.m_fields[EXPORT_NAME], 1);
  EXPECT_EQ(dialog.m_fields[EXPORT_COMMENT], 1);
  EXPECT_EQ(dialog.m_fields[EXPORT_DATE_ONLY], 0);
  EXPECT_EQ(GetSys().outputSearchResults, 1);
  EXPECT_TRUE(GetSys().outputCatalogIds.empty());
}

TEST_F(ExportDialogs, TheCsvCommandFromSettingsToTheOutcome) {
  const std::wstring path = m_dir.WFile("out.csv");
  // The settings dialog unchecks ATTR and presses OK, which arms the CSV option dialog's script to
  // pick choice 1.
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) {
    d.SwitchBox(EXPORT_ATTR)->SetValue(false);
    guitest::Click(&d, wxID_OK);
    WhenShown<CImportCsvOptionDlg>([](CImportCsvOptionDlg& s) {
      guitest::Choose(&s, CImportCsvOptionDlg::IDC_CHOICE, 1);
      guitest::Click(&s, wxID_OK);
    });
  });
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  int chosen = 0;
  // The lambda is the file prompt: it fills in the path and returns true to go on.
  EXPECT_TRUE(RunExportCommand(nullptr, m_doc.doc, ExportFormat::kCsv, [&](std::wstring* p) {
    ++chosen;
    *p = path;
    return true;
  }));
  EXPECT_EQ(chosen, 1);
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].text, L"エクスポートしました。");
  EXPECT_EQ(m_prompter.asked()[0].caption, L"INFORMAITON");
  // On success the switch changed in the dialog is stored in the global fields.
  EXPECT_EQ(GetSys().exportFields[EXPORT_ATTR], 0);
  const std::string bytes = hdxtest::ReadAll(m_dir.File("out.csv"));
  // rfind at position 0 checks that the file starts with the tab-separated header.
  EXPECT_EQ(bytes.rfind("Dir\tName\tSize\tCreate Time\t", 0), 0u) << bytes;
}

// The output directory does not exist, so writing fails and the message ends with the OS error
// text.
TEST_F(ExportDialogs, AFailedHtmlExportSaysWhyAndKeepsTheSwitches) {
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) {
    d.SwitchBox(EXPORT_SIZE)->SetValue(false);
    guitest::Click(&d, wxID_OK);
    WhenShown<CExportHtmlOptionDlg>([](CExportHtmlOptionDlg& s) {
      guitest::Choose(&s, CExportHtmlOptionDlg::IDC_SCHEME, 1);
      guitest::Click(&s, wxID_OK);
    });
  });
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(RunExportCommand(nullptr, m_doc.doc, ExportFormat::kHtml, [&](std::wstring* p) {
    *p = m_dir.WFile("missing/out.html");
    return true;
  }));
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].text,
            L"エクスポート出来ませんでした。\n\n" + m_dir.WFile("missing/out.html") + L": No such file or directory");
  EXPECT_EQ(m_prompter.asked()[0].caption, L"error");
  EXPECT_EQ(m_prompter.asked()[0].icon, MessageIcon::Error);
  // After the failed export the unchecked SIZE switch is not stored; the global value stays 1.
  EXPECT_EQ(GetSys().exportFields[EXPORT_SIZE], 1);
}

// Written over, the open document's file would be gone: a path that
// reaches it another way is still that file, and so is another spelling of
// its name where the file system ignores case.
TEST_F(ExportDialogs, AnExportOverTheDocumentsOwnFileIsRefused) {
  const std::string document = m_dir.Write("doc.hdxc", "the document");
  // A hard link gives a second name for the same file.
  ASSERT_EQ(0, ::link(document.c_str(), m_dir.File("other.hdxc").c_str()));
  // The same file through the path itself, a "./" path, the hard link and a case-changed name;
  // each one must be refused.
  for (const std::string& chosen :
       {document, m_dir.path() + "/./doc.hdxc", m_dir.File("other.hdxc"), m_dir.File("Doc.HDXC")}) {
    SCOPED_TRACE(chosen);
    WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) {
      guitest::Click(&d, wxID_OK);
      WhenShown<CImportCsvOptionDlg>([](CImportCsvOptionDlg& s) { guitest::Click(&s, wxID_OK); });
    });
    m_prompter.AnswerMessage(MessageAnswer::Ok);
    EXPECT_FALSE(RunExportCommand(
        nullptr, m_doc.doc, ExportFormat::kCsv,
        [&](std::wstring* p) {
          *p = platform::DecodeOsName(chosen);
          return true;
        },
        platform::DecodeOsName(document)));
    ASSERT_FALSE(m_prompter.asked().empty());
    EXPECT_EQ(m_prompter.asked().back().text,
              L"エクスポート出来ませんでした。\n\nThe output file is the catalog document itself, or its name differs "
              L"from the document's only in case.");
    EXPECT_EQ(m_prompter.asked().back().caption, L"error");
    // The document's contents are unchanged after every refusal.
    EXPECT_EQ(hdxtest::ReadAll(document), "the document");
  }
  // Any other file is written.
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) {
    guitest::Click(&d, wxID_OK);
    WhenShown<CImportCsvOptionDlg>([](CImportCsvOptionDlg& s) { guitest::Click(&s, wxID_OK); });
  });
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_TRUE(RunExportCommand(
      nullptr, m_doc.doc, ExportFormat::kCsv,
      [&](std::wstring* p) {
        *p = m_dir.WFile("out.csv");
        return true;
      },
      platform::DecodeOsName(document)));
  EXPECT_EQ(m_prompter.asked().back().text, L"エクスポートしました。");
}

TEST_F(ExportDialogs, CancellingTheFilePromptKeepsTheNewTarget) {
  GetSys().outputSearchResults = 1;
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) { guitest::Click(&d, wxID_OK); });
  // A prompt that returns false stops the command with false and no message box.
  EXPECT_FALSE(RunExportCommand(nullptr, m_doc.doc, ExportFormat::kCsv, [](std::wstring*) { return false; }));
  // The target stored by the settings dialog's OK is kept after the cancel: the search-results
  // flag is 0 and both catalog ids are listed.
  EXPECT_EQ(GetSys().outputSearchResults, 0);
  EXPECT_EQ(GetSys().outputCatalogIds, (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(m_prompter.asked().empty());
}

}  // namespace
