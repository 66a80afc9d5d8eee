/*
 * Checks that each forked-child helper turns a body's exception into a failure of the parent's
 * test, with the thrown message both in that failure and in the returned text, while the child
 * exits without rejoining the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "support/guarded_child.h"
#include "support/unprivileged_child.h"

namespace {

using ::testing::HasSubstr;

using Body = std::function<std::string()>;

struct Helper {
  const char* name;
  std::string (*run)(const Body& body);
};

// Each entry adapts one helper to the same body-to-text signature, so a single loop tests both.
const Helper kHelpers[] = {
    {"unprivileged", [](const Body& body) { return hdxtest::InUnprivilegedChild(body); }},
    {"guarded", [](const Body& body) { return hdxtest::RunGuarded(body).text; }},
};

TEST(ForkedChild, ABodyThatThrowsFailsTheTestAndEndsTheChild) {
  const pid_t parent = getpid();
  for (const Helper& helper : kHelpers) {
    SCOPED_TRACE(helper.name);
    testing::TestPartResultArray failures;
    std::string text;
    {
      // Captures the failure the helper reports, so it can be counted here instead of failing this
      // case.
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      try {
        text = helper.run([]() -> std::string { throw std::runtime_error("thrown in the child"); });
      } catch (...) {
        // Only a child whose body's exception came back lands here: it must
        // not go on to run the rest of the suite a second time.
        if (getpid() != parent) _exit(98);
        throw;
      }
    }
    if (text == "!setuid") GTEST_SKIP() << "cannot switch to user 65534 here";
    ASSERT_EQ(1, failures.size());
    EXPECT_THAT(failures.GetTestPartResult(0).message(), HasSubstr("thrown in the child"));
    EXPECT_THAT(text, HasSubstr("thrown in the child"));
  }
}

}  // namespace
