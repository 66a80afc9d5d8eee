// The end-to-end program's entry point. The program under test finds its
// helpers (the tag library, the codec helper, Framepick) and its log beside
// its executable, so this executable first places itself in a temporary
// program folder with those helpers, as an installation would, and runs
// again from there. The folder goes when the run ends.
//
// Each start of the program (E2ETest::Start) makes the real HDXApp and runs
// its OnInit; each quit (E2ETest::Quit) ends it as main() would.
#include <wx/app.h>
#include <wx/image.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "App/HDXApp.h"
#include "e2e/support/E2ETest.h"

// Defines wxGetApp() and makes wxEntryStart create an HDXApp, as the
// program's own main does.
wxIMPLEMENT_APP_NO_MAIN(HDXApp);

namespace {

constexpr char kProgramFolderVariable[] = "HDX_E2E_PROGRAM_FOLDER";

void FailOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_str() << ": " << cond.utf8_str()
                                        << " " << msg.utf8_str();
}

// A hard link where the file system allows one (the executable is large),
// else a copy.
bool Place(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_hard_link(from, to, ec);
  if (!ec) return true;
  return std::filesystem::copy_file(from, to, ec);
}

// Makes the program folder and runs this executable from it; returns only
// on failure.
int RunFromProgramFolder(char** argv) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return 2;
  std::string pattern = (self.parent_path() / "e2e-program.XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 2;
  const fs::path folder = pattern;
  bool ok = Place(self, folder / "Harrowdex");
  for (const char* helper : {HDX_E2E_TUNEWICK_PATH, HDX_E2E_CODECINFO_PATH, HDX_E2E_FRAMEPICK_PATH}) {
    if (*helper) ok = ok && Place(helper, folder / fs::path(helper).filename());
  }
  if (ok) {
    setenv(kProgramFolderVariable, folder.c_str(), 1);
    execv((folder / "Harrowdex").c_str(), argv);
  }
  std::fprintf(stderr, "e2e_tests: cannot run from a program folder in %s\n", folder.c_str());
  fs::remove_all(folder, ec);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Before GoogleTest takes its flags out of argv: the run from the
  // program folder gets them all.
  const char* folder = std::getenv(kProgramFolderVariable);
  if (!folder) return RunFromProgramFolder(argv);
  testing::InitGoogleTest(&argc, argv);
  e2e::SetProgramFolder(folder);
  wxSetAssertHandler(FailOnWxAssert);
  const int result = RUN_ALL_TESTS();
  e2e::StopToolkit();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return result;
}
