/*
 * Ends a forked test child and reads its end in the parent: the body's result or exception becomes
 * text on a descriptor plus an exit status, which CheckChildEnd turns into a failure of the
 * parent's test when it is kChildBodyThrew.
 */
#include "support/child_body.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include <gtest/gtest.h>

namespace hdxtest {

void RunChildBody(int fd, const std::function<std::string()>& body) {
  std::string text;
  int status = 0;
  try {
    text = body();
  } catch (const std::exception& e) {
    text = std::string("!the body threw: ") + e.what();
    status = kChildBodyThrew;
  } catch (...) {
    text = "!the body threw";
    status = kChildBodyThrew;
  }
  // Short writes and EINTR are retried until all the text is out; any other failed write ends the
  // child with 1.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(1);
    done += static_cast<size_t>(n);
  }
  // The parent's buffers and test state are not the child's to flush.
  _exit(status);
}

bool CheckChildEnd(int status, const std::string& text) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == kChildBodyThrew) ADD_FAILURE() << "in the forked child: " << text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace hdxtest
