/*
 * Builds presets section by section from the calls of the CST reader: CheckHeader for the header,
 * then BeginSection, SetValue for each key line, and EndSection. Only "Preset" sections are taken.
 * m_inPreset gates SetValue and EndSection, so keys of other sections change nothing. Each
 * completed preset is copied into the caller's vector.
 */
#include "Main/VantrelPresetReader.h"

#include "Main/PresetKeys.h"
#include "util/LeadingInteger.h"

namespace {

// "FilterExt" words, blank- or ideographic-space-separated, as "*.ext".
void AppendExtensionPatterns(const std::wstring& extensions, std::vector<std::wstring>& patterns) {
  // The loop runs one past the end with an implied blank so that the last word is flushed. "jpg
  // png" gives "*.jpg" and "*.png", and repeated separators add no empty pattern.
  std::wstring word;
  for (size_t i = 0; i <= extensions.size(); ++i) {
    const wchar_t c = i < extensions.size() ? extensions[i] : L' ';
    if (c == L' ' || c == L'\x3000') {
      if (!word.empty()) patterns.push_back(L"*." + word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
}

}  // namespace

bool VantrelPresetReader::CheckHeader(const fqx::CstHeader& header) {
  // Only version 1.0 with both tags marked as text is accepted.
  return header.tag == fqx::kCstTagText && header.majorVersion == 1 && header.minorVersion == 0 &&
         header.secondTag == fqx::kCstTagText &&
         (header.encoding == fqx::CST_ENCODING_ANSI || header.encoding == fqx::CST_ENCODING_UTF8);
}

bool VantrelPresetReader::BeginSection(const std::wstring& name, const std::wstring& label) {
  if (name != L"Preset") return false;
  // A fresh preset for each section, so no value carries over from the previous one.
  m_preset = MakeCatalogPreset();
  m_preset.Name = label;
  // A switch a file leaves out was off when it was written.
  m_preset.ThumbImage = 0;
  m_preset.ThumbVideo = 0;
  m_preset.ThumbRebuild = 0;
  m_preset.OptionVideoCodec = 0;
  m_preset.OptionMp3Tag = 0;
  m_preset.OptionDvdInfo = 0;
  m_inPreset = true;
  return true;
}

void VantrelPresetReader::EndSection(const std::wstring&) {
  if (!m_inPreset) return;
  m_inPreset = false;
  // Type 2 turns the extension words into patterns. They go into the exclusion list when
  // FilterExtIgnore is set, else into the input list, after any patterns given line by line.
  if (m_preset.FilterType == 2)
    AppendExtensionPatterns(m_preset.FilterExt,
                            m_preset.FilterExtIgnore ? m_preset.ExcludeFilter : m_preset.InputFilter);
  m_presets.push_back(m_preset);
}

void VantrelPresetReader::SetValue(const std::wstring& key, const std::vector<std::wstring>& values) {
  // A line without a value has nothing to set.
  if (!m_inPreset || values.empty()) return;
  const PresetKey* entry = FindPresetKey(key);
  if (!entry) return;
  // Only the first value of a line is used.
  const std::wstring& value = values.front();
  switch (entry->kind) {
    case PresetValueKind::kText: m_preset.*entry->text = value; break;
    // Only the exact text "True" switches on; "true" or "1" give 0.
    case PresetValueKind::kSwitch: m_preset.*entry->number = value == L"True" ? 1 : 0; break;
    case PresetValueKind::kNumber: m_preset.*entry->number = LeadingInteger(value); break;
    case PresetValueKind::kFilterType: ParseFilterType(value, &(m_preset.*entry->number)); break;
    // The two filter kinds append, so each repeated key adds another pattern.
    case PresetValueKind::kInputFilter: m_preset.InputFilter.push_back(value); break;
    case PresetValueKind::kExcludeFilter: m_preset.ExcludeFilter.push_back(value); break;
  }
}

VantrelPresetReader* CreateVantrelPresetReader(int line, const char* file,
                                               std::vector<MakeCatalogPreset>& presets) {
  return fqx::FqxCreate<VantrelPresetReader>(line, file, presets);
}
