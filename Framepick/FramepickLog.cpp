/*
 * Turns UTF-8 text into UTF-16LE log lines and appends them to the log file. EncodeLogLine decodes
 * with Utf8Sequence and emits through PutCodePoint and PutUnit; Line opens, locks without waiting,
 * writes with WriteAll and closes, once per line.
 */
#include "Framepick/FramepickLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace framepick {
namespace {

void PutUnit(std::string& out, uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

void PutCodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x10000) {
    PutUnit(out, cp);
  } else {
    cp -= 0x10000;
    // U+1F600 less 0x10000 is 0xF600, giving units 0xD83D and 0xDE00.
    PutUnit(out, 0xD800 + (cp >> 10));
    PutUnit(out, 0xDC00 + (cp & 0x3FF));
  }
}

// Length of the valid UTF-8 sequence at `s`, 0 when it is not one.
size_t Utf8Sequence(std::string_view s, uint32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t len;
  uint32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, *cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, *cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, *cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is invalid.
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (C0 80 yields 0, below 0x80), values past U+10FFFF and surrogates.
  if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
  return len;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal interruption retries; a zero or failed write gives up with part of the line
    // written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string EncodeLogLine(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2 + 4);
  while (!text.empty()) {
    uint32_t cp = 0;
    size_t len = Utf8Sequence(text, &cp);
    if (len == 0) {
      // Only the bad byte is consumed, e.g. 0xFF becomes U+DCFF, so decoding resumes at the next
      // byte.
      cp = 0xDC00 + static_cast<unsigned char>(text[0]);
      len = 1;
    }
    PutCodePoint(out, cp);
    text.remove_prefix(len);
  }
  PutUnit(out, '\r');
  PutUnit(out, '\n');
  return out;
}

std::string LogPathForProgram(const std::string& programPath) {
  const size_t slash = programPath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = programPath.rfind('.');
  // Only a dot after the last slash counts: ".prog" or "a.b/prog" gets ".log" appended.
  if (dot != std::string::npos && dot > nameStart) return programPath.substr(0, dot) + ".log";
  return programPath + ".log";
}

void FramepickLog::Line(std::string_view text) const {
  if (!m_enabled) return;
  const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // The file is shared with nobody while a line goes in; a holder of the
  // lock makes this line drop rather than wait.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) WriteAll(fd, EncodeLogLine(text));
  close(fd);
}

}  // namespace framepick
