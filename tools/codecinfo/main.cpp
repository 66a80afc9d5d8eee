// hdx-codecinfo <file>: prints the container, streams and codecs of one media
// file for the codec-information binding (libfqx/codec), in the line format
// of fqx_codec_info_protocol.h. Exit status 0 also when the file is not a
// recognised media file (format 0); 2 for a wrong call, an unreadable file
// or anything but a regular file; 1 when the output could not be written.
#include <cstdio>
#include <cstring>
#include <string>

#include "MediaFacts.h"
#include "platform/posix_file.h"
#include "support/StandardOutput.h"

namespace {

constexpr char kUsage[] = "usage: hdx-codecinfo <file>\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdx-codecinfo", 0);
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Only a regular file: a FIFO would block the open, a tape would rewind.
  platform::PosixFile file;
  if (!file.OpenRegularNative(argv[1])) return 2;
  const std::string report = hdxcodec::ReportOf(hdxcodec::ReadMediaFacts(file.fd()));
  file.Close();
  std::fwrite(report.data(), 1, report.size(), stdout);
  return hdxtool::CheckStandardOutput("hdx-codecinfo", 0);
}
