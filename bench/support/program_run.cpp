/*
 * Sets up an isolated copy of the program in `folder`. It copies the binary, creates the home,
 * config, data and tmp folders, writes a settings file, then points this process's environment at
 * those folders and returns the command that launches the copy. The environment changes only after
 * every setup step has succeeded.
 */
#include "support/program_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "App/Announcements.h"
#include "App/RecentFileList.h"
#include "Main/IniFile.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"

namespace bench {
namespace {

bool WriteSettings(const std::string& configHome, const std::string& recentDocument) {
  const std::filesystem::path folder = std::filesystem::path(configHome) / "Fernquill" / "Harrowdex";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  IniFile ini;
  hdx::MarkAnnouncementsRead(ini);
  // An empty `recentDocument` leaves the recent-file list unwritten.
  if (!recentDocument.empty()) hdx::SaveRecentFiles(ini, {platform::DecodeOsName(recentDocument)});
  return ini.Save(platform::DecodeOsName((folder / "Harrowdex.ini").string()));
}

}  // namespace

std::vector<std::string> PrepareProgram(const std::string& folder, const std::string& program,
                                        const std::string& recentDocument) {
  const std::string copy = folder + "/program/Harrowdex";
  std::error_code ec;
  std::filesystem::create_directories(folder + "/program", ec);
  std::filesystem::copy_file(program, copy, ec);
  // Each step runs only while ec is clear, so the first failure skips the rest and reaches the
  // note.
  for (const char* sub : {"home", "config", "data", "tmp"})
    if (!ec) std::filesystem::create_directories(folder + "/" + sub, ec);
  if (ec || !WriteSettings(folder + "/config", recentDocument)) {
    std::printf("note: the program folder could not be set up in %s\n", folder.c_str());
    return {};
  }
  // These stay set for the rest of this process and are inherited by every program it starts
  // afterward.
  setenv("HOME", (folder + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  if (std::getenv("DISPLAY")) return {copy};
  if (!OnPath("xvfb-run")) {
    std::printf("note: no display and no xvfb-run\n");
    return {};
  }
  // Here -a lets xvfb-run pick a free server number, and -s passes the server a 1280x1024 24-bit
  // screen. GDK_BACKEND=x11 keeps GTK on that X server.
  return {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "env", "GDK_BACKEND=x11", copy};
}

}  // namespace bench
