// Help > ヘルプ目次 with the help page beside the program: the page goes to
// the desktop's opener (xdg-open, found on PATH); without one the user is
// told, with the page's path, instead of nothing happening.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "App/FrameCommandIds.h"
#include "e2e/support/E2ETest.h"
#include "platform/codepage.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// PATH names only `folder` while it lives.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& folder) {
    if (const char* old = std::getenv("PATH")) m_old = old;
    setenv("PATH", folder.c_str(), 1);
  }
  ~ScopedPath() {
    if (m_old) setenv("PATH", m_old->c_str(), 1);
    else unsetenv("PATH");
  }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::optional<std::string> m_old;
};

class HelpIndex : public e2e::E2ETest {};

TEST_F(HelpIndex, ThePageGoesToTheOpenerOrTheUserIsToldWhereItIs) {
  namespace fs = std::filesystem;
  const std::string page = e2e::ProgramFolder() + "/Harrowdex.html";
  {
    std::ofstream out(page);
    out << "<html><body>help</body></html>\n";
  }
  // An opener that notes what it was given.
  const std::string withOpener = Root("bin-opener"), without = Root("bin-none");
  const std::string handed = Root("handed.txt");
  fs::create_directories(withOpener);
  fs::create_directories(without);
  {
    std::ofstream script(withOpener + "/xdg-open");
    // PATH names only its folder: the rest by full path.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << handed << ".part' && /bin/mv '" << handed << ".part' '"
           << handed << "'\n";
  }
  ASSERT_EQ(0, chmod((withOpener + "/xdg-open").c_str(), 0755));

  StartFresh();
  ASSERT_TRUE(Running());
  {
    ScopedPath path(withOpener);
    Command(hdx::ID_HELP_INDEX);
  }
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(handed); })) << "the opener never got the page";
  EXPECT_EQ(page, ReadFile(handed));
  EXPECT_TRUE(Prompter().asked().empty()) << "a message although the page was handed over";

  {
    ScopedPath path(without);
    Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
    Command(hdx::ID_HELP_INDEX);
  }
  ASSERT_EQ(1u, Prompter().asked().size()) << "nothing told";
  EXPECT_EQ(platform::DecodeOsName(page) + L"\nヘルプを表示するブラウザを起動できませんでした。",
            Prompter().asked()[0].text);
  EXPECT_EQ(hdx::MessageIcon::Error, Prompter().asked()[0].icon);
  Quit();
}

}  // namespace
