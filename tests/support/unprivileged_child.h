// Runs test code as an ordinary user, where permission bits count: the
// tests run as root, for whom an unreadable file reads like any other.
#pragma once

#include <functional>
#include <string>

namespace hdxtest {

// Runs `body` in a forked child, under uid and gid 65534 (or `uid`) when
// this process is root, and returns what it returned; "!" and a reason
// when the child could not run it. gtest checks made in the child are not
// seen: the body reports through its text. A body that throws fails the
// calling test. A test that limits the user's processes (RLIMIT_NPROC)
// takes a uid of its own, for the limit counts the user's every process:
// 65529 FileDigests, 65530 CompareDigestReads, 65531 HdxCompareTool.
std::string InUnprivilegedChild(const std::function<std::string()>& body, unsigned uid = 65534);

}  // namespace hdxtest
