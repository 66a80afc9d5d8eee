// Two threads in exit(3): the second calls it while the first is in the
// destructor of a static made after the private folder. "stay": the first
// never comes back, so the second ends the process; "return": the first
// comes back once the second has destroyed the static made before the
// folder, and both walk what is left of the exit handlers. Each destructor
// writes its name to standard output.
// Arguments: BASE stay|return; BASE "-" makes no private folder.
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/codepage.h"
#include "platform/temp_folder.h"

namespace {

std::atomic<bool> g_secondMayExit{false};
std::atomic<bool> g_beforeDestroyed{false};
bool g_stay = true;

void Say(const char* text) { (void)!::write(STDOUT_FILENO, text, strlen(text)); }

struct MadeBefore {
  ~MadeBefore() {
    Say("before\n");
    g_beforeDestroyed = true;
    g_beforeDestroyed.notify_all();
  }
};

struct MadeAfter {
  ~MadeAfter() {
    Say("after\n");
    g_secondMayExit = true;
    g_secondMayExit.notify_all();
    if (g_stay) {
      for (;;) ::pause();
    }
    g_beforeDestroyed.wait(false);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  g_stay = strcmp(argv[2], "stay") == 0;
  static MadeBefore before;
  if (strcmp(argv[1], "-") != 0) {
    platform::PrivateTempFolder& folder = platform::ProcessTempFolder();
    folder.SetBase(platform::DecodeOsName(argv[1]));
    if (folder.MakeTempFile(L"HDX").empty()) return 2;
  }
  static MadeAfter after;
  std::thread([] {
    g_secondMayExit.wait(false);
    std::exit(3);
  }).detach();
  std::exit(3);
}
