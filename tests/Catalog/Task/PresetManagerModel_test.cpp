/*
 * Tests AskPresetName's repeated name question, PresetManagerModel's New, Edit, Rename, Delete and
 * Ok commands, and the rows PresetDetailRows lists for a preset. The fixture swaps the system
 * object's presets for two known ones, CD and Photos, and restores the saved list afterwards. A
 * scripted prompter answers each text or message question in the order answers were queued. Each
 * model gets a fake editor that records what it was shown and a save hook that counts calls and
 * writes to a temporary file.
 */
#include "Catalog/Task/PresetManagerModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Main/HDXSys.h"
#include "Main/PresetsFile.h"
#include "platform/codepage.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using hdxtest::ScriptedPrompter;

// Only the name is set; every other field keeps its default, which the detail-row and New checks
// rely on.
MakeCatalogPreset Named(const wchar_t* name) {
  MakeCatalogPreset preset;
  preset.Name = name;
  return preset;
}

std::vector<std::wstring> Names(const std::vector<MakeCatalogPreset>& presets) {
  std::vector<std::wstring> names;
  for (const MakeCatalogPreset& p : presets) names.push_back(p.Name);
  return names;
}

class PresetManagerTest : public testing::Test {
 protected:
  // The global list is saved first so that whatever a test commits to the system object does not
  // leak into later tests.
  void SetUp() override {
    m_saved = GetSys().presets;
    GetSys().presets = {Named(L"CD"), Named(L"Photos")};
  }
  void TearDown() override { GetSys().presets = m_saved; }

  PresetManagerModel Model() {
    // The editor records the title and a copy of the preset before changing Comment, so "edited"
    // marks a kept change and "dropped" one that editorAnswer=false should throw away.
    PresetManagerModel model(GetSys(), [this](const std::wstring& title, MakeCatalogPreset* preset) {
      titles.push_back(title);
      edited.push_back(*preset);
      preset->Comment = editorAnswer ? L"edited" : L"dropped";
      return editorAnswer;
    });
    // The hook counts every call; when saveAnswer is false it fails without writing, otherwise it
    // writes whatever the system object holds at that moment.
    model.m_savePresets = [this] {
      ++saves;
      return saveAnswer && SavePresetsFile(m_dir.WFile("presets.txt"), GetSys().presets);
    };
    return model;
  }

  ScriptedPrompter prompter;
  // Declared after prompter, so it is built after it and destroyed before it.
  ScopedPrompter scoped{prompter};
  std::vector<std::wstring> titles;
  std::vector<MakeCatalogPreset> edited;
  bool editorAnswer = true;
  bool saveAnswer = true;
  int saves = 0;
  hdxtest::TempDir m_dir;
  std::vector<MakeCatalogPreset> m_saved;
};

TEST_F(PresetManagerTest, NameQuestionsRepeatUntilANameIsAccepted) {
  struct Case {
    const char* name;
    const wchar_t* start;
    std::vector<std::wstring> typed;  // the last one is accepted (or cancelled when empty list ends)
    std::vector<std::wstring> messages;
    const wchar_t* result;  // null: cancelled
  };
  // In the third case the name is refused three times, for being empty, for matching Photos and
  // for holding a double quote, before "ok" is accepted; "cd" passes even though CD exists.
  const Case cases[] = {
      {"plain", L"", {L"New one"}, {}, L"New one"},
      {"own name", L"CD", {L"CD"}, {}, L"CD"},
      {"other case", L"", {L"cd"}, {}, L"cd"},
      {"empty, duplicate, quote",
       L"",
       {L"", L"Photos", L"a\"b", L"ok"},
       {L"プリセット名を入力してください", L"既にその名前は存在します", L"「\"」は使用できません"},
       L"ok"},
      {"cancelled", L"CD", {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompter p;
    ScopedPrompter s(p);
    // Every typed name but the last is followed by an Ok answer for the message that refuses it.
    for (const std::wstring& t : c.typed) {
      p.AnswerText(t);
      if (&t != &c.typed.back()) p.AnswerMessage(MessageAnswer::Ok);
    }
    // With nothing typed, the question is cancelled, so the call must return false and leave name
    // as "unchanged".
    if (!c.result) p.CancelText();
    std::wstring name = L"unchanged";
    EXPECT_EQ(c.result != nullptr, AskPresetName(GetSys().presets, c.start, &name));
    EXPECT_EQ(c.result ? c.result : L"unchanged", name);
    std::vector<std::wstring> messages;
    // Messages are collected for comparison; each text question must use the same caption and
    // start from the original name rather than the last one typed.
    for (const auto& asked : p.asked()) {
      if (asked.kind == ScriptedPrompter::Kind::Message) {
        messages.push_back(asked.text);
      } else {
        EXPECT_EQ(L"プリセット名を入力してください", asked.caption);
        EXPECT_EQ(c.start, asked.text);  // every question starts from the same name
      }
    }
    EXPECT_EQ(c.messages, messages);
    EXPECT_TRUE(p.AllAnswered());
  }
}

// Traced: New adds USB after CD and Photos, Edit(0) changes CD, Rename(0) makes it Disc, Delete(1)
// removes Photos, and Delete(5) is out of range, leaving Disc, USB.
TEST_F(PresetManagerTest, CommandsWorkOnACopyUntilOk) {
  PresetManagerModel model = Model();
  prompter.AnswerText(L"USB");
  EXPECT_TRUE(model.New());
  ASSERT_EQ(1u, edited.size());
  EXPECT_EQ(L"プリセットの追加", titles[0]);
  EXPECT_EQ(L"USB", edited[0].Name);
  EXPECT_EQ(L"$VOLUME_$DATE_$SEQ4", edited[0].CatalogName);
  EXPECT_TRUE(model.Edit(0));
  EXPECT_EQ(L"プリセットの編集", titles[1]);
  EXPECT_EQ(L"edited", model.Presets()[0].Comment);
  prompter.AnswerText(L"Disc");
  EXPECT_TRUE(model.Rename(0));
  EXPECT_TRUE(model.Delete(1));
  EXPECT_FALSE(model.Delete(5));
  EXPECT_EQ((std::vector<std::wstring>{L"Disc", L"USB"}), Names(model.Presets()));
  // Not yet in the system object.
  EXPECT_EQ((std::vector<std::wstring>{L"CD", L"Photos"}), Names(GetSys().presets));

  // New still uses up the queued name but adds nothing, and the comment USB got from New survives
  // the refused edit, so the editor works on a copy.
  editorAnswer = false;
  prompter.AnswerText(L"Dropped");
  EXPECT_FALSE(model.New());
  EXPECT_FALSE(model.Edit(1));
  EXPECT_EQ(L"edited", model.Presets()[1].Comment);  // the cancelled edit changed nothing
  EXPECT_EQ(0, saves);

  // Ok copies the list into the system object and saves; reading the file back shows it was
  // written.
  EXPECT_TRUE(model.Ok());
  EXPECT_EQ((std::vector<std::wstring>{L"Disc", L"USB"}), Names(GetSys().presets));
  std::vector<MakeCatalogPreset> reread;
  ASSERT_TRUE(LoadPresetsFile(m_dir.WFile("presets.txt"), reread));
  EXPECT_EQ((std::vector<std::wstring>{L"Disc", L"USB"}), Names(reread));
}

// Indexes shift after each deletion, so Delete(0) twice removes both presets.
TEST_F(PresetManagerTest, DeletingEveryPresetSavesAnEmptyList) {
  PresetManagerModel model = Model();
  EXPECT_TRUE(model.Delete(0));
  EXPECT_TRUE(model.Delete(0));
  EXPECT_TRUE(model.Ok());
  EXPECT_TRUE(GetSys().presets.empty());
  std::vector<MakeCatalogPreset> reread;
  ASSERT_TRUE(LoadPresetsFile(m_dir.WFile("presets.txt"), reread));
  EXPECT_TRUE(reread.empty());
}

TEST_F(PresetManagerTest, AFailedSaveIsReportedAndChangesNothing) {
  PresetManagerModel model = Model();
  EXPECT_TRUE(model.Delete(0));
  saveAnswer = false;
  // This Ok answers the error message that a failed save shows.
  prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(model.Ok());
  EXPECT_EQ((std::vector<std::wstring>{L"CD", L"Photos"}), Names(GetSys().presets));
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(L"プリセットを保存できませんでした。", prompter.asked()[0].text);
  EXPECT_EQ(MessageIcon::Error, prompter.asked()[0].icon);
  // The working copy stays for another try.
  saveAnswer = true;
  // The retry commits the same working copy, still without CD.
  EXPECT_TRUE(model.Ok());
  EXPECT_EQ(std::vector<std::wstring>{L"Photos"}, Names(GetSys().presets));
}

TEST(PresetDetailRows, OneRowPerSettingAndPattern) {
  MakeCatalogPreset p;
  p.Category = L"Music/Rock";
  p.FilterType = 3;
  p.InputFilter = {L"*.mp3", L"*.ogg"};
  p.ExcludeFilter = {L"tmp*"};
  p.HashMD5 = 1;
  p.ThumbCount = 4;
  const std::vector<PresetDetailRow> rows = PresetDetailRows(p);
  const std::vector<std::pair<std::wstring, std::wstring>> want = {
      {L"カタログ名", L"$VOLUME_$DATE_$SEQ4"},
      {L"カテゴリ", L"Music/Rock"},
      {L"コメント", L""},
      {L"タグ", L""},
      {L"対象", L""},
      {L"書庫ファイル内をブラウズする", p.EnableBrowseArchive ? L"はい" : L"いいえ"},
      {L"書庫ファイル内：ハッシュ", p.ArchiveOptionHash ? L"はい" : L"いいえ"},
      {L"書庫ファイル内：サムネイル", p.ArchiveOptionThumb ? L"はい" : L"いいえ"},
      {L"書庫ファイル内：動画コーデック", p.ArchiveOptionVideoCodec ? L"はい" : L"いいえ"},
      {L"書庫ファイル内：ID3タグ", p.ArchiveOptionMp3Tag ? L"はい" : L"いいえ"},
      {L"書庫ファイル内：パスワード付きは無視する", p.ArchiveOptionIgnoreEncrypt ? L"はい" : L"いいえ"},
      {L"書庫ファイル内：EXIF", p.ArchiveOptionExif ? L"はい" : L"いいえ"},
      {L"フィルター：入力", L"*.mp3"},
      {L"フィルター：入力", L"*.ogg"},
      {L"フィルター：除外", L"tmp*"},
      {L"Hash : MD5", L"はい"},
  };
  // Sixteen rows are checked in order, followed by 24 more; each input or exclude pattern takes
  // its own row, so changing the pattern counts moves every later index.
  ASSERT_EQ(want.size() + 24, rows.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(want[i].first, rows[i].label);
    EXPECT_EQ(want[i].second, rows[i].value);
  }
  EXPECT_EQ(L"サムネイル : 枚数", rows[want.size() + 10].label);
  EXPECT_EQ(L"4", rows[want.size() + 10].value);
  EXPECT_EQ(L"カタログ作成後、メディアを取り出す", rows.back().label);

  // Row 4 shows the target: an empty value for FilterType 3, a text for 0 and for 1.
  p.FilterType = 0;
  EXPECT_EQ(L"すべて", PresetDetailRows(p)[4].value);
  p.FilterType = 1;
  EXPECT_EQ(L"フォルダのみ", PresetDetailRows(p)[4].value);
}

}  // namespace
}  // namespace hdx
