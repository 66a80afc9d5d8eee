/*
 * Drives the Susie plug-in manager against small plug-ins built for the tests: loading single
 * files and whole folders, the order in which loaded plug-ins are asked to decode, the file header
 * they are handed, and the failures that give no picture. Each test gets a freshly initialized
 * manager and its own temporary folder. Helpers copy built plug-ins into that folder under chosen
 * names and reduce a decoded picture to the colour of its first pixel. The plug-ins accept a file
 * by its first four bytes, so the contents each test writes choose which plug-in answers.
 */
#include "libfqx/susie/fqx_susie_plugin_mgr.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "support/guarded_child.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

namespace fs = std::filesystem;

// Folder holding the built test plug-ins, set by the build through a macro.
const std::string kBuilt = HDX_SUSIE_TEST_PLUGIN_DIR;

// The manager takes wide paths, so narrow OS paths are decoded with the platform's file-name
// conversion.
std::wstring W(const std::string& s) { return platform::DecodeOsName(s); }

class SusiePluginMgrTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from an initialized manager; NothingWorksBeforeInitialize shows that
    // loading and decoding fail without this step.
    m_mgr = FqxAdopt(CreateFqxSusiePluginMgr(FQX_HERE));
    ASSERT_TRUE(m_mgr);
    ASSERT_TRUE(m_mgr->Initialize());
  }

  // Copies built plug-ins into a folder of the test under the given names.
  std::string Folder(const std::string& name, const std::vector<std::pair<std::string, std::string>>& plugins) {
    const std::string folder = m_dir.File(name);
    fs::create_directories(folder);
    // copy_file with default options throws if the target already exists, so each folder and
    // target name can be used only once per test.
    for (const auto& [built, as] : plugins) fs::copy_file(kBuilt + "/" + built, folder + "/" + as);
    return folder;
  }

  std::vector<std::string> LoadedNames() const {
    std::vector<std::string> names;
    // Only file names are kept, so comparisons do not depend on where the temporary folder lives.
    for (const std::wstring& path : m_mgr->GetPluginPaths())
      names.push_back(fs::path(platform::EncodeOsName(path)).filename().string());
    return names;
  }

  // The colour of the first pixel the manager decoded for a file of `bytes`.
  std::string Decoded(const std::string& bytes, BITMAPINFOHEADER* header = nullptr) {
    // The counter gives every call a new file name, so no earlier file is overwritten.
    const std::string path = m_dir.Write("picture-" + std::to_string(m_files++), bytes);
    auto pixels = m_mgr->GetPicture(W(path), header);
    if (!pixels) return "none";
    // Fewer than three bytes cannot hold one 24-bit pixel.
    if (pixels->m_pixels.size() < 3) return "empty";
    const uint8_t* p = pixels->m_pixels.data();
    // The first pixel is read as red, green, blue. The plug-ins write blue, green, red per DIB
    // rows, so "red" for red.spi holds only if the manager reorders the channels.
    return p[0] == 255 && !p[1] && !p[2] ? "red" : !p[0] && !p[1] && p[2] == 255 ? "blue" : "other";
  }

  hdxtest::TempDir m_dir;
  FqxPtr<FqxSusiePluginMgr> m_mgr;
  int m_files = 0;
};

// Asking for the manager's own GUID or the base object GUID succeeds and adds a reference,
// released at once; a GUID of another class gives E_NOINTERFACE and leaves nothing to release.
TEST_F(SusiePluginMgrTest, AnswersForItsClassAndForTheObject) {
  void* out = nullptr;
  EXPECT_EQ(S_OK, m_mgr->QueryInterface(kGuidFqxSusiePluginMgr, &out));
  static_cast<FqxObject*>(out)->Release();
  EXPECT_EQ(S_OK, m_mgr->QueryInterface(kGuidFqxObject, &out));
  static_cast<FqxObject*>(out)->Release();
  EXPECT_EQ(E_NOINTERFACE, m_mgr->QueryInterface(kGuidFqxData, &out));
}

// A folder with no plug-ins succeeds with an empty list, while a missing folder or a null path
// fails and loads nothing.
TEST_F(SusiePluginMgrTest, FolderCases) {
  const std::string none = Folder("none", {});
  m_dir.Write("none/readme.txt", "not a plug-in");
  EXPECT_TRUE(m_mgr->LoadPlugins(W(none).c_str()));
  EXPECT_TRUE(LoadedNames().empty());

  EXPECT_FALSE(m_mgr->LoadPlugins(W(m_dir.File("missing")).c_str()));
  EXPECT_FALSE(m_mgr->LoadPlugins(nullptr));
  EXPECT_TRUE(LoadedNames().empty());

  // Name order, any case of the suffix; the one without GetPictureInfo and
  // the one with another suffix are left out.
  const std::string mixed = Folder("mixed", {{"red.spi", "a-red.SPI"},
                                             {"blue.spi", "b-blue.spi"},
                                             {"incomplete.spi", "c-incomplete.spi"},
                                             {"blue.spi", "d-blue.so"}});
  EXPECT_TRUE(m_mgr->LoadPlugins(W(mixed + "/").c_str()));
  EXPECT_EQ(std::vector<std::string>({"a-red.SPI", "b-blue.spi"}), LoadedNames());
  EXPECT_EQ(W(mixed + "/a-red.SPI"), m_mgr->GetPluginPaths()[0]);

  // Unloading empties the list of paths.
  EXPECT_TRUE(m_mgr->UnloadAll());
  EXPECT_TRUE(LoadedNames().empty());
}

// An empty path succeeds and loads nothing, while "." and a bare file name are refused even though
// the current folder holds a plug-in.
TEST_F(SusiePluginMgrTest, EmptyOrRelativeFolderLoadsNothing) {
  // Plug-ins in the current folder must never be picked up.
  const std::string here = Folder("here", {{"blue.spi", "blue.spi"}});
  const fs::path previous = fs::current_path();
  fs::current_path(here);
  EXPECT_TRUE(m_mgr->LoadPlugins(L""));
  EXPECT_FALSE(m_mgr->LoadPlugins(L"."));
  EXPECT_FALSE(m_mgr->LoadPlugin(L"blue.spi"));
  // The test uses EXPECT rather than ASSERT, so this restore still runs after a failed check and
  // later tests keep their working folder.
  fs::current_path(previous);
  EXPECT_TRUE(LoadedNames().empty());
}

// A shared object without GetPictureInfo is refused, and so is a file that is not a shared object;
// neither reaches the list.
TEST_F(SusiePluginMgrTest, PluginLackingAFunctionIsRefused) {
  EXPECT_FALSE(m_mgr->LoadPlugin(W(kBuilt + "/incomplete.spi")));
  EXPECT_FALSE(m_mgr->LoadPlugin(W(m_dir.Write("fake.spi", "not a shared object"))));
  EXPECT_TRUE(m_mgr->LoadPlugin(W(kBuilt + "/red.spi")));
  EXPECT_EQ(std::vector<std::string>({"red.spi"}), LoadedNames());
}

// This manager is never initialized, so loading and decoding fail; calling Initialize twice
// succeeds both times.
TEST_F(SusiePluginMgrTest, NothingWorksBeforeInitialize) {
  auto fresh = FqxAdopt(CreateFqxSusiePluginMgr(FQX_HERE));
  EXPECT_FALSE(fresh->LoadPlugin(W(kBuilt + "/red.spi")));
  EXPECT_FALSE(fresh->LoadPlugins(W(kBuilt).c_str()));
  EXPECT_EQ(nullptr, fresh->GetPicture(W(m_dir.Write("x", "PIX!")), nullptr));
  EXPECT_TRUE(fresh->Initialize());
  EXPECT_TRUE(fresh->Initialize());
}

// Both plug-ins accept "PIX!" files; a folder load orders them by name, so blue.spi is asked
// first. The header is filled from the decoding plug-in's info block: 2 x 2 at 24 bits.
TEST_F(SusiePluginMgrTest, FirstPluginInLoadOrderDecodes) {
  ASSERT_TRUE(m_mgr->LoadPlugins(W(Folder("two", {{"blue.spi", "blue.spi"}, {"red.spi", "red.spi"}})).c_str()));
  BITMAPINFOHEADER header{};
  EXPECT_EQ("blue", Decoded("PIX! both take it", &header));  // blue.spi sorts first
  EXPECT_EQ(2, header.biWidth);
  EXPECT_EQ(2, header.biHeight);
  EXPECT_EQ(24, header.biBitCount);
  EXPECT_EQ("red", Decoded("RED! only red takes it"));
  EXPECT_EQ("none", Decoded("nobody takes it"));

  // With single loads, call order sets decode order, so red.spi now wins for "PIX!".
  m_mgr->UnloadAll();
  ASSERT_TRUE(m_mgr->LoadPlugin(W(kBuilt + "/red.spi")));
  ASSERT_TRUE(m_mgr->LoadPlugin(W(kBuilt + "/blue.spi")));
  EXPECT_EQ("red", Decoded("PIX! now red was loaded first"));
}

// The file is 100 bytes long; the plug-in should see those bytes followed by zeros up to
// SPI_HEADER_BYTES, together with the narrow path the test wrote.
TEST_F(SusiePluginMgrTest, HeaderIsTheFilesStartPaddedWithZeros) {
  ASSERT_TRUE(m_mgr->LoadPlugin(W(kBuilt + "/blue.spi")));
  std::string bytes = "PIX!";
  for (int i = 4; i < 100; ++i) bytes += static_cast<char>(i);
  const std::string path = m_dir.Write("hundred bytes", bytes);
  ASSERT_NE(nullptr, m_mgr->GetPicture(W(path), nullptr));

  // The plug-in kept what it saw; the same module handle reaches it.
  void* module = dlopen((kBuilt + "/blue.spi").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, module);
  auto lastHeader = reinterpret_cast<const unsigned char* (*)()>(dlsym(module, "TestLastHeader"));
  auto lastName = reinterpret_cast<const char* (*)()>(dlsym(module, "TestLastName"));
  ASSERT_TRUE(lastHeader && lastName);
  const unsigned char* seen = lastHeader();
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(seen), 100));
  EXPECT_EQ(std::string(SPI_HEADER_BYTES - 100, '\0'), std::string(reinterpret_cast<const char*>(seen) + 100, SPI_HEADER_BYTES - 100));
  EXPECT_EQ(path, lastName());
  dlclose(module);
}

// "FAIL" makes the plug-in's GetPicture return an error, so the manager gives no picture. A
// missing file and an empty file give none either.
TEST_F(SusiePluginMgrTest, FailuresGiveNoPicture) {
  ASSERT_TRUE(m_mgr->LoadPlugin(W(kBuilt + "/blue.spi")));
  EXPECT_EQ("none", Decoded("FAIL: the plug-in reports an error"));
  // The info block claims 30000 pixels a row; the bits block holds 16 bytes.
  EXPECT_EQ("none", Decoded("LIAR: the plug-in's blocks disagree"));
  EXPECT_EQ(nullptr, m_mgr->GetPicture(W(m_dir.File("no such file")), nullptr));
  EXPECT_EQ("none", Decoded(""));
}

TEST_F(SusiePluginMgrTest, NothingButARegularFileIsDecoded) {
  ASSERT_TRUE(m_mgr->LoadPlugin(W(kBuilt + "/blue.spi")));
  const std::string path = m_dir.Write("picture", "PIX!");
  ASSERT_EQ(0, symlink(path.c_str(), m_dir.File("link").c_str()));
  ASSERT_EQ(0, mkfifo(m_dir.File("pipe").c_str(), 0600));
  // Reading the FIFO's head would wait for a writer for ever.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string wrong;
    for (const char* name : {"link", "pipe"})
      if (m_mgr->GetPicture(W(m_dir.File(name)), nullptr)) wrong += std::string(name) + " decoded\n";
    return wrong;
  });
  // finished must be true, meaning the body returned rather than blocking on the pipe.
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
  EXPECT_NE(nullptr, m_mgr->GetPicture(W(path), nullptr));
}

// Four threads decode 200 times each while the main thread unloads and reloads blue.spi 20 times.
// Their results are ignored, since a decode may find the list empty at that moment; the test needs
// no crash and a working decode after every thread has joined.
TEST_F(SusiePluginMgrTest, DecodesFromSeveralThreadsWhileTheListChanges) {
  ASSERT_TRUE(m_mgr->LoadPlugin(W(kBuilt + "/blue.spi")));
  const std::string path = m_dir.Write("shared", "PIX!");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        m_mgr->GetPicture(W(path), nullptr);
    });
  for (int i = 0; i < 20; ++i) {
    m_mgr->UnloadAll();
    m_mgr->LoadPlugin(W(kBuilt + "/blue.spi"));
  }
  for (std::thread& t : threads) t.join();
  EXPECT_NE(nullptr, m_mgr->GetPicture(W(path), nullptr));
}

}  // namespace
}  // namespace fqx
