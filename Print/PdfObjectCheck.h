// Follows a PDF as cairo writes it and tells whether it holds every object
// it counts. cairo 1.16 drops the failure of its font embedding (the fonts
// are written when the surface finishes, and a later step's status takes
// the place of theirs), so a font that could not be embedded, for want of
// memory, leaves pages whose text names font objects the file never got,
// and cairo reports success. It reads the layout of PDF 1.4, which the
// surface is pinned to: from 1.5 on, cairo 1.18 hides most objects in
// compressed object streams. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hdx {

class PdfObjectCheck {
 public:
  // The next bytes of the file, in order, split anywhere.
  void Add(const unsigned char* data, size_t length);
  // True once the trailer was read, each object it counts began a line of
  // its own ("N 0 obj", as cairo writes every one) and the bytes ended
  // with the end-of-file line. May be asked again after more bytes.
  bool Complete();

 private:
  void EndLine();

  std::string m_line;  // the start of the current line
  bool m_longLine = false;
  std::vector<uint32_t> m_written;  // the numbers of the objects begun
  uint32_t m_size = 0;               // the trailer's /Size: objects 1 to m_size - 1
  bool m_ended = false;              // the last whole line was "%%EOF"
};

}  // namespace hdx
