/*
 * Checks the log helpers and FramepickLog. EncodeLogLine turns UTF-8 text into UTF-16
 * little-endian ending in CR LF. LogPathForProgram places the log beside the program. A log object
 * writes only after Enable, appends to what is there, and drops lines it cannot write without
 * failing.
 */
#include "Framepick/FramepickLog.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace framepick {
namespace {

// The expected strings carry explicit lengths because they contain NUL bytes. Malformed UTF-8 must
// still give output rather than be dropped.
TEST(FramepickLog, LinesAreUtf16LittleEndianWithCrLf) {
  const struct {
    const char* name;
    std::string text;
    std::string bytes;
  } kLines[] = {
      {"ascii", "ok", std::string("o\0k\0\r\0\n\0", 8)},
      {"empty", "", std::string("\r\0\n\0", 4)},
      {"two-byte", "\xC3\xA9", std::string("\xE9\0\r\0\n\0", 6)},
      {"Japanese", "\xE5\x8B\x95\xE7\x94\xBB", std::string("\xD5\x52\x3B\x75\r\0\n\0", 8)},  // 動画
      {"outside the BMP", "\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE\r\0\n\0", 8)},  // U+1F600
      {"invalid byte", "a\xFF", std::string("a\0\xFF\xDC\r\0\n\0", 8)},
      {"cut sequence", "\xE3\x81", std::string("\xE3\xDC\x81\xDC\r\0\n\0", 8)},
      {"overlong", "\xC0\xAF", std::string("\xC0\xDC\xAF\xDC\r\0\n\0", 8)},
      {"encoded surrogate", "\xED\xA0\x80", std::string("\xED\xDC\xA0\xDC\x80\xDC\r\0\n\0", 10)},
  };
  for (const auto& l : kLines) EXPECT_EQ(l.bytes, EncodeLogLine(l.text)) << l.name;
}

// A trailing extension is replaced by ".log". A dot inside a folder name, or a leading dot in the
// file name, is not taken for one.
TEST(FramepickLog, FileNameBesideTheProgram) {
  const struct {
    const char* program;
    const char* log;
  } kPaths[] = {
      {"/opt/harrowdex/Framepick", "/opt/harrowdex/Framepick.log"},
      {"/opt/harrowdex/Framepick.exe", "/opt/harrowdex/Framepick.log"},
      {"/opt/v1.2/Framepick", "/opt/v1.2/Framepick.log"},
      {"/opt/x/.hidden", "/opt/x/.hidden.log"},
      {"Framepick", "Framepick.log"},
  };
  for (const auto& p : kPaths) EXPECT_EQ(p.log, LogPathForProgram(p.program)) << p.program;
}

// A line written while the log is off is lost, not held back.
TEST(FramepickLog, AppendsAndWritesNothingWhileOff) {
  hdxtest::TempDir dir;
  const std::string path = dir.Write("fp.log", "old");
  FramepickLog log(path);
  log.Line("dropped");
  EXPECT_EQ("old", hdxtest::ReadAll(path));
  log.Enable();
  log.Line("a");
  log.Line("b");
  EXPECT_EQ("old" + EncodeLogLine("a") + EncodeLogLine("b"), hdxtest::ReadAll(path));
}

// While another descriptor holds an exclusive flock, a line is dropped, not queued. Once the lock
// is released, the next line is written.
TEST(FramepickLog, DropsALineItCannotWrite) {
  hdxtest::TempDir dir;
  FramepickLog missingFolder(dir.File("no/such/folder.log"));
  missingFolder.Enable();
  missingFolder.Line("gone");  // must not fail

  // Another holder of the file keeps it to itself for the moment.
  const std::string path = dir.Write("fp.log", "");
  const int holder = open(path.c_str(), O_RDWR);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  FramepickLog log(path);
  log.Enable();
  log.Line("dropped");
  close(holder);
  log.Line("kept");
  EXPECT_EQ(EncodeLogLine("kept"), hdxtest::ReadAll(path));
}

}  // namespace
}  // namespace framepick
