// hdx-codecinfo <file>: prints the container, streams and codecs of one media
// file for the codec-information binding (libfqx/codec), in the line format
// of fqx_codec_info_protocol.h. Exit status 0 also when the file is not a
// recognised media file (format 0); 2 for a wrong call, an unreadable file
// or anything but a regular file.
#include <cstdio>
#include <string>

#include "MediaFacts.h"
#include "platform/posix_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: hdx-codecinfo <file>\n", stderr);
    return 2;
  }
  // Only a regular file: a FIFO would block the open, a tape would rewind.
  platform::PosixFile file;
  if (!file.OpenRegularNative(argv[1])) return 2;
  const std::string report = hdxcodec::ReportOf(hdxcodec::ReadMediaFacts(file.fd()));
  file.Close();
  return std::fwrite(report.data(), 1, report.size(), stdout) == report.size() && std::fflush(stdout) == 0 ? 0 : 2;
}
