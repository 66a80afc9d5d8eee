// Searching the catalogued test folder through the search dialogs: a
// keyword, a wildcard, a regular expression and a query, each result
// checked against what the folder holds; the result narrowed and stepped
// back; the query saved in the navigator and run from there.
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "Main/HDXSys.h"
#include "Search/NarrowSearchDlg.h"
#include "Search/QuerySearchDlg.h"
#include "Search/SearchDlg.h"
#include "View/FolderPane.h"
#include "View/PanelFrame.h"
#include "View/SearchResultPanel.h"
#include "e2e/support/CatalogScenario.h"
#include "e2e/support/TestFolder.h"
#include "platform/codepage.h"

namespace {

namespace folder = e2e::folder;

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

class SearchTheCatalog : public e2e::CatalogScenario {
 protected:
  // The search dialog: `text` typed, the mode chosen (0 standard, 1
  // wildcard, 2 regular expression), "検索" clicked.
  void Search(const std::wstring& text, int mode, const std::string& shot) {
    guitest::ModalSteps steps;
    steps.Then<CSearchDlg>([&](CSearchDlg& dialog) {
      static_cast<wxComboBox*>(dialog.FindWindow(CSearchDlg::IDC_TEXT))->SetValue(text);
      guitest::Choose(&dialog, CSearchDlg::IDC_MODE, mode);
      Shot(dialog, shot + "-dialog");
      guitest::Click(&dialog, CSearchDlg::IDC_SEARCH);
      EXPECT_FALSE(dialog.IsModal()) << "the search dialog stayed open";
    });
    Command(hdx::ID_EDIT_SEARCH);
    Shot(shot + "-results");
  }

  CPanelFrame& Results() { return *Frame().ResultPanel()->Panel(); }
};

TEST_F(SearchTheCatalog, KeywordWildcardRegexAndQueryThenNarrowAndSavedQuery) {
  StartWithCatalog();
  ASSERT_FALSE(HasFailure());

  // A keyword: every file whose name holds it, in any case.
  Search(L"letter", 0, "search-keyword");
  EXPECT_TRUE(Frame().Aui().GetPane(Frame().SearchResultPanel()).IsShown()) << "no result panel";
  const auto keyword = FilePaths([](const std::wstring& n) { return Lower(n).find(L"letter") != std::wstring::npos; });
  ASSERT_EQ(1u, keyword.size()) << e2e::Listed(keyword);
  EXPECT_EQ(keyword, HitPaths()) << e2e::Listed(HitPaths());
  EXPECT_EQ(L"Hit: 1", Results().HitLabel());

  // A wildcard over the whole name.
  Search(L"*.mp3", 1, "search-wildcard");
  const auto songs = FilePaths([](const std::wstring& n) { return EndsWith(n, L".mp3"); });
  ASSERT_EQ(2u, songs.size());
  EXPECT_EQ(songs, HitPaths()) << e2e::Listed(HitPaths());

  // A regular expression: the photos, not the link that points at one.
  Search(L"^IMG_[0-9]+[.]jpg$", 2, "search-regex");
  const auto photos = FilePaths([](const std::wstring& n) { return n.rfind(L"IMG_", 0) == 0; });
  ASSERT_EQ(static_cast<size_t>(folder::kPhotoCount), photos.size());
  EXPECT_EQ(photos, HitPaths()) << e2e::Listed(HitPaths());

  // A query: the text files, inside the archive too.
  const std::wstring query = L"$.Name LIKE \"*.txt\"";
  {
    guitest::ModalSteps steps;
    steps.Then<CQuerySearchDlg>([&](CQuerySearchDlg& dialog) {
      dialog.Editor()->SetValue(query);
      Shot(dialog, "search-query-dialog");
      guitest::Click(&dialog, wxID_OK);
    });
    Command(hdx::ID_EDIT_QUERY_SEARCH);
  }
  Shot("search-query-results");
  const auto texts = FilePaths([](const std::wstring& n) { return EndsWith(n, L".txt"); });
  ASSERT_EQ(4u, texts.size()) << e2e::Listed(texts);
  EXPECT_EQ(texts, HitPaths()) << e2e::Listed(HitPaths());

  // Narrowed to the names with "一覧", then back to all the text files.
  {
    guitest::ModalSteps steps;
    steps.Then<CNarrowSearchDlg>([&](CNarrowSearchDlg& dialog) {
      static_cast<wxComboBox*>(dialog.FindWindow(CSearchFormDlg::IDC_TEXT))->SetValue(L"一覧");
      guitest::Choose(&dialog, CSearchFormDlg::IDC_MODE, 0);
      Shot(dialog, "narrow-dialog");
      guitest::Click(&dialog, CSearchFormDlg::IDC_SEARCH);
    });
    guitest::Click(&Results(), CPanelFrame::IDC_NARROW);
  }
  Shot("narrowed-results");
  EXPECT_EQ((std::set<std::wstring>{std::wstring(folder::kArchives) + L"/" + folder::kZip + L"/" + folder::kZipMember}),
            HitPaths())
      << e2e::Listed(HitPaths());
  guitest::Click(&Results(), CPanelFrame::IDC_BACK);
  EXPECT_EQ(texts, HitPaths()) << e2e::Listed(HitPaths());

  // The query saved under the navigator's saved queries (the dialog opens
  // on the last query's text) ...
  CFolderPane& navigator = *Frame().Navigator();
  const std::wstring name = L"Text files";
  Prompter().AnswerMenu(ID_QUERY_NEW);
  Prompter().AnswerText(name);
  {
    guitest::ModalSteps steps;
    steps.Then<CQuerySearchDlg>([&](CQuerySearchDlg& dialog) {
      EXPECT_EQ(query, dialog.Editor()->GetValue().ToStdWstring());
      guitest::Click(&dialog, wxID_OK);
    });
    e2e::RightClickTreeItem(navigator, navigator.QueryRoot());
  }
  const wxTreeItemId saved = e2e::TreeChild(navigator, navigator.QueryRoot(), name);
  ASSERT_TRUE(saved.IsOk()) << "the saved query is not in the navigator";

  // ... and, after another search, run by choosing it there.
  Search(L"*.mp3", 1, "search-before-saved-query");
  ASSERT_EQ(songs, HitPaths());
  e2e::ClickTreeItem(navigator, saved);
  ASSERT_TRUE(PumpUntil([&] { return HitPaths() == texts; })) << e2e::Listed(HitPaths());
  Shot("saved-query-results");
  QuitDiscardingChanges();
}

}  // namespace
