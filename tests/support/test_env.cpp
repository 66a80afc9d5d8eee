#include <clocale>

#include <gtest/gtest.h>

namespace {

// Every test process runs with the program's own text locale.
struct TextLocale : ::testing::Environment {
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new TextLocale);

}  // namespace
