// Where the device report goes: narrow text appended piece by piece.
#pragma once

#include <string>

namespace libfqx_devctl {

class ITextStream {
 public:
  virtual ~ITextStream() = default;
  virtual void Write(const char* text) = 0;
  __attribute__((format(printf, 2, 3))) virtual void Printf(const char* format, ...) = 0;
};

// Printf formats into a 1024-byte buffer, or a heap one when the text is
// longer, and hands the text to Write.
class TextStreamBase : public ITextStream {
 public:
  __attribute__((format(printf, 2, 3))) void Printf(const char* format, ...) override;
};

class NilTextStream : public ITextStream {
 public:
  void Write(const char*) override {}
  void Printf(const char*, ...) override {}
};

// Appends to a string the caller reads with Text().
class StringTextStream : public TextStreamBase {
 public:
  void Write(const char* text) override { m_text += text; }
  const std::string& Text() const { return m_text; }
  void Clear() { m_text.clear(); }

 private:
  std::string m_text;
};

}  // namespace libfqx_devctl
