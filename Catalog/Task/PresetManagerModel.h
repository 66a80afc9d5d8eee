// The rules of the preset manager (CPresetManageDlg) without its window:
// a working copy of the saved presets that the user adds to, edits,
// deletes from and renames; only OK puts it in the system object and saves
// "presets.txt". A save that fails is reported and changes nothing, so the
// dialog can stay open. Names are asked for through the Prompter.
//
// `sys` outlives the model. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Main/MakeCatalogPreset.h"

class VantrelSys;

namespace hdx {

struct PresetDetailRow {
  std::wstring label;
  std::wstring value;
};

// The details list of one preset: one row per setting, one per filter
// pattern.
std::vector<PresetDetailRow> PresetDetailRows(const MakeCatalogPreset& preset);

// Asks for a preset name starting from `start` until one is accepted: not
// empty, no double quote, and not the name of a preset of `presets` unless
// it equals `start`. Every new question starts from `start`. False when
// the user cancels.
bool AskPresetName(const std::vector<MakeCatalogPreset>& presets, const std::wstring& start, std::wstring* name);

class PresetManagerModel {
 public:
  // Runs the preset editor titled `title` over `*preset`; true on OK.
  using Editor = std::function<bool(const std::wstring& title, MakeCatalogPreset* preset)>;

  PresetManagerModel(VantrelSys& sys, Editor editor);

  const std::vector<MakeCatalogPreset>& Presets() const { return m_presets; }

  // "新規": a name, then the editor on a fresh preset; true when added
  // (at the end).
  bool New();
  // "編集": the editor on a copy of the preset at `index`; true when changed.
  bool Edit(int index);
  // "削除", without asking.
  bool Delete(int index);
  // "名前変更": true when the name changed.
  bool Rename(int index);
  // OK: the working copy becomes the system object's presets and is saved.
  // False, with the user told and the system object's list as it was, when
  // the file could not be written.
  bool Ok();

  // Writes the system object's presets; VantrelSys::SavePresets unless a
  // test puts another in.
  std::function<bool()> m_savePresets;

 private:
  bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < m_presets.size(); }

  VantrelSys& m_sys;
  Editor m_editor;
  std::vector<MakeCatalogPreset> m_presets;
};

}  // namespace hdx
