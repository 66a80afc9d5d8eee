/*
 * Checks the shell-namespace layer against a temporary directory tree. It covers FqxPidl sizing
 * and ownership of item ID lists, conversion between path components and lists, and
 * FqxShellDesktop and FqxShellFolder parsing, binding and display names. It also covers
 * BrowseForFolder through a replaceable chooser callback, plus two path helpers. Raw lists are
 * built by hand with RawList and Copy, so sizes can be checked byte for byte. ShellFolderTest
 * creates sub/, sub/deeper/ and sub/file.txt before each case.
 */
#include "libfqx/shell/fqx_shell_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "libfqx/shell/fqx_browse_folder.h"
#include "libfqx/shell/fqx_path_helpers.h"
#include "libfqx/shell/fqx_pidl.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using fqx::FqxPidl;
using fqx::ITEMIDLIST;

// A list built byte by byte: items of the given total sizes.
std::vector<uint8_t> RawList(std::initializer_list<uint16_t> sizes) {
  // Each item starts with a 16-bit little-endian size that counts its own two size bytes, followed
  // by size - 2 filler bytes, and the list ends with two zero bytes. For example, {20, 30} gives
  // 20 + 30 + 2 = 52 bytes.
  std::vector<uint8_t> bytes;
  for (uint16_t size : sizes) {
    bytes.push_back(static_cast<uint8_t>(size & 0xFF));
    bytes.push_back(static_cast<uint8_t>(size >> 8));
    bytes.resize(bytes.size() + size - 2, 'x');
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// Copies the bytes into a malloc block, which the test then hands to an FqxPidl through Attach.
ITEMIDLIST* Copy(const std::vector<uint8_t>& bytes) {
  void* block = std::malloc(bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  return static_cast<ITEMIDLIST*>(block);
}

// Size covers the items plus the two-byte terminator: 52 for {20, 30}, 2 for an empty list, and 0
// when no list is held, whether after Attach(nullptr) or after Free.
TEST(FqxPidl, SizeIsTheItemsPlusTheFinalZero) {
  FqxPidl pidl;
  pidl.Attach(Copy(RawList({20, 30})));
  EXPECT_EQ(52u, pidl.Size());
  pidl.Attach(Copy(RawList({})));
  EXPECT_EQ(2u, pidl.Size());
  pidl.Attach(nullptr);
  EXPECT_EQ(0u, pidl.Size());
  EXPECT_EQ(nullptr, pidl.Get());
  pidl.Attach(Copy(RawList({300})));
  pidl.Free();
  EXPECT_EQ(0u, pidl.Size());
  EXPECT_EQ(nullptr, pidl.Get());
}

TEST(FqxPidl, ListsCarryPathComponents) {
  FqxPidl pidl;
  pidl.Attach(fqx::ItemIdListFromNames({"home", "u", "日本"}));
  ASSERT_NE(nullptr, pidl.Get());
  // Each name is stored as a 2-byte size plus its UTF-8 bytes, with no terminator of its own.
  // "home" takes 6 bytes, "u" takes 3, and "日本" takes 2 + 6 = 8; with the final 2-byte terminator
  // the total is 19.
  EXPECT_EQ(2u + 6 + 3 + 8, pidl.Size());
  EXPECT_EQ((std::vector<std::string>{"home", "u", "日本"}), fqx::ItemIdListNames(pidl.Get()));
  // A name with a slash in it, or an empty name, cannot be a single component, so no list is built
  // for it.
  EXPECT_EQ(nullptr, fqx::ItemIdListFromNames({"a/b"}));
  EXPECT_EQ(nullptr, fqx::ItemIdListFromNames({""}));
  EXPECT_TRUE(fqx::ItemIdListNames(nullptr).empty());
}

class ShellFolderTest : public testing::Test {
 protected:
  ShellFolderTest() {
    mkdir(dir.File("sub").c_str(), 0700);
    mkdir(dir.File("sub/deeper").c_str(), 0700);
    dir.Write("sub/file.txt", "f");
  }
  // Expectations pass through the same native-to-wide decoding, so non-ASCII temporary paths
  // compare equal.
  std::wstring W(const std::string& native) { return platform::DecodeOsName(native); }
  hdxtest::TempDir dir;
};

TEST_F(ShellFolderTest, PathsGoToListsAndBack) {
  fqx::FqxShellDesktop desktop;
  EXPECT_EQ(fqx::S_OK, desktop.LastResult());
  ITEMIDLIST* raw = nullptr;
  // The "." and ".." segments are resolved, so sub/./deeper/../file.txt comes back as
  // sub/file.txt.
  ASSERT_EQ(fqx::S_OK, desktop.ParseDisplayName(W(dir.File("sub/./deeper/../file.txt")), &raw));
  FqxPidl list;
  list.Attach(raw);
  std::wstring name;
  ASSERT_EQ(fqx::S_OK, desktop.GetDisplayName(list.Get(), &name));
  EXPECT_EQ(W(dir.File("sub/file.txt")), name);

  // On failure the out pointer is reset to null and the same code is kept in LastResult.
  EXPECT_EQ(fqx::kResultFileNotFound, desktop.ParseDisplayName(W(dir.File("absent")), &raw));
  EXPECT_EQ(nullptr, raw);
  EXPECT_EQ(fqx::kResultFileNotFound, desktop.LastResult());
}

TEST_F(ShellFolderTest, BindingMovesToAChildFolder) {
  fqx::FqxShellDesktop folder;
  ITEMIDLIST* raw = nullptr;
  ASSERT_EQ(fqx::S_OK, folder.ParseDisplayName(W(dir.File("sub")), &raw));
  FqxPidl sub;
  sub.Attach(raw);
  // After binding, parsed lists are relative to sub. Both a bare name and an absolute path inside
  // sub give one-item lists, while sub's parent or a "../" escape gives E_INVALIDARG.
  ASSERT_EQ(fqx::S_OK, folder.BindToFolder(sub.Get()));

  // Now lists are relative to sub.
  ASSERT_EQ(fqx::S_OK, folder.ParseDisplayName(L"deeper", &raw));
  FqxPidl deeper;
  deeper.Attach(raw);
  EXPECT_EQ((std::vector<std::string>{"deeper"}), fqx::ItemIdListNames(deeper.Get()));
  ASSERT_EQ(fqx::S_OK, folder.ParseDisplayName(W(dir.File("sub/file.txt")), &raw));
  FqxPidl file;
  file.Attach(raw);
  EXPECT_EQ((std::vector<std::string>{"file.txt"}), fqx::ItemIdListNames(file.Get()));
  EXPECT_EQ(fqx::E_INVALIDARG, folder.ParseDisplayName(W(dir.path()), &raw));
  EXPECT_EQ(fqx::E_INVALIDARG, folder.ParseDisplayName(L"../other", &raw));

  // Binding to a file fails but leaves the folder bound to sub, which is why the file's one-item
  // list still renders as the full path.
  EXPECT_EQ(fqx::E_FAIL, folder.BindToFolder(file.Get()));
  EXPECT_EQ(fqx::E_FAIL, folder.LastResult());
  std::wstring name;
  ASSERT_EQ(fqx::S_OK, folder.GetDisplayName(file.Get(), &name));
  EXPECT_EQ(W(dir.File("sub/file.txt")), name);
}

// With no folder opened, GetDisplayName returns E_FAIL while LastResult reports E_POINTER, and the
// output string is left as it was. After OpenDesktop, the same list "tmp" renders as "/tmp".
TEST(FqxShellFolder, WithoutAFolderEveryCallFails) {
  fqx::FqxShellFolder folder;
  FqxPidl list;
  list.Attach(fqx::ItemIdListFromNames({"tmp"}));
  std::wstring name = L"untouched";
  EXPECT_EQ(fqx::E_FAIL, folder.GetDisplayName(list.Get(), &name));
  EXPECT_EQ(fqx::E_POINTER, folder.LastResult());
  EXPECT_EQ(L"untouched", name);
  EXPECT_EQ(fqx::E_POINTER, folder.BindToFolder(list.Get()));
  ITEMIDLIST* raw = nullptr;
  EXPECT_EQ(fqx::E_POINTER, folder.ParseDisplayName(L"/tmp", &raw));
  EXPECT_EQ(fqx::S_OK, folder.OpenDesktop());
  EXPECT_EQ(fqx::S_OK, folder.GetDisplayName(list.Get(), &name));
  EXPECT_EQ(L"/tmp", name);
}

// A chooser that records what it was asked and answers from the test.
struct ScriptedChooser {
  // The callback records every title and start folder. With no answer set it returns false, which
  // stands for the user cancelling. The destructor installs an empty function.
  ScriptedChooser() {
    fqx::SetFolderChooser([this](const std::wstring& title, const std::wstring& start, std::wstring* path) {
      titles.push_back(title);
      starts.push_back(start);
      if (!answer) return false;
      *path = *answer;
      return true;
    });
  }
  ~ScriptedChooser() { fqx::SetFolderChooser({}); }
  std::vector<std::wstring> titles, starts;
  std::optional<std::wstring> answer;
};

// Returns the chosen folder as a full path, or "(none)" when BrowseForFolder returns no list.
std::wstring Browse(const wchar_t* initial, const wchar_t* root) {
  FqxPidl chosen;
  chosen.Attach(fqx::BrowseForFolder(initial, nullptr, 0, root));
  if (!chosen.Get()) return L"(none)";
  fqx::FqxShellDesktop desktop;
  std::wstring path;
  desktop.GetDisplayName(chosen.Get(), &path);
  return path;
}

TEST_F(ShellFolderTest, BrowseAsksTheChooserAndKeepsToTheRoot) {
  EXPECT_EQ(L"(none)", Browse(nullptr, nullptr));  // no chooser installed

  ScriptedChooser chooser;
  const std::wstring root = W(dir.path());
  const std::wstring sub = W(dir.File("sub"));
  chooser.answer = W(dir.File("sub/deeper"));
  // The chosen folder lies inside the root, so it is returned unchanged, and the existing initial
  // folder sub is passed to the chooser as the start.
  EXPECT_EQ(*chooser.answer, Browse(sub.c_str(), root.c_str()));
  // An initial folder that does not exist: open at the root.
  EXPECT_EQ(*chooser.answer, Browse(W(dir.File("absent")).c_str(), root.c_str()));
  // An initial folder that does not exist makes the chooser start at the root, hence the second
  // entry.
  EXPECT_EQ((std::vector<std::wstring>{sub, root}), chooser.starts);
  EXPECT_EQ(std::wstring(L"フォルダを選択してください"), chooser.titles[0]);

  // Outside the root counts as cancelled, as the browser would not allow it.
  chooser.answer = L"/";
  // When root is sub, an answer of "/" lies outside it and so counts as cancelled.
  EXPECT_EQ(L"(none)", Browse(nullptr, sub.c_str()));
  chooser.answer = W(dir.File("sub-not"));
  mkdir(dir.File("sub-not").c_str(), 0700);
  // sub-not shares the text prefix "sub" but is a sibling folder. It must be refused, so
  // containment is checked by whole components, not by string prefix.
  EXPECT_EQ(L"(none)", Browse(nullptr, sub.c_str()));
  chooser.answer.reset();
  EXPECT_EQ(L"(none)", Browse(sub.c_str(), nullptr));
  chooser.answer = W(dir.File("absent"));
  // An answer naming a folder that does not exist also yields no list.
  EXPECT_EQ(L"(none)", Browse(nullptr, nullptr));
  chooser.answer = L"/";
  EXPECT_EQ(L"/", Browse(nullptr, nullptr));
}

// One trailing component is dropped per call, and a trailing slash counts as one, so "/a/b/"
// becomes "/a/b". "/" stays "/" and still returns true, while a path with no slash returns false
// and is left unchanged.
TEST(FqxPathHelpers, RemoveLastPathComponent) {
  struct Case {
    const wchar_t* in;
    bool result;
    const wchar_t* out;
  } const cases[] = {
      {L"/a/b", true, L"/a"},   {L"/a/b/", true, L"/a/b"}, {L"/a/", true, L"/a"},
      {L"/a", true, L"/"},      {L"/", true, L"/"},        {L"file", false, L"file"},
      {L"", false, L""},        {L"a/b", true, L"a"},
  };
  for (const Case& c : cases) {
    std::wstring path = c.in;
    EXPECT_EQ(c.result, fqx::RemoveLastPathComponent(path)) << path.size();
    EXPECT_EQ(c.out, path);
  }
}

// INT64_MIN must print in full, so the sign cannot be handled by negating the value.
TEST(FqxPathHelpers, Int64ToStringIsPlainDecimal) {
  EXPECT_EQ(L"-9223372036854775808", fqx::Int64ToString(INT64_MIN));
  EXPECT_EQ(L"0", fqx::Int64ToString(0));
  EXPECT_EQ(L"9223372036854775807", fqx::Int64ToString(INT64_MAX));
  EXPECT_EQ(L"1234567", fqx::Int64ToString(1234567));
}

}  // namespace
