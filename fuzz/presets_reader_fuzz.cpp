// Feeds arbitrary bytes to the presets reader from memory. It must stay
// within its bounds; whatever presets it collects are written out again and
// must read back field for field (but for the extension filter, which the
// writer stores as patterns).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Main/PresetKeys.h"
#include "Main/PresetsFile.h"
#include "Main/VantrelPresetReader.h"
#include "libfqx/cst/fqx_cst_writer.h"
#include "support/memory_output_stream.h"
#include "support/memory_stream.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool SamePreset(const MakeCatalogPreset& a, const MakeCatalogPreset& b) {
  if (a.Name != b.Name || a.InputFilter != b.InputFilter || a.ExcludeFilter != b.ExcludeFilter) return false;
  for (const PresetKey& key : PresetKeys()) {
    if (!key.written) continue;
    if (key.text && a.*key.text != b.*key.text) return false;
    if (key.number && a.*key.number != b.*key.number) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<MakeCatalogPreset> first;
  fqx::FqxPtr<VantrelPresetReader> reader = fqx::FqxAdopt(CreateVantrelPresetReader(FQX_HERE, first));
  const bool ok = reader->Load(hdxtest::MemoryStream(bytes, 1 + size % 13).get());
  Check(ok == reader->GetLoadStatus().ok());

  // A label is written as a C string.
  for (const MakeCatalogPreset& p : first)
    if (p.Name.find(L'\0') != std::wstring::npos) return 0;

  const int encoding = PresetsFileEncoding(first);
  fqx::FqxPtr<fqx::FqxCstWriter> writer = fqx::FqxAdopt(fqx::CreateFqxCstWriter(FQX_HERE));
  fqx::FqxPtr<hdxtest::MemoryOutputStream> sink = hdxtest::MemorySink();
  writer->SetStream(sink.get());
  writer->WriteHeader(encoding);
  WritePresets(*writer, first, encoding);
  // Escaping may stretch a line past what the reader takes: the save fails.
  if (!writer->IsGood()) return 0;

  std::vector<MakeCatalogPreset> second;
  fqx::FqxPtr<VantrelPresetReader> again = fqx::FqxAdopt(CreateVantrelPresetReader(FQX_HERE, second));
  Check(again->Load(hdxtest::MemoryStream(sink->Bytes()).get()));
  Check(second.size() == first.size());
  for (size_t i = 0; i < first.size(); ++i) Check(SamePreset(first[i], second[i]));
  return 0;
}
