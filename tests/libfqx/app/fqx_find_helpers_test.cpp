/*
 * Tests two directory helpers. IsDotDirectory must accept only entries named "." or ".." that are
 * folders. SafeFindClose closes a listing and clears the caller's pointer. Table cases use entries
 * built by hand. For DT_UNKNOWN entries the test opens a real temporary folder, so the helper can
 * look the name up through the listing's descriptor.
 */
#include "libfqx/app/fqx_find_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace fqx {
namespace {

// Zero-fills the entry and copies at most one byte fewer than d_name holds, so the copied name
// always ends in a terminator.
dirent Entry(const char* name, unsigned char type) {
  dirent e{};
  std::strncpy(e.d_name, name, sizeof e.d_name - 1);
  e.d_type = type;
  return e;
}

TEST(FindHelpers, DotDirectoryOnlyForFoldersNamedDotOrDotDot) {
  struct Case {
    const char* name;
    unsigned char type;
    bool dot;
  };
  const Case cases[] = {
      {".", DT_DIR, true},   {"..", DT_DIR, true},  {".", DT_REG, false},
      {"...", DT_DIR, false}, {"a", DT_DIR, false}, {"..", DT_LNK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
    EXPECT_EQ(c.dot, IsDotDirectory(Entry(c.name, c.type), -1));
  }
}

TEST(FindHelpers, EntryWithoutTypeIsLookedAtInTheFolder) {
  hdxtest::TempDir dir;
  DIR* listing = opendir(dir.path().c_str());
  ASSERT_NE(nullptr, listing);
  EXPECT_TRUE(IsDotDirectory(Entry(".", DT_UNKNOWN), dirfd(listing)));
  EXPECT_TRUE(IsDotDirectory(Entry("..", DT_UNKNOWN), dirfd(listing)));
  // With no folder descriptor (-1), an entry of unknown type cannot be looked up, so even "." is
  // not reported.
  EXPECT_FALSE(IsDotDirectory(Entry(".", DT_UNKNOWN), -1));

  // A real listing reports its own two dot entries as folders.
  std::map<std::string, bool> seen;
  while (dirent* e = readdir(listing)) seen[e->d_name] = IsDotDirectory(*e, dirfd(listing));
  EXPECT_TRUE(seen["."]);
  EXPECT_TRUE(seen[".."]);

  SafeFindClose(&listing);
  EXPECT_EQ(nullptr, listing);
  // Closing twice and passing a null pointer must both be harmless.
  SafeFindClose(&listing);  // a closed listing stays closed
  SafeFindClose(nullptr);
}

}  // namespace
}  // namespace fqx
