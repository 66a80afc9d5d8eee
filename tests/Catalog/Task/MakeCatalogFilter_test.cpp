/*
 * Tests how CMakeCatalogFilter turns the include and exclude lists of a MakeCatalogPreset into a
 * name test and a folder pruning pass. Each name case gets a fresh filter from Setup and then
 * calls PassesName. Each folder case builds the same small catalog tree and runs Walk, then
 * MakeCatalog::RemoveExcludedItems, and reads back the folders that remain. Setup has to succeed
 * before the filter is used. When a pattern does not compile, Setup returns false and
 * FailedPattern names that pattern.
 */
#include "Catalog/Task/MakeCatalogFilter.h"

#include <gtest/gtest.h>

#include <functional>

#include "Catalog/Catalog.h"
#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/MakeCatalogPreset.h"
#include "platform/codepage.h"
#include "support/log_capture.h"

namespace hdx {
namespace {

using Patterns = std::vector<std::wstring>;

// Only the two pattern lists are set, and every other preset field keeps its default, so a case's
// result depends on nothing but its patterns.
MakeCatalogPreset PresetWith(Patterns include, Patterns exclude) {
  MakeCatalogPreset preset;
  preset.InputFilter = std::move(include);
  preset.ExcludeFilter = std::move(exclude);
  return preset;
}

TEST(MakeCatalogFilter, NameTests) {
  struct Case {
    Patterns include, exclude;
    const wchar_t* name;
    bool passes;
  };
  // Taken together, these cases show that in a name mask "*" and "?" are wildcards, "." is
  // literal, and case is ignored. They also show that the whole name has to match, and that any
  // one include may match. An exclude wins over an include. Slash-delimited path patterns and
  // empty patterns have no effect on names.
  const Case cases[] = {
      {{}, {}, L"anything.bin", true},
      {{}, {L"*.tmp"}, L"A.TMP", false},  // case is ignored
      {{}, {L"*.tmp"}, L"a.tmpx", true},  // the whole name must match
      {{L"*.jpg"}, {}, L"x.JPG", true},
      {{L"*.jpg"}, {}, L"x.jpg.bak", false},
      {{L"a?c"}, {}, L"abc", true},
      {{L"a?c"}, {}, L"abbc", false},
      {{L"a.c"}, {}, L"abc", false},  // the dot is a dot
      {{L"*.jpg", L"*.png"}, {}, L"p.png", true},
      {{L"*.jpg"}, {L"secret*"}, L"secret.jpg", false},
      // Path patterns never look at names.
      {{L"/photos/"}, {L"/tmp/"}, L"x.txt", true},
      // Other characters keep their regular-expression meaning: "(1)" is a
      // group, so the mask wants "1" where the name has "(1)".
      {{L"*(1).jpg"}, {}, L"x(1).jpg", false},
      {{L"*(1).jpg"}, {}, L"x1.jpg", true},
      {{L""}, {L""}, L"empty patterns are skipped", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "name " << platform::EncodeOsName(c.name));
    // A new filter is built for each case, so patterns from an earlier case cannot carry over.
    CMakeCatalogFilter filter;
    ASSERT_TRUE(filter.Setup(PresetWith(c.include, c.exclude)));
    EXPECT_EQ(c.passes, filter.PassesName(c.name));
  }
}

// 2010/ 2010/photos/ 2010/photos/trip/ 2011/ 2011/misc/ data/music/ data/tmp/
// with one file in each folder.
std::shared_ptr<Catalog> FolderTree() {
  // The tree has eight folders, and each holds one file named after it with ".txt" added. Ids come
  // from NewItemId as each child is added.
  auto catalog = std::make_shared<Catalog>();
  CatalogFolder* root = catalog->GetRootFolder().get();
  // The lambda returns the new folder, so calls can nest to build deeper paths, such as
  // 2010/photos/trip.
  auto folder = [&](CatalogFolder* parent, const wchar_t* name) {
    auto made = std::make_shared<CatalogFolder>();
    made->m_name = name;
    parent->AddChild(made, catalog->NewItemId());
    auto file = std::make_shared<CatalogItem>();
    file->m_name = std::wstring(name) + L".txt";
    made->AddChild(file, catalog->NewItemId());
    return made.get();
  };
  CatalogFolder* y2010 = folder(root, L"2010");
  folder(folder(y2010, L"photos"), L"trip");
  folder(folder(root, L"2011"), L"misc");
  CatalogFolder* data = folder(root, L"data");
  folder(data, L"music");
  folder(data, L"tmp");
  return catalog;
}

// Gives the folders left after filtering, as slash-joined paths such as "2010/photos". Lines of
// TreeLines that end in "|1" are taken as folders, and those two characters are cut off.
std::vector<std::string> FoldersLeft(Patterns include, Patterns exclude) {
  std::shared_ptr<Catalog> catalog = FolderTree();
  CMakeCatalogFilter filter;
  EXPECT_TRUE(filter.Setup(PresetWith(std::move(include), std::move(exclude))));
  CatalogFolder* root = catalog->GetRootFolder().get();
  filter.Walk(root);
  // Removal runs after Walk, so the expected lists reflect both marking and deleting.
  MakeCatalog::RemoveExcludedItems(root);
  std::vector<std::string> folders;
  for (const std::string& line : hdxtest::TreeLines(*root))
    if (line.ends_with("|1")) folders.push_back(line.substr(0, line.size() - 2));
  return folders;
}

TEST(MakeCatalogFilter, FolderPaths) {
  struct Case {
    const char* name;
    Patterns include, exclude;
    std::vector<std::string> left;
  };
  const std::vector<std::string> all = {"2010", "2010/photos", "2010/photos/trip", "2011", "2011/misc",
                                        "data", "data/music", "data/tmp"};
  // "/photos/" keeps its ancestor 2010 and its child trip, and drops 2011 and data entirely.
  // "/tmp/" as an exclude drops only data/tmp. With "/data/" and "/tmp/" together, the include is
  // applied first and the exclude then trims data/tmp.
  const Case cases[] = {
      {"no patterns", {}, {}, all},
      {"name patterns leave folders alone", {L"*.jpg"}, {L"*.txt"}, all},
      // An include keeps what matches and every folder above it.
      {"include /photos/", {L"/photos/"}, {}, {"2010", "2010/photos", "2010/photos/trip"}},
      {"exclude /tmp/", {}, {L"/tmp/"}, {"2010", "2010/photos", "2010/photos/trip", "2011", "2011/misc", "data",
                                          "data/music"}},
      // Backslashes become slashes.
      {"include \\music/", {L"\\music/"}, {}, {"data", "data/music"}},
      {"include and exclude", {L"/data/"}, {L"/tmp/"}, {"data", "data/music"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left, FoldersLeft(c.include, c.exclude));
  }
}

TEST(MakeCatalogFilter, FolderPathForm) {
  std::shared_ptr<Catalog> catalog = FolderTree();
  CatalogFolder* root = catalog->GetRootFolder().get();
  // The root gives an empty path, and any other folder gives its path with a leading and a
  // trailing slash. That is the form in which path patterns match.
  EXPECT_EQ(L"", FilterFolderPath(*root));
  EXPECT_EQ(L"/2010/photos/", FilterFolderPath(*hdxtest::ItemAt(*root, L"2010/photos")));
}

TEST(MakeCatalogFilter, PatternThatDoesNotCompileIsNamed) {
  hdxtest::LogCapture log;
  CMakeCatalogFilter filter;
  // Of the three excludes, only the middle one, with an unclosed group, fails. FailedPattern
  // returns exactly that text, and one line is logged.
  EXPECT_FALSE(filter.Setup(PresetWith({L"*.jpg"}, {L"*.tmp", L"bad(", L"*.bak"})));
  EXPECT_EQ(L"bad(", filter.FailedPattern());
  EXPECT_EQ(std::vector<std::wstring>{L"boost regex setup failed."}, log.Lines());
}

}  // namespace
}  // namespace hdx
