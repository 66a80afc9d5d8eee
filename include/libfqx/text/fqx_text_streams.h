// Line readers over a byte stream: a line ends at LF, CR or CR LF and is
// converted with a fixed code page (CP932 or UTF-8).
#pragma once

#include <string>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

class FqxXInputTextStream : public FqxXIOState {
 public:
  // The next line without its terminator; returns its length. Callers read
  // while the state has no end bit and use every line, the last included.
  virtual size_t ReadLine(std::wstring& line) = 0;

 protected:
  ~FqxXInputTextStream() = default;
};

class FqxInputTextStreamBase : public FqxObject,
                               public FqxIOStream,
                               public FqxXInputTextStream,
                               public FqxIsNoncopyable {
 public:
  ~FqxInputTextStreamBase() override;
  const char* GetClassId() const override { return FqxObject::GetClassId(); }
  FQX_FORWARD_UNKNOWN()
  // Also hands out the source's interfaces when the source answers.
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Holds a reference to the source (null detaches) and takes its state.
  virtual void SetSource(FqxXInputStream* source);
  virtual bool IsOpen() const { return m_source != nullptr; }
  virtual void Close();
  // One byte (0..255), or -1 at the end or when the source is not good.
  virtual int GetChar();
  virtual int PeekChar();

  // A byte read ahead still starts a line, so the end does not show while
  // one is pushed back.
  int32_t GetState() override { return m_pushed >= 0 ? (m_state & ~kIOStateEnd) : m_state; }
  size_t ReadLine(std::wstring& line) override;

 protected:
  FqxInputTextStreamBase() = default;
  virtual const GUID& OwnId() const = 0;
  virtual std::wstring Convert(const std::string& bytes) const = 0;

 private:
  FqxXInputStream* m_source = nullptr;
  int32_t m_state = kIOStateBad;
  int m_pushed = -1;
};

// Lines in the ANSI code page (CP932).
class FqxInputSjisTextStream : public FqxInputTextStreamBase {
 public:
  const char* GetClassId() const override { return kClassIdFqxInputSjisTextStream; }

 protected:
  const GUID& OwnId() const override { return kGuidFqxInputSjisTextStream; }
  std::wstring Convert(const std::string& bytes) const override;
};

// Lines in UTF-8; a byte-order mark arrives as U+FEFF.
class FqxInputUtf8TextStream : public FqxInputTextStreamBase {
 public:
  const char* GetClassId() const override { return kClassIdFqxInputUtf8TextStream; }

 protected:
  const GUID& OwnId() const override { return kGuidFqxInputUtf8TextStream; }
  std::wstring Convert(const std::string& bytes) const override;
};

FqxInputSjisTextStream* CreateFqxInputSjisTextStream(int line, const char* file);
FqxInputUtf8TextStream* CreateFqxInputUtf8TextStream(int line, const char* file);

}  // namespace fqx
