// Arbitrary bytes as the codec helper's output.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libfqx/codec/fqx_codec_info_protocol.h"

// Parses the input as codec helper output and, on success, sums the lengths of name, text2,
// summary and every video, audio and other entry; a sum above the input size traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fqx::CodecInfoAnswer answer;
  if (!fqx::ParseCodecInfoOutput(std::string_view(reinterpret_cast<const char*>(data), size), &answer)) return 0;
  size_t total = answer.name.size() + answer.text2.size() + answer.summary.size();
  for (const auto* list : {&answer.video, &answer.audio, &answer.other})
    for (const std::string& text : *list) total += text.size();
  if (total > size) __builtin_trap();  // unescaping never grows a text
  return 0;
}
