// How a run of a tool that changes a document ended, judged as its user
// needs it, for the tests that starve such tools of something.
#pragma once

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace hdxtest {

// Exit 0 with the work saved over `before`, or exit 1 with the document
// still `before` and the reason on standard error (`reason` in it, when
// given); the writers' lock file `lock` gone either way. True when the
// run saved.
inline bool ExpectSavedOrTold(const ProgramRun& run, const std::string& doc, const std::string& before,
                              const std::string& lock, const std::string& reason = std::string()) {
  EXPECT_NE(0, ::access(lock.c_str(), F_OK)) << "the lock file was left";
  if (run.exitCode == 0) {
    EXPECT_NE(before, ReadAll(doc)) << "exit 0 without the work saved";
    return true;
  }
  EXPECT_EQ(1, run.exitCode) << run.err;
  if (reason.empty())
    EXPECT_NE("", run.err);
  else
    EXPECT_NE(std::string::npos, run.err.find(reason)) << run.err;
  EXPECT_EQ(before, ReadAll(doc)) << "a failed run changed the document";
  return false;
}

}  // namespace hdxtest
