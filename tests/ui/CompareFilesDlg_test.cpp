// The comparison's three dialogs on real windows: paths dropped through the
// drop target, the run with its cancel, the result as tree and list with
// search, sort, clipboard and match rows, and the whole command on a real
// folder and document.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Catalog/HDXDoc.h"
#include "Compare/CompareFilesBeginDlg.h"
#include "Compare/CompareFilesCommand.h"
#include "Compare/CompareFilesResultDlg.h"
#include "Compare/CompareFilesRunningDlg.h"
#include "Compare/CompareFilesThread.h"
#include "Main/HDXSys.h"
#include "View/CustomListCtrl.h"
#include "libfqx/digest/fqx_digest.h"
#include "libfqx/text/fqx_convert.h"
#include "platform/codepage.h"
#include "support/no_dac_override.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/GuiTest.h"

namespace {

using hdx::CompareFileNode;
using hdxtest::ScriptedPrompter;

// Reads the list box in its shown order, so it can be compared with the insertion order kept in
// m_inputPaths.
std::vector<std::wstring> Entries(wxListBox* list) {
  std::vector<std::wstring> out;
  for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(list->GetString(i).ToStdWstring());
  return out;
}

// A folder of files and a document whose one catalog holds some of them:
//   top/a.txt "aaa" found by MD5, top/b.txt "bbb" not found,
//   top/sub/c.txt "ccc" found by name, top/sub/d.txt "ddd" not found,
//   top/e.txt "eee" found by MD5.
class CompareDialogs : public testing::Test {
 protected:
  // There are five files and three catalog items. copy-of-a.txt and eee.bak carry the MD5 of "aaa"
  // and "eee", so they match a.txt and e.txt under other names. c.txt gets an empty hash, so its
  // name is the only link to top/sub/c.txt. b.txt and d.txt have no item. That gives counts of 5
  // files, 3 found and 2 not found.
  void SetUp() override {
    top = dir.File("top");
    // ASSERT ends SetUp if "top" cannot be made, so no test runs on a half-built tree.
    ASSERT_EQ(0, mkdir(top.c_str(), 0755));
    ASSERT_EQ(0, mkdir((top + "/sub").c_str(), 0755));
    dir.Write("top/a.txt", "aaa");
    dir.Write("top/b.txt", "bbb");
    dir.Write("top/sub/c.txt", "ccc");
    dir.Write("top/sub/d.txt", "ddd");
    dir.Write("top/e.txt", "eee");
    hdx::CatalogPtr catalog = doc.CreateCatalog();
    catalog->m_name = L"Backup";
    doc.AddCatalog(catalog);
    hdx::CatalogFolder* root = catalog->GetRootFolder().get();
    // Each size is 3, the length of the matching file's content, so size never separates a catalog
    // item from its file.
    Add(*catalog, root, L"copy-of-a.txt", 3, fqx::GetMemoryMd5("aaa", 3));
    Add(*catalog, root, L"c.txt", 3, "");
    Add(*catalog, root, L"eee.bak", 3, fqx::GetMemoryMd5("eee", 3));
  }
  // Destroys any dialog that a failed check left open, so it cannot catch the next test's events.
  void TearDown() override { guitest::DestroyAllWindows(); }

  static void Add(hdx::Catalog& catalog, hdx::CatalogFolder* folder, const wchar_t* name, uint64_t size,
                  const std::string& md5) {
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName(name);
    item->m_size = size;
    // The hex digest is stored as a wide string, converted from ASCII.
    item->SetMd5(fqx::AsciiToWide(md5));
    folder->AddChild(item, catalog.NewItemId());
  }

  // The work after a run of the progress dialog.
  hdx::CompareFileWorkPtr Compared() {
    // A fresh work that names the document and the one folder; the running dialog fills in its
    // counts and nodes. EXPECT rather than ASSERT lets the caller still get the work if the run
    // ends otherwise.
    auto work = std::make_shared<hdx::CompareFileWork>();
    work->m_document = &doc;
    work->m_inputPaths = {platform::DecodeOsName(top)};
    CCompareFilesRunningDlg running(nullptr, bridge, work);
    EXPECT_EQ(wxID_OK, running.ShowModal());
    return work;
  }

  hdxtest::TempDir dir;
  std::string top;
  HDXDoc doc;
  hdx::WxMessageBridge bridge;
  ScriptedPrompter prompter;
  // Sends every message box to `prompter` for the life of the fixture. Members are destroyed in
  // reverse order, so this is undone before `prompter` goes away.
  hdx::ScopedPrompter installed{prompter};
};

// No document is needed to collect paths, so the work here has none.
TEST_F(CompareDialogs, BeginTakesDropsOnceSortedAndDeleteRemovesTheSelectedPath) {
  auto work = std::make_shared<hdx::CompareFileWork>();
  CCompareFilesBeginDlg dialog(nullptr, work);
  EXPECT_EQ(L"ファイル比較", dialog.GetTitle());
  wxArrayString drops;
  drops.Add(L"/data/b");
  drops.Add(L"/data/a");
  drops.Add(L"/data/b");
  // The second "/data/b" is dropped as a duplicate. m_inputPaths keeps the drop order, while the
  // list shows the paths sorted.
  ASSERT_TRUE(dialog.DropTarget()->OnDropFiles(0, 0, drops));
  EXPECT_EQ((std::vector<std::wstring>{L"/data/b", L"/data/a"}), work->m_inputPaths);
  EXPECT_EQ((std::vector<std::wstring>{L"/data/a", L"/data/b"}), Entries(dialog.PathList()));
  wxArrayString other;
  other.Add(L"/data/A");
  dialog.DropTarget()->OnDropFiles(0, 0, other);
  // "/data/A" differs from "/data/a" only in case and is still taken as a third path, so the
  // duplicate check is case-sensitive.
  EXPECT_EQ(3u, work->m_inputPaths.size());

  // Delete, pressed on the list, removes the selected "/data/a".
  const int a = dialog.PathList()->FindString(L"/data/a", true);
  dialog.PathList()->SetSelection(a);
  // The key goes to the list's own handler, as a real key press on the list would.
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DELETE;
  key.SetEventObject(dialog.PathList());
  dialog.PathList()->GetEventHandler()->ProcessEvent(key);
  // Only the selected path leaves m_inputPaths; the others keep their order.
  EXPECT_EQ((std::vector<std::wstring>{L"/data/b", L"/data/A"}), work->m_inputPaths);
  EXPECT_EQ(2u, dialog.PathList()->GetCount());
  // After the delete a row is still selected, so another Delete press would remove another path.
  EXPECT_NE(wxNOT_FOUND, dialog.PathList()->GetSelection());
  EXPECT_EQ(wxID_OK, guitest::RunModal(dialog, [&] { guitest::Click(&dialog, wxID_OK); }));
}

// The first run on this folder is checked only by its counts.
TEST_F(CompareDialogs, RunningShowsTheEndAndCancelWaitsForTheWorker) {
  hdx::CompareFileWorkPtr work = Compared();
  EXPECT_EQ(5u, work->m_fileCount);
  EXPECT_EQ(3u, work->m_foundCount);

  // A separate work, so the cancelled run cannot touch the counts of the finished one.
  auto again = std::make_shared<hdx::CompareFileWork>();
  again->m_document = &doc;
  again->m_inputPaths = {platform::DecodeOsName(top)};
  CCompareFilesRunningDlg dialog(nullptr, bridge, again);
  bool disabled = false, stillOpen = false;
  // Queued before the worker's first message, so it is cancelled at once.
  dialog.CallAfter([&] {
    // Reads the state right after the click. The Cancel button is disabled and the dialog is still
    // modal, so the dialog waits for the worker instead of closing at once.
    guitest::Click(&dialog, wxID_CANCEL);
    disabled = !dialog.FindWindow(wxID_CANCEL)->IsEnabled();
    stillOpen = dialog.IsModal();
  });
  // ShowModal returns wxID_CANCEL only once the cancelled worker has let the dialog end.
  EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(stillOpen);
  // No file was found, which shows the cancel took effect before any file was matched.
  EXPECT_EQ(0u, again->m_foundCount);
}

// The first press is Search and each later press is Search Next. After each press it reads the
// selection from whichever view is shown, and writes an empty name when no node is selected.
std::vector<std::wstring> TreeSelectionsBy(CCompareFilesResultDlg& dialog, int searches) {
  std::vector<std::wstring> out;
  for (int i = 0; i < searches; ++i) {
    if (i == 0)
      guitest::Click(&dialog, CCompareFilesResultDlg::IDC_SEARCH);
    else
      guitest::Click(&dialog, CCompareFilesResultDlg::IDC_SEARCH_NEXT);
    if (dialog.InListMode()) {
      CompareFileNode* node = dialog.FileAt(dialog.FileList()->GetNextSelected(-1));
      out.push_back(node ? node->m_findData.name : L"");
    } else {
      CompareFileNode* node = dialog.NodeOf(dialog.Tree()->GetSelection());
      out.push_back(node ? node->m_findData.name : L"");
    }
  }
  return out;
}

// The summary counts come from SetUp's tree: 5 files, 3 found and 2 not found.
TEST_F(CompareDialogs, ResultSearchesTreeAndListInTheirOrder) {
  hdx::CompareFileWorkPtr work = Compared();
  CCompareFilesResultDlg dialog(nullptr, work);
  EXPECT_EQ(L"ファイル数: 5    見つかった数: 3    見つからなかった数: 2",
            static_cast<wxStaticText*>(dialog.FindWindow(CCompareFilesResultDlg::IDC_SUMMARY))->GetLabel());
  auto* filter = static_cast<wxChoice*>(dialog.FindWindow(CCompareFilesResultDlg::IDC_FILTER));
  // The filter opens on entry 1, which the searches below show to be the files not found.
  EXPECT_EQ(1, filter->GetSelection());
  EXPECT_FALSE(dialog.InListMode());
  guitest::RunModal(dialog, [&] {
    // Tree order: folders first, so sub/d.txt comes before b.txt; after the
    // last one "見つかりませんでした", and the selection stays.
    prompter.AnswerMessage(hdx::MessageAnswer::Ok);
    // The third search fails, shows one message and leaves b.txt selected, so b.txt is read twice.
    EXPECT_EQ((std::vector<std::wstring>{L"d.txt", L"b.txt", L"b.txt"}), TreeSelectionsBy(dialog, 3));
    ASSERT_EQ(1u, prompter.asked().size());
    EXPECT_EQ(L"見つかりませんでした", prompter.asked()[0].text);

    // Entry 0 shows the found files. In tree order the folder sub comes first, so c.txt leads.
    // Three searches find three files, so nothing more is asked.
    guitest::Choose(filter, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"c.txt", L"a.txt", L"e.txt"}), TreeSelectionsBy(dialog, 3));

    // The list, by name: a b c d e.
    auto* list = static_cast<wxRadioButton*>(dialog.FindWindow(CCompareFilesResultDlg::IDC_LIST_MODE));
    // SetValue raises no event, so the radio event is built and sent by hand to switch the view.
    list->SetValue(true);
    wxCommandEvent radio(wxEVT_RADIOBUTTON, CCompareFilesResultDlg::IDC_LIST_MODE);
    radio.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(radio);
    ASSERT_TRUE(dialog.InListMode());
    EXPECT_TRUE(dialog.FileList()->IsShown());
    EXPECT_FALSE(dialog.Tree()->IsShown());
    // The list is in name order, so a.txt, c.txt and e.txt instead of the tree's c, a, e.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"c.txt", L"e.txt"}), TreeSelectionsBy(dialog, 3));
    guitest::Choose(filter, 1);
    prompter.AnswerMessage(hdx::MessageAnswer::Ok);
    // b.txt, then d.txt, then a failed third search that keeps d.txt selected and adds the second
    // message.
    EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"d.txt", L"d.txt"}), TreeSelectionsBy(dialog, 3));
    EXPECT_EQ(2u, prompter.asked().size());
    guitest::Click(&dialog, wxID_OK);
  });
}

// A folder the user cannot read is no all clear: its files are in none of
// the counts, and the summary says how many things could not be read.
TEST_F(CompareDialogs, ResultSummaryCountsWhatCouldNotBeRead) {
  // Sets mode 0 on top/sub for this scope only.
  hdxtest::ScopedMode shut(top + "/sub", 0);
  ASSERT_TRUE(shut.Set());
  hdx::CompareFileWorkPtr work;
  {
    // Dropped for this thread, so for the worker it starts and its readers.
    hdxtest::ScopedNoDacOverride noOverride;
    // Skips when the folder can still be read, because then the counts below could not hold.
    if (!hdxtest::FolderIsShut(top + "/sub")) GTEST_SKIP() << "the folder cannot be shut to this process";
    // The run starts inside the scope, so the worker starts while the override is dropped.
    work = Compared();
  }
  CCompareFilesResultDlg dialog(nullptr, work);
  // With sub unread, c.txt and d.txt drop out. a.txt, b.txt and e.txt give 3 files, a and e give 2
  // found, b gives 1 not found, and the shut folder gives 1 unread.
  EXPECT_EQ(L"ファイル数: 3    見つかった数: 2    見つからなかった数: 1    読み取れなかった数: 1",
            static_cast<wxStaticText*>(dialog.FindWindow(CCompareFilesResultDlg::IDC_SUMMARY))->GetLabel());
  guitest::RunModal(dialog, [&] {
    guitest::ShowAndPaint(&dialog);
    // Only checks that a screenshot file was written; its pixels are not compared.
    EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(&dialog), "compare-result-unread").empty());
    guitest::Click(&dialog, wxID_OK);
  });
}

TEST_F(CompareDialogs, ResultHeaderClickedTwiceSortsDescendingWithADownArrow) {
  hdx::CompareFileWorkPtr work = Compared();
  CCompareFilesResultDlg dialog(nullptr, work);
  guitest::RunModal(dialog, [&] {
    dialog.ShowList();
    CCustomListCtrl* files = dialog.FileList();
    // The list opens sorted by column 0.
    EXPECT_EQ(0, files->GetSortMarkColumn());
    for (int click = 0; click < 2; ++click) {
      // Each click is a column-click event sent to the list's handler, as the header would raise
      // it. The first click sorts column 2 ascending and the second sorts it descending.
      wxListEvent event(wxEVT_LIST_COL_CLICK, files->GetId());
      event.SetColumn(2);
      event.SetEventObject(files);
      files->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(2, files->GetSortMarkColumn());
    EXPECT_FALSE(files->IsSortMarkAscending());
    ASSERT_EQ(5, files->GetItemCount());
    // "見つからなかった" sorts after "見つかった": descending puts it first.
    std::vector<std::wstring> results;
    // Reads column 2, the result text, for every row.
    for (long row = 0; row < files->GetItemCount(); ++row) results.push_back(files->GetItemText(row, 2).ToStdWstring());
    EXPECT_EQ((std::vector<std::wstring>{L"見つからなかった", L"見つからなかった", L"見つかった", L"見つかった",
                                         L"見つかった"}),
              results);
    guitest::Click(&dialog, wxID_OK);
  });
}

TEST_F(CompareDialogs, ClipboardTakesTheFilteredPathsJoinedWithCrLf) {
  hdx::CompareFileWorkPtr work = Compared();
  CCompareFilesResultDlg dialog(nullptr, work);
  guitest::RunModal(dialog, [&] {
    // Entry 0 keeps only the found files.
    guitest::Choose(&dialog, CCompareFilesResultDlg::IDC_FILTER, 0);
    guitest::Click(&dialog, CCompareFilesResultDlg::IDC_CLIPBOARD);
    const std::wstring t = platform::DecodeOsName(top);
    // The paths come in tree order (sub/c.txt, a.txt, e.txt), joined by CRLF with nothing after
    // the last one.
    EXPECT_EQ(t + L"/sub/c.txt\r\n" + t + L"/a.txt\r\n" + t + L"/e.txt", guitest::ClipboardText());
    guitest::Click(&dialog, wxID_OK);
  });
}

TEST_F(CompareDialogs, MatchRowsShowTheItemsAndLeaveOutARemovedCatalog) {
  hdx::CompareFileWorkPtr work = Compared();
  CCompareFilesResultDlg dialog(nullptr, work);
  guitest::RunModal(dialog, [&] {
    // Entry 0 shows the found files, so the first search selects sub/c.txt.
    guitest::Choose(static_cast<wxChoice*>(dialog.FindWindow(CCompareFilesResultDlg::IDC_FILTER)), 0);
    guitest::Click(&dialog, CCompareFilesResultDlg::IDC_SEARCH);  // sub/c.txt, by name
    CCustomListCtrl* matches = dialog.MatchList();
    ASSERT_EQ(1, matches->GetItemCount());
    // Column 0 is the catalog item's name, 1 its catalog and 3 the reason for the match.
    EXPECT_EQ(L"c.txt", matches->GetItemText(0, 0));
    EXPECT_EQ(L"Backup", matches->GetItemText(0, 1));
    EXPECT_EQ(L"ファイル名 が一致", matches->GetItemText(0, 3));
    guitest::ShowAndPaint(&dialog);
    EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(&dialog), "compare-result").empty());
    guitest::Click(&dialog, CCompareFilesResultDlg::IDC_SEARCH_NEXT);  // a.txt, by MD5
    ASSERT_EQ(1, matches->GetItemCount());
    // a.txt matches the catalog item with the other name, through its MD5.
    EXPECT_EQ(L"copy-of-a.txt", matches->GetItemText(0, 0));
    EXPECT_EQ(L"ハッシュ値(MD5) が一致", matches->GetItemText(0, 3));

    // Removes the only catalog while the dialog stays open.
    doc.RemoveCatalog(doc.m_catalogs[0]->m_id);
    guitest::Click(&dialog, CCompareFilesResultDlg::IDC_SEARCH);
    // Searching again shows no rows, so the match rows are looked up in the document as it is now,
    // not kept from the run.
    EXPECT_EQ(0, matches->GetItemCount());
    guitest::Click(&dialog, wxID_OK);
  });
}

// The command as the main window runs it: a real folder dropped, the run,
// and the result, each dialog ended by OK.
TEST_F(CompareDialogs, CommandRunsTheThreeDialogsOnOneWork) {
  // Records what the timer saw: "begin" and then the result summary.
  std::vector<std::wstring> seen;
  // A timer looks for the dialog now shown and answers it as the user would.
  wxTimer timer;
  // On each tick the timer handles the first modal dialog it finds and returns. The running dialog
  // is not handled here; it ends by itself when its run is done.
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (!dialog || !dialog->IsModal()) continue;
      if (auto* begin = dynamic_cast<CCompareFilesBeginDlg*>(dialog)) {
        wxArrayString names;
        names.Add(platform::DecodeOsName(top));
        // Drops the real folder, as the user would, before ending the first dialog with OK.
        begin->DropTarget()->OnDropFiles(0, 0, names);
        seen.push_back(L"begin");
        begin->EndModal(wxID_OK);
      } else if (auto* result = dynamic_cast<CCompareFilesResultDlg*>(dialog)) {
        // Keeps the summary label to compare with the counts from SetUp.
        seen.push_back(static_cast<wxStaticText*>(result->FindWindow(CCompareFilesResultDlg::IDC_SUMMARY))
                           ->GetLabel()
                           .ToStdWstring());
        // Stopped before the click, so no later tick acts on a closing dialog.
        timer.Stop();
        guitest::Click(result, wxID_OK);
      }
      return;
    }
  });
  timer.Start(20);
  // Runs the three dialogs in order on one work, and returns wxID_OK once the result dialog ends
  // with OK.
  EXPECT_EQ(wxID_OK, hdx::RunCompareFilesCommand(nullptr, &doc, bridge));
  EXPECT_EQ((std::vector<std::wstring>{L"begin", L"ファイル数: 5    見つかった数: 3    見つからなかった数: 2"}), seen);
  // With no document the command returns wxID_CANCEL. The timer is stopped by now, so nothing
  // would answer a dialog shown here.
  EXPECT_EQ(wxID_CANCEL, hdx::RunCompareFilesCommand(nullptr, nullptr, bridge));
}

}  // namespace
