// The encoding the importers read a text file in: UTF-8 when the file starts
// with the UTF-8 byte-order mark or all its bytes are well-formed UTF-8,
// else CP932. The export asks the same question of the CP932 bytes it
// writes, so that it never writes a file the import would read otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hdx {

// Fed a file's bytes in pieces of any size, in order; the answer is the one
// for all the bytes fed, however they were cut. One thread at a time.
class ImportEncodingChoice {
 public:
  void Feed(std::string_view bytes);
  // True once no further byte can change the answer: a byte-order mark was
  // met, or a byte that is not UTF-8.
  bool Settled() const { return m_state != State::kOpen; }
  // The answer when what was fed is the whole file.
  bool IsUtf8() const;

 private:
  enum class State : uint8_t { kOpen, kMarked, kNotUtf8 };
  void Settle(State state) {
    m_state = state;
    m_head.clear();
    m_open.clear();
  }

  State m_state = State::kOpen;
  std::string m_head;  // the first bytes, while they may still be the mark
  std::string m_open;  // a sequence begun at the end of the last piece
};

}  // namespace hdx
