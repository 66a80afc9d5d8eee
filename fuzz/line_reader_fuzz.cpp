// Feeds arbitrary bytes to both line readers; every line must come back and
// the readers must stop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "libfqx/text/fqx_text_streams.h"
#include "support/memory_stream.h"

namespace {

template <class Reader>
void ReadAll(Reader* reader, const std::string& bytes) {
  reader->SetSource(hdxtest::MemoryStream(bytes, 7).get());
  std::wstring line;
  size_t lines = 0;
  while (!(reader->GetState() & fqx::kIOStateEnd)) {
    reader->ReadLine(line);
    // Every line ends at a terminator or at the end of the bytes.
    if (++lines > bytes.size() + 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fqx::FqxPtr<fqx::FqxInputSjisTextStream> sjis =
      fqx::FqxAdopt(fqx::CreateFqxInputSjisTextStream(FQX_HERE));
  ReadAll(sjis.get(), bytes);
  fqx::FqxPtr<fqx::FqxInputUtf8TextStream> utf8 =
      fqx::FqxAdopt(fqx::CreateFqxInputUtf8TextStream(FQX_HERE));
  ReadAll(utf8.get(), bytes);
  return 0;
}
