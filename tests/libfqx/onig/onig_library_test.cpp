/*
 * Tests loading Oniguruma at run time: a load fills every entry point and an unload nulls them
 * again. A library that is missing, or that lacks the names, leaves each entry null and makes
 * every operation fail without calling through. The fixture unloads before and after each test, so
 * every test starts and ends unloaded.
 */
#include "libfqx/onig/fqx_onig_library.h"

#include <gtest/gtest.h>

#include "libfqx/onig/fqx_onig_pattern.h"

namespace libfqx_onig {
namespace {

// Turns an index below kOnigEntryCount into an entry to look up.
OnigEntry Entry(unsigned index) { return static_cast<OnigEntry>(index); }

void ExpectAllEntriesNull() {
  for (unsigned i = 0; i < kOnigEntryCount; ++i)
    EXPECT_EQ(nullptr, EntryPoint(Entry(i))) << EntryPointName(Entry(i));
}

// Nothing that needs the library may reach it; each operation just fails.
void ExpectOperationsFail() {
  EXPECT_EQ(nullptr, DefaultEncoding());
  EXPECT_EQ(nullptr, RubySyntax());
  Pattern pattern(L"a", kOptionNone);
  EXPECT_FALSE(pattern.IsCompiled());
  EXPECT_EQ(nullptr, pattern.CreateMatcher(L"a"));
  // Even with no pattern, Find keeps failing rather than reaching into the library.
  Matcher matcher(nullptr, L"aaa");
  EXPECT_FALSE(matcher.Find());
  EXPECT_FALSE(matcher.Find());
}

class OnigLibrary : public testing::Test {
 protected:
  void SetUp() override { UnloadOniguruma(); }
  void TearDown() override { UnloadOniguruma(); }
};

TEST_F(OnigLibrary, LoadsEveryEntryOfTheRealLibrary) {
  ASSERT_TRUE(LoadOniguruma());
  EXPECT_TRUE(IsOnigurumaLoaded());
  for (unsigned i = 0; i < kOnigEntryCount; ++i)
    EXPECT_NE(nullptr, EntryPoint(Entry(i))) << EntryPointName(Entry(i));
  EXPECT_STREQ("OnigEncodingUTF16_LE", EntryPointName(OnigEntry::kEncodingUtf16Le));
  EXPECT_STREQ("onig_initialize", EntryPointName(OnigEntry::kInitialize));
  // kCount lies past the last entry and has neither a name nor an address.
  EXPECT_EQ(nullptr, EntryPointName(OnigEntry::kCount));
  EXPECT_EQ(nullptr, EntryPoint(OnigEntry::kCount));

  UnloadOniguruma();
  EXPECT_FALSE(IsOnigurumaLoaded());
  ExpectAllEntriesNull();
}

// The failure carries the loader's own message, which names the library.
TEST_F(OnigLibrary, MissingLibraryFailsCleanly) {
  std::string error;
  EXPECT_FALSE(LoadOniguruma("libonig-not-there.so.5", &error));
  // The message is compared whole, so the loader's exact wording matters.
  EXPECT_EQ("libonig-not-there.so.5: cannot open shared object file: No such file or directory", error);
  EXPECT_FALSE(IsOnigurumaLoaded());
  ExpectAllEntriesNull();
  ExpectOperationsFail();
  UnloadOniguruma();
  EXPECT_FALSE(IsOnigurumaLoaded());
}

// A library without any of the names: loaded, but every entry stays null and
// no operation calls through one.
TEST_F(OnigLibrary, MissingEntryPointsMakeOperationsFail) {
  // This library loads, but it exports none of the names looked up.
  ASSERT_TRUE(LoadOniguruma("libm.so.6"));
  EXPECT_TRUE(IsOnigurumaLoaded());
  ExpectAllEntriesNull();
  ExpectOperationsFail();
}

TEST_F(OnigLibrary, SecondLoadKeepsTheFirstLibrary) {
  ASSERT_TRUE(LoadOniguruma());
  void* search = EntryPoint(OnigEntry::kSearch);
  // Already loaded: the second call succeeds without trying the new name, and the entries stay as
  // they were.
  EXPECT_TRUE(LoadOniguruma("libonig-not-there.so.5"));
  EXPECT_EQ(search, EntryPoint(OnigEntry::kSearch));
}

TEST_F(OnigLibrary, ReloadWorksAgainWithCaseFolding) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(LoadOniguruma());
    // Fullwidth letters match across case only through the loaded case folding, and each round
    // runs after a fresh load.
    Pattern pattern(L"ｄｉｓｃ", kOptionIgnoreCase);
    auto matcher = pattern.CreateMatcher(L"ＤＩＳＣ");
    ASSERT_NE(nullptr, matcher);
    EXPECT_TRUE(matcher->Find());
    // Matcher and pattern are released before the unload, so nothing from one round reaches the
    // next.
    matcher.reset();
    pattern.Free();
    UnloadOniguruma();
  }
}

}  // namespace
}  // namespace libfqx_onig
