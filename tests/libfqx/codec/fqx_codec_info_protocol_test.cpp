/*
 * Checks that key and value lines written by CodecInfoLine come back through ParseCodecInfoOutput
 * with the same contents, and which outputs the parser accepts or rejects.
 */
#include "libfqx/codec/fqx_codec_info_protocol.h"

#include <gtest/gtest.h>

namespace fqx {
namespace {

TEST(CodecInfoProtocol, LinesRoundTrip) {
  // The name holds a backslash, a newline, a carriage return and a literal backslash-n, so
  // escaping must keep each of them apart for the exact bytes to come back.
  const std::string awkward = "back\\slash\nnew line\rreturn \\n literal";
  const std::string output = CodecInfoLine(kCodecKeyFormat, "4") + CodecInfoLine(kCodecKeyName, awkward) +
                             CodecInfoLine(kCodecKeyVideo, "one") + CodecInfoLine(kCodecKeyVideo, "two") +
                             CodecInfoLine(kCodecKeyValue, "1.5") + CodecInfoLine("future", "ignored");
  CodecInfoAnswer answer;
  ASSERT_TRUE(ParseCodecInfoOutput(output, &answer));
  EXPECT_EQ(4, answer.formatCode);
  EXPECT_EQ(awkward, answer.name);
  EXPECT_EQ(std::vector<std::string>({"one", "two"}), answer.video);
  EXPECT_EQ(1.5, answer.value);
}

TEST(CodecInfoProtocol, NeedsAFormatLine) {
  struct Case {
    const char* output;
    bool ok;
  };
  // Only a format line with a whole integer makes the output valid: a missing final newline and a
  // negative code are accepted, and an unreadable value line does not reject the answer.
  const Case cases[] = {
      {"", false},
      {"name x\n", false},
      {"format\n", false},
      {"format four\n", false},
      {"format 4x\n", false},
      {"format 4", true},
      {"format -1\nvalue nonsense\n", true},
  };
  for (const Case& c : cases) {
    CodecInfoAnswer answer;
    EXPECT_EQ(c.ok, ParseCodecInfoOutput(c.output, &answer)) << c.output;
  }
}

}  // namespace
}  // namespace fqx
