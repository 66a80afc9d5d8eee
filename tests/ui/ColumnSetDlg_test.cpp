/*
 * Runs the column-set dialog over two sets built by MakeSet, with scripted answers for its name
 * prompts, its confirmations and its browse menu. The dialog writes back into the vector of set
 * pointers it is given: the first test checks that OK leaves there the working sets in their
 * order, the second that Cancel leaves the same pointers with their columns untouched even after a
 * delete and an update, and the third that enlarging the dialog grows the column text and moves OK
 * while Browse keeps its rectangle.
 */
#include "Columns/ColumnSetDlg.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/scripted_prompter.h"
#include "ui/support/GuiTest.h"

namespace {

using hdxtest::ScriptedPrompter;

// Puts the i-th kind into slot i of m_columns and gives it display position i; kinds must fit in
// m_columns, since the index is not checked.
hdx::ColumnSettingPtr MakeSet(const std::wstring& name, std::vector<int> kinds) {
  auto set = std::make_shared<hdx::ColumnSetting>();
  set->m_name = name;
  for (size_t i = 0; i < kinds.size(); ++i) {
    set->m_columns[i] = kinds[i];
    set->m_order[i] = static_cast<int>(i);
  }
  return set;
}

// Reads the entries in display order, so comparing them with a literal list checks the sorting.
std::vector<std::wstring> Entries(wxChoice* combo) {
  std::vector<std::wstring> names;
  for (unsigned i = 0; i < combo->GetCount(); ++i) names.push_back(combo->GetString(i).ToStdWstring());
  return names;
}

// Exact, case-sensitive match; wxNOT_FOUND when the name is absent.
int EntryIndex(wxChoice* combo, const wchar_t* name) { return combo->FindString(name, true); }

class ColumnSetDlgTest : public testing::Test {
 protected:
  ScriptedPrompter m_prompter;
  hdx::ScopedPrompter m_installed{m_prompter};
  // Given with photos before Audio, so the combo's sorted list, Audio first, differs from the
  // order here.
  std::vector<hdx::ColumnSettingPtr> m_sets{MakeSet(L"photos", {COL_NAME, COL_SIZE}), MakeSet(L"Audio", {COL_NAME})};
};

TEST_F(ColumnSetDlgTest, NewBrowseUpdateDeleteAndOk) {
  CColumnSetDlg dialog(nullptr, m_sets);
  EXPECT_EQ(L"カラムセットの設定", dialog.GetTitle().ToStdWstring());
  auto* combo = wxDynamicCast(dialog.FindWindow(CColumnSetDlg::IDC_COMBO_SET), wxChoice);
  wxTextCtrl* text = guitest::TextCtrl(&dialog, CColumnSetDlg::IDC_EDIT_COLUMNS);
  ASSERT_NE(nullptr, combo);
  ASSERT_NE(nullptr, text);

  const int result = guitest::RunModal(dialog, [&] {
    // Sorted entries, none chosen, no text.
    EXPECT_EQ((std::vector<std::wstring>{L"Audio", L"photos"}), Entries(combo));
    EXPECT_EQ(wxNOT_FOUND, combo->GetSelection());
    EXPECT_TRUE(text->GetValue().empty());

    guitest::Choose(combo, EntryIndex(combo, L"photos"));
    // Choosing a set fills the text with its column names, joined by a comma and a space.
    EXPECT_EQ(L"Name, Size", text->GetValue().ToStdWstring());

    // New, named after a refused name, from the text shown.
    m_prompter.AnswerText(L"Audio");
    // New asks for a name: Audio is refused with one message and asked again, then Mixed is taken;
    // the new set takes the text shown, normalised from Name,MD5 to Name, MD5.
    m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
    m_prompter.AnswerText(L"Mixed");
    text->ChangeValue(L"Name,MD5");
    guitest::Click(&dialog, CColumnSetDlg::IDC_BUTTON_NEW);
    EXPECT_EQ((std::vector<std::wstring>{L"Audio", L"Mixed", L"photos"}), Entries(combo));
    EXPECT_EQ(L"Mixed", combo->GetStringSelection().ToStdWstring());
    EXPECT_EQ(L"Name, MD5", text->GetValue().ToStdWstring());

    // Browse appends the chosen key; Update takes the text.
    m_prompter.AnswerMenu(COL_SIZE + 1);
    guitest::Click(&dialog, CColumnSetDlg::IDC_BUTTON_BROWSE);
    EXPECT_EQ(L"Name, MD5, Size", text->GetValue().ToStdWstring());
    guitest::Click(&dialog, CColumnSetDlg::IDC_BUTTON_UPDATE);

    // A refused text changes nothing.
    text->ChangeValue(L"MD5");
    // MD5 alone is refused with one message; the checks after OK show that Mixed kept Name, MD5,
    // Size.
    m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
    guitest::Click(&dialog, CColumnSetDlg::IDC_BUTTON_UPDATE);

    // Delete, asked first.
    guitest::Choose(combo, EntryIndex(combo, L"photos"));
    m_prompter.AnswerMessage(hdx::MessageAnswer::Yes);
    guitest::Click(&dialog, CColumnSetDlg::IDC_BUTTON_DELETE);
    EXPECT_EQ((std::vector<std::wstring>{L"Audio", L"Mixed"}), Entries(combo));

    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_TRUE(m_prompter.AllAnswered());

  // The browse menu offered the five groups.
  const ScriptedPrompter::Asked* menu = nullptr;
  for (const auto& asked : m_prompter.asked()) {
    if (asked.kind == ScriptedPrompter::Kind::PopupMenu) menu = &asked;
  }
  ASSERT_NE(nullptr, menu);
  // The last popup menu recorded is the browse menu, which has one entry per column group.
  EXPECT_EQ(static_cast<size_t>(COLUMN_GROUP_COUNT), menu->menu.size());
  // The delete confirmation is the last question asked, naming the set chosen before it.
  EXPECT_EQ(L"「photos」を削除してもよろしいですか？", m_prompter.asked().back().text);

  // OK handed the working sets back in their order.
  ASSERT_EQ(2u, m_sets.size());
  EXPECT_EQ(L"Audio", m_sets[0]->m_name);
  EXPECT_EQ(L"Mixed", m_sets[1]->m_name);
  // Mixed holds the kinds in the order typed, its unused fourth slot is -1, and its widths are -1.
  EXPECT_EQ(COL_NAME, m_sets[1]->m_columns[0]);
  EXPECT_EQ(COL_MD5, m_sets[1]->m_columns[1]);
  EXPECT_EQ(COL_SIZE, m_sets[1]->m_columns[2]);
  EXPECT_EQ(-1, m_sets[1]->m_columns[3]);
  EXPECT_EQ(-1, m_sets[1]->m_widths[0]);
}

TEST_F(ColumnSetDlgTest, CancelLeavesTheSetsAsTheyWere) {
  // Copying the vector keeps the original pointers, so equality afterwards shows that Cancel left
  // the same objects, and the COL_SIZE check shows that photos' columns were not edited through
  // them.
  const std::vector<hdx::ColumnSettingPtr> before = m_sets;
  CColumnSetDlg dialog(nullptr, m_sets);
  auto* combo = wxDynamicCast(dialog.FindWindow(CColumnSetDlg::IDC_COMBO_SET), wxChoice);
  const int result = guitest::RunModal(dialog, [&] {
    guitest::Choose(combo, EntryIndex(combo, L"photos"));
    m_prompter.AnswerMessage(hdx::MessageAnswer::Yes);
    guitest::Click(&dialog, CColumnSetDlg::IDC_BUTTON_DELETE);
    guitest::TextCtrl(&dialog, CColumnSetDlg::IDC_EDIT_COLUMNS)->ChangeValue(L"Name");
    guitest::Choose(combo, EntryIndex(combo, L"Audio"));
    guitest::Click(&dialog, CColumnSetDlg::IDC_BUTTON_UPDATE);
    dialog.EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(wxID_CANCEL, result);
  EXPECT_EQ(before, m_sets);
  EXPECT_EQ(COL_SIZE, m_sets[0]->m_columns[1]);
}

// Shown without a modal loop so the layout can be measured; the text must grow by exactly the 100
// by 50 added, OK must move by it, and Browse must keep its rectangle.
TEST_F(ColumnSetDlgTest, TheColumnTextGrowsWithTheDialog) {
  CColumnSetDlg dialog(nullptr, m_sets);
  dialog.Show();
  guitest::Pump(5);
  wxWindow* text = dialog.FindWindow(CColumnSetDlg::IDC_EDIT_COLUMNS);
  wxWindow* ok = dialog.FindWindow(wxID_OK);
  wxWindow* browse = dialog.FindWindow(CColumnSetDlg::IDC_BUTTON_BROWSE);
  const wxRect text0 = text->GetRect(), ok0 = ok->GetRect(), browse0 = browse->GetRect();
  dialog.SetClientSize(dialog.GetClientSize() + wxSize(100, 50));
  guitest::Pump(5);
  EXPECT_EQ(text0.GetSize() + wxSize(100, 50), text->GetSize());
  EXPECT_EQ(ok0.GetPosition() + wxPoint(100, 50), ok->GetPosition());
  EXPECT_EQ(browse0, browse->GetRect());
  dialog.Hide();
}

}  // namespace
