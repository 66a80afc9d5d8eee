// The end of a test's forked child. A fork copies GoogleTest's state: a
// child that returned or threw back into the test would go on to run the
// rest of the suite as a second copy, so the body's child always ends here.
#pragma once

#include <functional>
#include <string>

namespace hdxtest {

// The exit status of a child whose body threw.
inline constexpr int kChildBodyThrew = 99;  // no test body exits with it

// Runs `body` in the child, writes the text it returned to `fd` and ends the
// child with _exit: status 0, 1 when the text could not be written, or
// kChildBodyThrew with "!the body threw: " and what it threw as the text.
[[noreturn]] void RunChildBody(int fd, const std::function<std::string()>& body);

// In the parent, after the child ended with wait status `status`: a test
// failure naming the child's text when its body threw. True when the child
// exited with 0.
bool CheckChildEnd(int status, const std::string& text);

}  // namespace hdxtest
