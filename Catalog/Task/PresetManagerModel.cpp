/*
 * Holds the preset manager's rules. PresetDetailRows flattens one preset into label and value
 * rows, and AskPresetName loops through the Prompter until it gets an acceptable name or the user
 * cancels. PresetManagerModel copies the system object's presets and lets New, Edit, Delete and
 * Rename change only that copy. Ok swaps the copy into the system object and saves it, and puts
 * the old list back if the save fails.
 */
#include "Catalog/Task/PresetManagerModel.h"

#include <utility>

#include "Main/HDXSys.h"
#include "Main/Prompter.h"

namespace hdx {
namespace {

constexpr wchar_t kNamePrompt[] = L"プリセット名を入力してください";

// Any nonzero value reads as yes.
std::wstring YesNo(int32_t value) { return value ? L"はい" : L"いいえ"; }

// Filter types other than 0 and 1 show an empty value.
std::wstring FilterTypeText(int32_t type) {
  switch (type) {
    case 0: return L"すべて";
    case 1: return L"フォルダのみ";
    default: return L"";
  }
}

}  // namespace

// Rows come in a fixed order: the general and archive settings, then one row per input pattern and
// one per exclude pattern, then the hash, thumbnail, option and after-making settings.
std::vector<PresetDetailRow> PresetDetailRows(const MakeCatalogPreset& p) {
  std::vector<PresetDetailRow> rows = {
      {L"カタログ名", p.CatalogName},
      {L"カテゴリ", p.Category},
      {L"コメント", p.Comment},
      {L"タグ", p.Tag},
      {L"対象", FilterTypeText(p.FilterType)},
      {L"書庫ファイル内をブラウズする", YesNo(p.EnableBrowseArchive)},
      {L"書庫ファイル内：ハッシュ", YesNo(p.ArchiveOptionHash)},
      {L"書庫ファイル内：サムネイル", YesNo(p.ArchiveOptionThumb)},
      {L"書庫ファイル内：動画コーデック", YesNo(p.ArchiveOptionVideoCodec)},
      {L"書庫ファイル内：ID3タグ", YesNo(p.ArchiveOptionMp3Tag)},
      {L"書庫ファイル内：パスワード付きは無視する", YesNo(p.ArchiveOptionIgnoreEncrypt)},
      {L"書庫ファイル内：EXIF", YesNo(p.ArchiveOptionExif)},
  };
  for (const std::wstring& pattern : p.InputFilter) rows.push_back({L"フィルター：入力", pattern});
  for (const std::wstring& pattern : p.ExcludeFilter) rows.push_back({L"フィルター：除外", pattern});
  const std::vector<PresetDetailRow> rest = {
      {L"Hash : MD5", YesNo(p.HashMD5)},
      {L"Hash : CRC32", YesNo(p.HashCRC32)},
      {L"Hash : SHA1", YesNo(p.HashSHA1)},
      {L"Hash : SHA2-256", YesNo(p.HashSHA2_256)},
      {L"Hash : SHA2-512", YesNo(p.HashSHA2_512)},
      {L"サムネイル : 画像", YesNo(p.ThumbImage)},
      {L"サムネイル : 画像（拡張子）", p.ThumbImageExts},
      {L"サムネイル : 動画", YesNo(p.ThumbVideo)},
      {L"サムネイル : 動画（拡張子）", p.ThumbVideoExts},
      {L"サムネイル : サイズ（幅）", std::to_wstring(p.ThumbWidth)},
      {L"サムネイル : サイズ（高さ）", std::to_wstring(p.ThumbHeight)},
      {L"サムネイル : 枚数", std::to_wstring(p.ThumbCount)},
      {L"サムネイル : 間隔", std::to_wstring(p.ThumbInterval)},
      {L"サムネイル : フィルタサイズ（幅）", std::to_wstring(p.ThumbMinWidth)},
      {L"サムネイル : フィルタサイズ（高さ）", std::to_wstring(p.ThumbMinHeight)},
      {L"サムネイル : 作り直す", YesNo(p.ThumbRebuild)},
      {L"動画のコーデック情報を取得する", YesNo(p.OptionVideoCodec)},
      {L"動画のコーデック情報を取得する（拡張子）", p.OptionVideoCodecExts},
      {L"ID3タグ情報を取得する", YesNo(p.OptionMp3Tag)},
      {L"ID3タグ情報を取得する（拡張子）", p.OptionMp3TagExts},
      {L"エクスプローラ上の並び順を取得する", YesNo(p.OptionOrderIndex)},
      {L"DVD 情報", YesNo(p.OptionDvdInfo)},
      {L"EXIF 情報", YesNo(p.OptionExif)},
      {L"カタログ作成後、保存する", YesNo(p.AutoSave)},
      {L"カタログ作成後、メディアを取り出す", YesNo(p.AutoEject)},
  };
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

bool AskPresetName(const std::vector<MakeCatalogPreset>& presets, const std::wstring& start, std::wstring* name) {
  Prompter& prompter = GetPrompter();
  for (;;) {
    // Each round restarts from `start`, so a rejected entry is not offered again.
    std::wstring text = start;
    if (!prompter.InputText(kNamePrompt, false, &text)) return false;
    // An empty name repeats the prompt text as a message and asks again.
    if (text.empty()) {
      prompter.Message(kNamePrompt, L"", MessageButtons::Ok, MessageIcon::None);
      continue;
    }
    // Keeping `start` unchanged is accepted before the duplicate check, because `start` is
    // normally the preset's own name. For New, `start` is empty, so the empty check above rejects
    // it first.
    if (text == start) {
      *name = text;
      return true;
    }
    bool taken = false;
    // The comparison is an exact, case-sensitive string match against every preset, including the
    // one being renamed.
    for (const MakeCatalogPreset& preset : presets) taken = taken || preset.Name == text;
    if (taken) {
      prompter.Message(L"既にその名前は存在します", L"information", MessageButtons::Ok, MessageIcon::Information);
      continue;
    }
    if (text.find(L'"') != std::wstring::npos) {
      prompter.Message(L"「\"」は使用できません", L"", MessageButtons::Ok, MessageIcon::None);
      continue;
    }
    *name = text;
    return true;
  }
}

// The save function captures `sys` by reference, which is why `sys` must outlive the model. The
// working list starts as a copy of sys.presets.
PresetManagerModel::PresetManagerModel(VantrelSys& sys, Editor editor)
    : m_savePresets([&sys] { return sys.SavePresets(); }),
      m_sys(sys),
      m_editor(std::move(editor)),
      m_presets(sys.presets) {}

bool PresetManagerModel::New() {
  std::wstring name;
  if (!AskPresetName(m_presets, L"", &name)) return false;
  MakeCatalogPreset preset;
  preset.Name = name;
  // The name is asked for before the editor opens; cancelling either one, or having no editor,
  // adds nothing.
  if (!m_editor || !m_editor(L"プリセットの追加", &preset)) return false;
  m_presets.push_back(std::move(preset));
  return true;
}

bool PresetManagerModel::Edit(int index) {
  if (!Valid(index) || !m_editor) return false;
  // The editor works on a copy, so cancelling it leaves the stored preset untouched.
  MakeCatalogPreset copy = m_presets[static_cast<size_t>(index)];
  if (!m_editor(L"プリセットの編集", &copy)) return false;
  m_presets[static_cast<size_t>(index)] = std::move(copy);
  return true;
}

bool PresetManagerModel::Delete(int index) {
  if (!Valid(index)) return false;
  // Erasing shifts every later preset down one index.
  m_presets.erase(m_presets.begin() + index);
  return true;
}

bool PresetManagerModel::Rename(int index) {
  if (!Valid(index)) return false;
  MakeCatalogPreset& preset = m_presets[static_cast<size_t>(index)];
  std::wstring name;
  // Cancelling, or accepting the same name, counts as no change.
  if (!AskPresetName(m_presets, preset.Name, &name) || name == preset.Name) return false;
  preset.Name = name;
  return true;
}

bool PresetManagerModel::Ok() {
  // The working copy goes into the system object while the old list is kept aside. A missing save
  // function or a failed save puts the old list back, and the working copy stays so the dialog can
  // try again.
  std::vector<MakeCatalogPreset> previous = std::exchange(m_sys.presets, m_presets);
  if (m_savePresets && m_savePresets()) return true;
  m_sys.presets = std::move(previous);
  GetPrompter().Message(L"プリセットを保存できませんでした。", L"Error", MessageButtons::Ok, MessageIcon::Error);
  return false;
}

}  // namespace hdx
