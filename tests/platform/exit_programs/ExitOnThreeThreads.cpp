// A line left in standard output's buffer, then three threads call
// exit(0) together: whichever ends the process flushes the line first.
// Argument: BASE for the private folder, or "-" for none.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <latch>
#include <thread>

#include "platform/codepage.h"
#include "platform/temp_folder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (strcmp(argv[1], "-") != 0) {
    platform::PrivateTempFolder& folder = platform::ProcessTempFolder();
    folder.SetBase(platform::DecodeOsName(argv[1]));
    if (folder.MakeTempFile(L"HDX").empty()) return 2;
  }
  printf("a line in the buffer at exit\n");
  static std::latch start(3);
  for (int i = 0; i < 3; ++i) {
    std::thread([] {
      start.arrive_and_wait();
      std::exit(0);
    }).detach();
  }
  for (;;) ::pause();
}
