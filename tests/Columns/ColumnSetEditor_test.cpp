/*
 * Tests ColumnSetEditor, which edits named column sets through a prompter. It parses
 * comma-separated column keys into a buffer and can build that text back. It can also append a
 * key, list item kinds by group for a menu, and create, update and delete sets after asking.
 * ScriptedPrompter hands out queued answers and records each question, so the tests check both
 * results and exact messages. The editor works on copies of the sets it is given, and only Commit
 * writes them back to the caller's vector.
 */
#include "Columns/ColumnSetEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/scripted_prompter.h"

namespace {

using hdxtest::ScriptedPrompter;

// Puts the kinds at positions 0 up, with each order equal to its position and each width 100. The
// later positions keep ColumnSetting's defaults, which the tests treat as -1.
hdx::ColumnSettingPtr MakeSet(const std::wstring& name, std::vector<int> kinds) {
  auto set = std::make_shared<hdx::ColumnSetting>();
  set->m_name = name;
  for (size_t i = 0; i < kinds.size(); ++i) {
    set->m_columns[i] = kinds[i];
    set->m_order[i] = static_cast<int>(i);
    set->m_widths[i] = 100;
  }
  return set;
}

// Stops at the first negative entry, so anything stored after that gap is not read.
std::vector<int> Kinds(const hdx::ColumnSetting& set) {
  std::vector<int> kinds;
  for (int k : set.m_columns) {
    if (k < 0) break;
    kinds.push_back(k);
  }
  return kinds;
}

TEST(ColumnSetEditor, ParseTable) {
  struct Case {
    const wchar_t* text;
    bool accepted;
    std::vector<int> kinds;   // accepted: the buffer's kinds
    const wchar_t* message;  // refused: the message shown
  };
  // Empty pieces between commas are skipped, and tabs and line breaks around a key are trimmed.
  // Keys are case-sensitive, so "size" is refused. Capacity is accepted. A piece that holds only a
  // blank is refused as an empty key name, unlike a piece that is truly empty.
  const Case cases[] = {
      {L"Name, Size,,MD5", true, {COL_NAME, COL_SIZE, COL_MD5}, nullptr},
      {L",Name,", true, {COL_NAME}, nullptr},
      {L"Name, Capacity", true, {COL_NAME, COL_CAPACITY}, nullptr},
      {L"\tName\r\n, Size", true, {COL_NAME, COL_SIZE}, nullptr},
      {L"Size, MD5", false, {}, L"「名前(Name)」がありません。必ず入れてください"},
      {L"", false, {}, L"「名前(Name)」がありません。必ず入れてください"},
      {L"Name, size", false, {}, L"無効な項目名です：size"},
      {L"Name, Size, Size", false, {}, L"同じ項目が含まれています"},
      {L"Name, , Size", false, {}, L"無効な項目名です："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
    ScriptedPrompter prompter;
    // Each refused text shows exactly one message, which uses up the one Ok queued here.
    if (!c.accepted) prompter.AnswerMessage(hdx::MessageAnswer::Ok);
    ColumnSetEditor editor({}, prompter);
    EXPECT_EQ(c.accepted, editor.ParseColumnText(c.text));
    if (c.accepted) {
      EXPECT_EQ(c.kinds, Kinds(editor.Buffer()));
      // Each parsed kind's order equals its position in the text.
      for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(static_cast<int>(i), editor.Buffer().m_order[i]);
      EXPECT_TRUE(prompter.asked().empty());
    } else {
      ASSERT_EQ(1u, prompter.asked().size());
      EXPECT_EQ(c.message, prompter.asked()[0].text);
      EXPECT_EQ(L"確認", prompter.asked()[0].caption);
      EXPECT_EQ(hdx::MessageIcon::Information, prompter.asked()[0].icon);
    }
  }
}

// 500 is not a kind, so the text stops before it. A default ColumnSetting gives empty text.
TEST(ColumnSetEditor, BuildJoinsKeysUpToTheFirstEmptyPosition) {
  hdx::ColumnSettingPtr set = MakeSet(L"a", {COL_NAME, COL_SIZE, COL_MD5});
  EXPECT_EQ(L"Name, Size, MD5", ColumnSetEditor::BuildColumnText(*set));
  set->m_columns[4] = COL_ATTR;  // behind the -1 at position 3
  EXPECT_EQ(L"Name, Size, MD5", ColumnSetEditor::BuildColumnText(*set));
  set->m_columns[1] = 500;  // a broken value read from a settings file ends the list too
  EXPECT_EQ(L"Name", ColumnSetEditor::BuildColumnText(*set));
  EXPECT_EQ(L"", ColumnSetEditor::BuildColumnText(hdx::ColumnSetting()));
}

TEST(ColumnSetEditor, AppendKeyTable) {
  struct Case {
    const wchar_t* text;
    const wchar_t* result;
  };
  // Empty text gives the key alone. Text whose last character other than U+0020 is a comma gets
  // the key added straight after it. Any other text gets ", " and then the key, even "   ", which
  // is not treated as empty.
  const Case cases[] = {
      {L"", L"Size"},
      {L"Name", L"Name, Size"},
      {L"Name ,", L"Name ,Size"},
      {L"Name,  ", L"Name,  Size"},
      {L"   ", L"   , Size"},
      {L"Name,\t", L"Name,\t, Size"},  // only U+0020 counts as a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, ColumnSetEditor::AppendColumnKey(c.text, COL_SIZE)) << testing::PrintToString(std::wstring(c.text));
  }
}

// Each menu id is the kind plus 1. Groups come in order under their labels, ids rise within each
// submenu, and only m_forItems kinds appear. The total listed equals the number of such kinds.
TEST(ColumnSetEditor, BrowseMenuListsItemKindsByGroup) {
  const std::vector<hdx::PopupMenuEntry> menu = ColumnSetEditor::BrowseMenu();
  ASSERT_EQ(static_cast<size_t>(COLUMN_GROUP_COUNT), menu.size());
  int listed = 0;
  for (int group = 0; group < COLUMN_GROUP_COUNT; ++group) {
    EXPECT_EQ(ColumnGroupLabels[group], menu[group].label);
    int previous = 0;
    for (const hdx::PopupMenuEntry& item : menu[group].submenu) {
      const int kind = item.id - 1;
      ASSERT_TRUE(IsColumnKind(kind));
      EXPECT_GT(item.id, previous);  // kind order
      previous = item.id;
      EXPECT_EQ(group, ColumnDefinitionTable[kind].m_group);
      EXPECT_TRUE(ColumnDefinitionTable[kind].m_forItems);
      EXPECT_EQ(ColumnDefinitionTable[kind].m_label, item.label);
      ++listed;
    }
  }
  int itemKinds = 0;
  for (const ColumnDefinition& def : ColumnDefinitionTable) itemKinds += def.m_forItems ? 1 : 0;
  EXPECT_EQ(itemKinds, listed);
  // Capacity is a catalog column and is not offered.
  for (const hdx::PopupMenuEntry& item : menu[COLUMN_GROUP_STANDARD].submenu) EXPECT_NE(COL_CAPACITY + 1, item.id);
}

// The first name, "Photos", is taken, so a message is shown and the prompt asks again starting
// from empty text. The empty name is then accepted and written to name. The empty column text
// gives a new set, added at the end, holding Name alone with width -1.
TEST(ColumnSetEditor, NewAsksAgainWhileTheNameIsTaken) {
  ScriptedPrompter prompter;
  prompter.AnswerText(L"Photos");
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  prompter.AnswerText(L"");  // an empty name is a name like any other
  ColumnSetEditor editor({MakeSet(L"Photos", {COL_NAME})}, prompter);

  std::wstring name = L"x";
  ASSERT_TRUE(editor.NewSet(L"", &name));
  EXPECT_EQ(L"", name);
  ASSERT_EQ(3u, prompter.asked().size());
  EXPECT_EQ(L"セット名を入力してください", prompter.asked()[0].caption);
  EXPECT_EQ(L"", prompter.asked()[0].text);
  EXPECT_EQ(L"既にその名前は使用されています", prompter.asked()[1].text);
  EXPECT_EQ(L"", prompter.asked()[2].text);  // asked again from an empty text

  // An empty column text gives Name alone, with automatic widths.
  ASSERT_EQ(2u, editor.Sets().size());
  const hdx::ColumnSetting& added = *editor.Sets()[1];
  EXPECT_EQ(std::vector<int>{COL_NAME}, Kinds(added));
  EXPECT_EQ(0, added.m_order[0]);
  EXPECT_EQ(-1, added.m_widths[0]);
  EXPECT_EQ(L"Name", ColumnSetEditor::BuildColumnText(added));
}

// A cancelled name prompt returns false. In the second call the name "B" is accepted, but the
// column text "Size" lacks Name, so it is refused after one message and no set is added.
// AllAnswered confirms that all three queued answers were used.
TEST(ColumnSetEditor, NewEndsOnCancelOrRefusedText) {
  ScriptedPrompter prompter;
  prompter.CancelText();
  prompter.AnswerText(L"B");
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // the refusal of the text
  ColumnSetEditor editor({}, prompter);
  std::wstring name;
  EXPECT_FALSE(editor.NewSet(L"Name", &name));
  EXPECT_FALSE(editor.NewSet(L"Size", &name));
  EXPECT_TRUE(editor.Sets().empty());
  EXPECT_TRUE(prompter.AllAnswered());
}

// Answering No keeps the set and Yes removes it. A name that matches no set returns false without
// asking anything.
TEST(ColumnSetEditor, DeleteAsksAndRemovesTheFirstSetOfThatName) {
  ScriptedPrompter prompter;
  prompter.AnswerMessage(hdx::MessageAnswer::No);
  prompter.AnswerMessage(hdx::MessageAnswer::Yes);
  ColumnSetEditor editor({MakeSet(L"A", {COL_NAME}), MakeSet(L"B", {COL_NAME, COL_SIZE})}, prompter);
  EXPECT_FALSE(editor.DeleteSet(L"B"));
  EXPECT_EQ(2u, editor.Sets().size());
  EXPECT_TRUE(editor.DeleteSet(L"B"));
  ASSERT_EQ(1u, editor.Sets().size());
  EXPECT_EQ(L"A", editor.Sets()[0]->m_name);
  ASSERT_EQ(2u, prompter.asked().size());
  EXPECT_EQ(L"「B」を削除してもよろしいですか？", prompter.asked()[0].text);
  EXPECT_EQ(hdx::MessageButtons::YesNo, prompter.asked()[0].buttons);
  EXPECT_FALSE(editor.DeleteSet(L"none"));  // nothing asked
  EXPECT_EQ(2u, prompter.asked().size());
}

// A valid text replaces the kinds, leaves -1 in the order after them and sets every width to -1. A
// refused text uses up the queued Ok and leaves the set as it was.
TEST(ColumnSetEditor, UpdateReplacesKindsAndMakesWidthsAutomatic) {
  ScriptedPrompter prompter;
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  ColumnSetEditor editor({MakeSet(L"A", {COL_NAME, COL_SIZE, COL_ATTR})}, prompter);
  EXPECT_TRUE(editor.UpdateSet(L"A", L"MD5, Name"));
  const hdx::ColumnSetting& set = *editor.FindSet(L"A");
  EXPECT_EQ((std::vector<int>{COL_MD5, COL_NAME}), Kinds(set));
  EXPECT_EQ(-1, set.m_order[2]);
  for (int w : set.m_widths) EXPECT_EQ(-1, w);

  EXPECT_FALSE(editor.UpdateSet(L"A", L"MD5"));  // refused: no Name
  EXPECT_EQ((std::vector<int>{COL_MD5, COL_NAME}), Kinds(set));
}

// Changes made by the first editor vanish when it is dropped. Commit then replaces the vector's
// contents with the editor's sets. originalA still holds its old kinds, so the caller's records
// are never edited in place.
TEST(ColumnSetEditor, WorksOnCopiesUntilCommit) {
  ScriptedPrompter prompter;
  prompter.AnswerText(L"New");
  prompter.AnswerMessage(hdx::MessageAnswer::Yes);
  std::vector<hdx::ColumnSettingPtr> options{MakeSet(L"A", {COL_NAME, COL_SIZE}), MakeSet(L"B", {COL_NAME})};
  const hdx::ColumnSettingPtr originalA = options[0];
  {
    ColumnSetEditor editor(options, prompter);
    std::wstring name;
    ASSERT_TRUE(editor.NewSet(L"", &name));
    ASSERT_TRUE(editor.UpdateSet(L"A", L"Name"));
    ASSERT_TRUE(editor.DeleteSet(L"B"));
    // Dropped without Commit: a cancelled dialog.
  }
  ASSERT_EQ(2u, options.size());
  EXPECT_EQ((std::vector<int>{COL_NAME, COL_SIZE}), Kinds(*options[0]));
  EXPECT_EQ(100, options[0]->m_widths[0]);

  ScriptedPrompter again;
  again.AnswerMessage(hdx::MessageAnswer::Yes);
  ColumnSetEditor editor(options, again);
  ASSERT_TRUE(editor.DeleteSet(L"A"));
  editor.Commit(options);
  ASSERT_EQ(1u, options.size());
  EXPECT_EQ(L"B", options[0]->m_name);
  EXPECT_EQ((std::vector<int>{COL_NAME, COL_SIZE}), Kinds(*originalA));  // the old record is untouched
}

}  // namespace
