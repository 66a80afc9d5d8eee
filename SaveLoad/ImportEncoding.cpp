#include "SaveLoad/ImportEncoding.h"

#include <algorithm>

#include "platform/codepage.h"

namespace hdx {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The length a sequence with this first byte claims. A byte no sequence
// starts with claims one to four bytes all the same: the check of the whole
// sequence refuses it.
size_t ClaimedLength(unsigned char first) { return first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1; }

// Where the sequence that the end of `bytes` leaves open begins; the size
// when none is open.
size_t OpenSequenceStart(std::string_view bytes) {
  const size_t back = std::min<size_t>(3, bytes.size());
  for (size_t k = 1; k <= back; ++k) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - k]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its start lies further back
    return ClaimedLength(c) > k ? bytes.size() - k : bytes.size();
  }
  return bytes.size();
}

}  // namespace

void ImportEncodingChoice::Feed(std::string_view bytes) {
  if (Settled() || bytes.empty()) return;
  if (m_head.size() < kUtf8Bom.size()) {
    m_head.append(bytes.substr(0, kUtf8Bom.size() - m_head.size()));
    if (m_head == kUtf8Bom) return Settle(State::kMarked);
  }
  if (!m_open.empty()) {
    const size_t need = ClaimedLength(static_cast<unsigned char>(m_open[0])) - m_open.size();
    const size_t take = std::min(need, bytes.size());
    m_open.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (take < need) return;
    if (!platform::IsValidUtf8(m_open)) return Settle(State::kNotUtf8);
    m_open.clear();
  }
  const size_t open = OpenSequenceStart(bytes);
  if (!platform::IsValidUtf8(bytes.substr(0, open))) return Settle(State::kNotUtf8);
  m_open.assign(bytes.substr(open));
}

bool ImportEncodingChoice::IsUtf8() const {
  // A sequence still open at the end is cut short.
  return m_state == State::kMarked || (m_state == State::kOpen && m_open.empty());
}

}  // namespace hdx
