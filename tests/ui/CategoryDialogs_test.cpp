/*
 * Runs the category-choosing dialog and the tag dialog modally against a small in-memory document,
 * with a scripted prompter that answers their message boxes and popup menus from answers queued
 * ahead. The fixture builds Video and Music at the top level, with Rock and Jazz under Music, then
 * clears the modified flag so that a test can tell whether the dialog changed the document. Each
 * test queues the prompter's answers before the step that asks, runs the dialog through
 * guitest::RunModal with a callback that acts while it is modal, and afterwards checks the
 * returned code, the dialog's output fields and the questions the prompter recorded.
 */
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"
#include "Catalog/SelectCategoryDlg.h"
#include "Catalog/TagEditDlg.h"
#include "support/scripted_prompter.h"
#include "ui/support/GuiTest.h"

using hdx::MessageAnswer;
using hdxtest::ScriptedPrompter;

namespace {

// Fixture shared by the tests here; the prompter and its ScopedPrompter are members, so the
// scripted answers are installed for the whole lifetime of each test.
class CategoryDialogsTest : public testing::Test {
 protected:
  // Video is added before Music, so the sorted order the first test expects (Music, Video) can be
  // told apart from insertion order.
  void SetUp() override {
    hdx::CatalogCategory& root = *doc.GetRootCategory();
    video = Add(root, L"Video");
    music = Add(root, L"Music");
    rock = Add(*music, L"Rock");
    jazz = Add(*music, L"Jazz");
    // Comes last so that IsModified afterwards reports only what a dialog did, not the category
    // building above.
    doc.SetModifiedFlag(false);
  }
  // Checks that the windows a test left behind are torn down, so one test's dialog cannot carry
  // over into the next.
  void TearDown() override { EXPECT_TRUE(guitest::DestroyAllWindows()); }

  // Creates the category through the document so it gets an id from doc; tests compare that id
  // with m_categoryId and ItemCategory, and the returned pointer lets them read m_name and m_id
  // after the dialog has edited them.
  hdx::CatalogCategoryPtr Add(hdx::CatalogCategory& parent, const wchar_t* name) {
    hdx::CatalogCategoryPtr c = doc.NewCategory();
    c->m_name = name;
    parent.AddChild(c);
    return c;
  }
  // The labels of a level, in the order shown.
  std::vector<std::wstring> Labels(wxTreeCtrl* tree, const wxTreeItemId& parent) {
    std::vector<std::wstring> out;
    // The cookie carries the iteration state from GetFirstChild to GetNextChild; the loop ends on
    // an invalid id, so a level with no children gives an empty vector.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
      out.push_back(tree->GetItemText(c).ToStdWstring());
    return out;
  }
  // Returns the first child whose text equals label exactly, or a default, invalid id when none
  // does; tests use IsOk() on the result to show that an item is gone.
  wxTreeItemId Child(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::wstring& label) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
      if (tree->GetItemText(c) == label) return c;
    return {};
  }
  // Types `text` into the label editor and presses OK, which only ends the
  // editing.
  void TypeLabel(CSelectCategoryDlg& dialog, const wchar_t* text) {
    wxTextCtrl* edit = dialog.Tree()->GetEditControl();
    // An ASSERT here only returns from this helper, so a missing editor fails the test but the
    // caller carries on.
    ASSERT_NE(nullptr, edit);
    edit->SetValue(text);
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    // Lets the events queued by the end of editing run, such as a refused name reopening the
    // editor, before the caller looks at the tree.
    guitest::Pump();
  }

  HDXDoc doc;
  hdx::CatalogCategoryPtr video, music, rock, jazz;
  // scoped is declared after prompter, so it is built with a live prompter and destroyed before
  // it.
  ScriptedPrompter prompter;
  hdx::ScopedPrompter scoped{prompter};
};

// With m_editable not set, the dialog preselects the category named by m_categoryId, shows each
// level sorted by name and, on OK, writes the selected item's id back; nothing is asked and the
// document stays unmodified.
TEST_F(CategoryDialogsTest, ShowsSortedLevelsAndReturnsTheChoice) {
  CSelectCategoryDlg dialog(nullptr);
  dialog.m_doc = &doc;
  dialog.m_categoryId = static_cast<int>(jazz->m_id);
  const int result = guitest::RunModal(dialog, [&] {
    wxTreeCtrl* tree = dialog.Tree();
    EXPECT_EQ((std::vector<std::wstring>{L"Music", L"Video"}), Labels(tree, tree->GetRootItem()));
    const wxTreeItemId musicItem = Child(tree, tree->GetRootItem(), L"Music");
    EXPECT_EQ((std::vector<std::wstring>{L"Jazz", L"Rock"}), Labels(tree, musicItem));
    // ItemCategory maps a tree item to its category id; the selection starts on Jazz because
    // m_categoryId named it.
    EXPECT_EQ(jazz->m_id, dialog.ItemCategory(tree->GetSelection()));
    // Not editable: no menu, no label editor.
    dialog.ShowContextMenu(wxPoint(5, 5));
    // Label editing is requested directly; the null edit control afterwards shows that the dialog
    // refused it.
    tree->EditLabel(musicItem);
    EXPECT_EQ(nullptr, tree->GetEditControl());
    tree->SelectItem(Child(tree, tree->GetRootItem(), L"Video"));
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(static_cast<int>(video->m_id), dialog.m_categoryId);
  EXPECT_TRUE(prompter.asked().empty());
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(CategoryDialogsTest, NothingSelectedWarnsAndCancelKeepsTheId) {
  prompter.AnswerMessage(MessageAnswer::Ok);
  CSelectCategoryDlg dialog(nullptr);
  dialog.m_doc = &doc;
  // With nothing preselected, OK gives one warning and leaves the dialog modal, and Cancel then
  // ends it with m_categoryId untouched.
  dialog.m_categoryId = 999;  // in no tree: nothing selected
  const int result = guitest::RunModal(dialog, [&] {
    const wxTreeItemId selected = dialog.Tree()->GetSelection();
    // The root counts as no selection: the check passes when the selection is invalid or is the
    // root itself.
    EXPECT_FALSE(selected.IsOk() && selected != dialog.Tree()->GetRootItem());
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    guitest::Click(&dialog, wxID_CANCEL);
  });
  EXPECT_EQ(wxID_CANCEL, result);
  EXPECT_EQ(999, dialog.m_categoryId);
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(L"カテゴリを選択してください。", prompter.asked()[0].text);
  EXPECT_EQ(L"Warning", prompter.asked()[0].caption);
}

// A document with no categories gives a root with no children; OK still warns, and the dialog is
// then ended directly, so the single queued Ok is used by the warning.
TEST_F(CategoryDialogsTest, EmptyDocumentShowsAnEmptyTree) {
  HDXDoc empty;
  prompter.AnswerMessage(MessageAnswer::Ok);
  CSelectCategoryDlg dialog(nullptr);
  dialog.m_doc = &empty;
  guitest::RunModal(dialog, [&] {
    EXPECT_EQ(0u, dialog.Tree()->GetChildrenCount(dialog.Tree()->GetRootItem()));
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    dialog.EndModal(wxID_CANCEL);
  });
  // at(0) throws instead of reading past the end if no question was recorded.
  EXPECT_EQ(L"カテゴリを選択してください。", prompter.asked().at(0).text);
}

// With m_editable = 1 the tree can make, rename and delete categories, and each change goes into
// doc at once rather than on OK.
TEST_F(CategoryDialogsTest, MakesRenamesAndDeletesCategoriesInPlace) {
  CSelectCategoryDlg dialog(nullptr);
  dialog.m_doc = &doc;
  dialog.m_editable = 1;
  const int result = guitest::RunModal(dialog, [&] {
    // Showing and painting gives the tree a real size, so client-area points and the hit test
    // behind ShowContextMenu work.
    guitest::ShowAndPaint(&dialog);
    wxTreeCtrl* tree = dialog.Tree();
    const wxTreeItemId musicItem = Child(tree, tree->GetRootItem(), L"Music");

    // A click beside the items: "new" alone, at the top level.
    prompter.AnswerMenu(CSelectCategoryDlg::ID_SELCATEGORY_NEW);
    // The point three pixels inside the bottom-right corner lies beside the four items, so nothing
    // is hit and the menu holds one entry; answering New adds a top-level NewCategory, selects it
    // and opens its label editor.
    dialog.ShowContextMenu(wxPoint(tree->GetClientSize().x - 3, tree->GetClientSize().y - 3));
    ASSERT_EQ(1u, prompter.asked().back().menu.size());
    wxTreeItemId fresh = tree->GetSelection();
    ASSERT_TRUE(fresh.IsOk());
    EXPECT_EQ(L"NewCategory", tree->GetItemText(fresh));
    // The document is marked changed before any name is typed, since the new category enters it
    // straight away.
    EXPECT_TRUE(doc.m_categoriesChanged);
    EXPECT_TRUE(doc.IsModified());
    // A sibling's name is refused and the editing starts again; an empty
    // name and one with "/" are refused too.
    prompter.AnswerMessage(MessageAnswer::Ok);
    // Each refused name uses one Ok answer queued just before it; the final name, Books, needs
    // none and closes the editor.
    TypeLabel(dialog, L"Video");
    EXPECT_EQ(L"そのカテゴリはすでに存在しています。別の名前をつけてください。", prompter.asked().back().text);
    EXPECT_EQ(L"Information", prompter.asked().back().caption);
    prompter.AnswerMessage(MessageAnswer::Ok);
    TypeLabel(dialog, L"");
    prompter.AnswerMessage(MessageAnswer::Ok);
    TypeLabel(dialog, L"A/B");
    TypeLabel(dialog, L"Books");
    EXPECT_EQ(nullptr, tree->GetEditControl());
    // fresh still refers to the same tree item after the refusals, and its id now finds the
    // renamed category in doc.
    const uint32_t booksId = dialog.ItemCategory(fresh);
    ASSERT_NE(nullptr, doc.FindCategory(booksId));
    EXPECT_EQ(L"Books", doc.FindCategory(booksId)->m_name);
    EXPECT_EQ(L"Books", tree->GetItemText(fresh));

    // Two new categories under Music; cancelling keeps the unused names.
    tree->SelectItem(musicItem);
    // RunCommand issues the command as a menu choice would; with Music selected the new category
    // goes under Music.
    dialog.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_NEW);
    guitest::Click(&dialog, wxID_CANCEL);  // ends the editing only
    EXPECT_TRUE(dialog.IsModal());
    guitest::Pump();
    // Music is selected again because the first new category took the selection.
    tree->SelectItem(musicItem);
    dialog.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_NEW);
    guitest::Click(&dialog, wxID_CANCEL);
    guitest::Pump();
    // Cancelling the editor keeps the default name, so the second new category gets the suffixed
    // name; both are appended after Jazz and Rock.
    EXPECT_EQ((std::vector<std::wstring>{L"Jazz", L"Rock", L"NewCategory", L"NewCategory (2)"}),
              Labels(tree, musicItem));

    // Renaming through the menu on an item.
    tree->SelectItem(Child(tree, musicItem, L"Rock"));
    // The rename works on the selected Rock item and writes the typed name into the category
    // object that the fixture kept.
    dialog.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_RENAME);
    TypeLabel(dialog, L"Blues");
    EXPECT_EQ(L"Blues", rock->m_name);

    // Music holds sub-categories: deleting asks; No keeps it, Yes removes
    // the subtree from the tree and the document.
    tree->SelectItem(musicItem);
    // Music still holds sub-categories, so the delete asks: No leaves the item, Yes removes it,
    // and jazz's id then no longer resolves in doc, which shows the whole subtree left the
    // document.
    prompter.AnswerMessage(MessageAnswer::No);
    dialog.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_DELETE);
    EXPECT_TRUE(Child(tree, tree->GetRootItem(), L"Music").IsOk());
    prompter.AnswerMessage(MessageAnswer::Yes);
    dialog.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_DELETE);
    EXPECT_FALSE(Child(tree, tree->GetRootItem(), L"Music").IsOk());
    EXPECT_EQ(nullptr, doc.FindCategory(jazz->m_id));

    // Video holds nothing: deleted without a question.
    const size_t asked = prompter.asked().size();
    tree->SelectItem(Child(tree, tree->GetRootItem(), L"Video"));
    dialog.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_DELETE);
    EXPECT_EQ(asked, prompter.asked().size());
    EXPECT_EQ(nullptr, doc.FindCategory(video->m_id));

    // Books is selected before OK, so m_categoryId ends as Books's id; AllAnswered afterwards
    // confirms that the queued answers were taken.
    tree->SelectItem(fresh);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(L"Books", doc.FindCategory(static_cast<uint32_t>(dialog.m_categoryId))->m_name);
  EXPECT_TRUE(prompter.AllAnswered());
}

// Right-clicking two pixels inside Video's label rectangle selects Video and shows a menu of three
// entries; answer 0 dismisses it, so no command runs.
TEST_F(CategoryDialogsTest, ContextMenuOnAnItemOffersAllCommands) {
  CSelectCategoryDlg dialog(nullptr);
  dialog.m_doc = &doc;
  dialog.m_editable = 1;
  guitest::RunModal(dialog, [&] {
    guitest::ShowAndPaint(&dialog);
    wxTreeCtrl* tree = dialog.Tree();
    const wxTreeItemId videoItem = Child(tree, tree->GetRootItem(), L"Video");
    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(videoItem, rect, true));
    prompter.AnswerMenu(0);
    dialog.ShowContextMenu(rect.GetPosition() + wxPoint(2, 2));
    ASSERT_EQ(3u, prompter.asked().back().menu.size());
    EXPECT_EQ(L"カテゴリ名を変更", prompter.asked().back().menu[2].label);
    EXPECT_EQ(videoItem, tree->GetSelection());
    dialog.EndModal(wxID_CANCEL);
  });
}

// The user selects Music, then right-clicks the tree's blank area below
// the items: the selection goes for real, so OK asks for a choice and a
// new category lands at the top level, not under Music.
TEST_F(CategoryDialogsTest, ARightClickOnTheBlankAreaReallyClearsTheSelection) {
  CSelectCategoryDlg dialog(nullptr);
  dialog.m_doc = &doc;
  dialog.m_categoryId = static_cast<int>(music->m_id);
  dialog.m_editable = 1;
  const size_t topBefore = doc.GetRootCategory()->m_children.size();
  const size_t underMusic = music->m_children.size();
  // The simulator sends real mouse input, so this test goes through the platform's own right-click
  // handling instead of calling ShowContextMenu.
  wxUIActionSimulator user;
  prompter.AnswerMenu(0);                                      // the first menu: dismissed
  prompter.AnswerMessage(MessageAnswer::Ok);                   // OK with nothing chosen
  prompter.AnswerMenu(CSelectCategoryDlg::ID_SELCATEGORY_NEW);  // the second menu
  const int result = guitest::RunModal(dialog, [&] {
    guitest::ShowAndPaint(&dialog);
    dialog.Raise();
    wxTreeCtrl* tree = dialog.Tree();
    ASSERT_EQ(music->m_id, dialog.ItemCategory(tree->GetSelection()));
    // Centred horizontally and ten pixels above the bottom of the client area, then converted to
    // screen coordinates because the simulator moves the real pointer.
    const wxPoint blank = tree->ClientToScreen(wxPoint(tree->GetClientSize().x / 2, tree->GetClientSize().y - 10));
    // lower shifts the second click four pixels up, so the two clicks differ in place as well as
    // in time.
    const auto rightClick = [&](int lower) {
      // Apart in time and place, so a second click is no double click.
      wxMilliSleep(600);
      user.MouseMove(blank - wxPoint(0, lower));
      guitest::Pump(3);
      user.MouseClick(wxMOUSE_BTN_RIGHT);
      // Pumps at most twenty rounds until the first question arrives; on the second click asked()
      // is already non-empty, so this loop ends at once and the caller waits for the third
      // question itself.
      for (int i = 0; i < 20 && prompter.asked().empty(); ++i) guitest::Pump(2);
    };
    rightClick(0);
    ASSERT_EQ(1u, prompter.asked().size());
    EXPECT_EQ(1u, prompter.asked()[0].menu.size());  // "new" alone
    EXPECT_FALSE(dialog.SelectedItem().IsOk());
    guitest::Click(&dialog, wxID_OK);
    ASSERT_TRUE(dialog.IsModal());
    EXPECT_EQ(L"カテゴリを選択してください。", prompter.asked().back().text);

    rightClick(4);
    // The third question is the second menu, after the first menu and the warning; choosing New
    // adds a top-level category because the selection stayed cleared, and opens its label editor.
    for (int i = 0; i < 20 && prompter.asked().size() < 3; ++i) guitest::Pump(2);
    ASSERT_EQ(3u, prompter.asked().size());
    wxTextCtrl* edit = tree->GetEditControl();
    ASSERT_NE(nullptr, edit);
    // Ending with discardChanges false keeps the untouched default name NewCategory; the new item
    // holds the focus, so GetFocusedItem finds it.
    tree->EndEditLabel(tree->GetFocusedItem(), false);
    guitest::Pump(3);
    // OK now succeeds because the new item is selected, and m_categoryId becomes its id.
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  // The counts taken before the run show that Music gained nothing and the root gained exactly one
  // child, the last one.
  EXPECT_EQ(underMusic, music->m_children.size());
  ASSERT_EQ(topBefore + 1, doc.GetRootCategory()->m_children.size());
  const hdx::CatalogCategoryPtr made = doc.GetRootCategory()->m_children.back();
  EXPECT_EQ(L"NewCategory", made->m_name);
  EXPECT_EQ(static_cast<int>(made->m_id), dialog.m_categoryId);
}

// The tag menu is built from the tags of g_pCurrentDoc, so the global points at doc while this
// dialog runs and is put back afterwards.
TEST_F(CategoryDialogsTest, TagDialogTakesTagsFromTheMenuAndBlanksIdeographicSpaces) {
  doc.m_tagList = {L"旅行", L"写真"};
  HDXDoc* const previous = g_pCurrentDoc;
  g_pCurrentDoc = &doc;
  CTagEditDlg dialog(nullptr);
  // U+3000 is the ideographic space; the text control shows it unchanged until the menu is used.
  dialog.m_tags = L"a\u3000b";
  prompter.AnswerMenu(2);
  const int result = guitest::RunModal(dialog, [&] {
    wxTextCtrl* edit = guitest::TextCtrl(&dialog, CTagEditDlg::IDC_TAGS);
    EXPECT_EQ(L"a\u3000b", edit->GetValue().ToStdWstring());
    guitest::Click(&dialog, CTagEditDlg::IDC_TAG_MENU);
    // Using the menu turns the ideographic space into an ASCII space and appends the second tag,
    // the one chosen, after a space.
    EXPECT_EQ(L"a b 写真", edit->GetValue().ToStdWstring());
    edit->SetValue(L"x\u3000y");
    // OK normalises the text too: x, ideographic space, y comes back in m_tags as x y.
    guitest::Click(&dialog, wxID_OK);
  });
  g_pCurrentDoc = previous;
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(L"x y", dialog.m_tags);

  // Runs after the global is restored and never opens the menu; Cancel leaves m_tags as set.
  CTagEditDlg cancelled(nullptr);
  cancelled.m_tags = L"keep";
  EXPECT_EQ(wxID_CANCEL, guitest::RunModal(cancelled, [&] { guitest::Click(&cancelled, wxID_CANCEL); }));
  EXPECT_EQ(L"keep", cancelled.m_tags);
}

// The "Tag" button offers the document's tags, ticking those in the text;
// a ticked one is taken out, another appended, no choice changes nothing
// but the ideographic spaces. What OK takes is what the text shows.
TEST_F(CategoryDialogsTest, TagButtonAddsAndRemovesTagsOfTheDocument) {
  doc.m_tagList = {L"旅行", L"写真", L"家族"};
  HDXDoc* const previous = g_pCurrentDoc;
  g_pCurrentDoc = &doc;
  // ticked[i] says whether the i-th tag of doc.m_tagList must carry a check mark, judged from the
  // text before the click.
  const struct {
    const char* name;
    const wchar_t* before;
    int choice;  // 0: the menu dismissed
    std::vector<bool> ticked;
    const wchar_t* after;
  } kCases[] = {
      {"add", L"a", 2, {false, false, false}, L"a 写真"},
      {"remove a ticked one", L"写真 a 旅行", 1, {true, true, false}, L"a 写真"},
      {"remove across an ideographic space", L"旅行\u3000b", 1, {true, false, false}, L"b"},
      {"dismissed", L"x\u3000家族", 0, {false, false, true}, L"x 家族"},
      {"empty text", L"", 3, {false, false, false}, L"家族"},
  };
  // Each case makes a fresh dialog and queues exactly one menu answer for the one click on the Tag
  // button.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CTagEditDlg dialog(nullptr);
    dialog.m_tags = c.before;
    prompter.AnswerMenu(c.choice);
    const int result = guitest::RunModal(dialog, [&] {
      guitest::Click(&dialog, CTagEditDlg::IDC_TAG_MENU);
      EXPECT_EQ(c.after, guitest::TextCtrl(&dialog, CTagEditDlg::IDC_TAGS)->GetValue().ToStdWstring());
      guitest::Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, result);
    EXPECT_EQ(c.after, dialog.m_tags);
    // The last recorded question must be that popup menu; its entries follow m_tagList in order,
    // with ids 1 to 3 and check marks as in ticked.
    ASSERT_EQ(ScriptedPrompter::Kind::PopupMenu, prompter.asked().back().kind);
    const std::vector<hdx::PopupMenuEntry>& menu = prompter.asked().back().menu;
    ASSERT_EQ(3u, menu.size());
    for (size_t i = 0; i < menu.size(); ++i) {
      EXPECT_EQ(doc.m_tagList[i], menu[i].label);
      EXPECT_EQ(static_cast<int>(i + 1), menu[i].id);
      EXPECT_EQ(c.ticked[i], menu[i].checked) << i;
    }
  }
  g_pCurrentDoc = previous;
}

}  // namespace
