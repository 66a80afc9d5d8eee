#include "Print/PdfObjectCheck.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace hdx {

namespace {

// Longer lines are no object header nor the trailer's count.
constexpr size_t kMaxLine = 32;

// The number that `line` holds between `prefix` and `suffix`, else 0.
uint32_t NumberBetween(std::string_view line, std::string_view prefix, std::string_view suffix) {
  if (line.size() <= prefix.size() + suffix.size() || line.substr(0, prefix.size()) != prefix ||
      line.substr(line.size() - suffix.size()) != suffix)
    return 0;
  const std::string_view digits = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  uint32_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return error == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

}  // namespace

void PdfObjectCheck::Add(const unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (data[i] == '\n') {
      EndLine();
    } else if (m_line.size() < kMaxLine) {
      m_line.push_back(static_cast<char>(data[i]));
    } else {
      m_longLine = true;
    }
  }
}

void PdfObjectCheck::EndLine() {
  m_ended = !m_longLine && m_line == "%%EOF";
  if (!m_longLine) {
    if (const uint32_t object = NumberBetween(m_line, "", " 0 obj")) {
      m_written.push_back(object);
    } else if (const uint32_t size = NumberBetween(m_line, "<< /Size ", "")) {
      // Streams may hold anything; the trailer is the last such line.
      m_size = size;
    }
  }
  m_line.clear();
  m_longLine = false;
}

bool PdfObjectCheck::Complete() {
  std::sort(m_written.begin(), m_written.end());
  m_written.erase(std::unique(m_written.begin(), m_written.end()), m_written.end());
  // Objects 1 to m_size - 1, each once, and lines in streams that only
  // look like headers, which can add numbers but take none away.
  const auto past = std::lower_bound(m_written.begin(), m_written.end(), m_size);
  // A file cut after its trailer lacks the end-of-file line.
  return m_ended && m_line.empty() && !m_longLine && m_size > 0 &&
         past - m_written.begin() == static_cast<std::ptrdiff_t>(m_size - 1);
}

}  // namespace hdx
