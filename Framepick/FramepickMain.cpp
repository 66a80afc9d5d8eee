/*
 * Fills the settings from the arguments, checks that the input is a regular file and the output
 * folder a directory, each failure with its own exit code, then runs grab and logs and returns its
 * result.
 */
#include "Framepick/FramepickMain.h"

#include <sys/stat.h>

#include <cstdio>

#include "Framepick/CommandLine.h"
#include "Framepick/ExitCodes.h"
#include "Framepick/FramepickLog.h"

namespace framepick {

int FramepickMain(const std::vector<std::string>& args, FramepickLog& log, const GrabFunction& grab) {
  FramepickSettings settings;
  ParseCommandLine(args, settings, log);

  // Only a regular file is read: opening a FIFO would wait for a writer.
  struct stat st;
  if (stat(settings.inputPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    log.Line("Error: not found input file.");
    return ToInt(ExitCode::ERROR_NOT_FOUND_INPUT_FILE);
  }

  std::string& folder = settings.outputFolder;
  // A single trailing slash is dropped for stat, except on "/" itself; the next check adds one
  // back, so "out" and "out/" both reach grab as "out/".
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    log.Line("Error: not found output path.");
    return ToInt(ExitCode::ERROR_NOT_FOUND_OUTPUT_PATH);
  }
  if (folder.back() != '/') folder.push_back('/');

  const int result = grab(settings, log);
  char line[32];
  std::snprintf(line, sizeof line, "finish ret[%d]", result);
  log.Line(line);
  return result;
}

}  // namespace framepick
