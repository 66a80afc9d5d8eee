// The receiver of finished log lines.
#pragma once

#include "libfqx/core/fqx_unknown.h"

namespace fqx {

// Receives one finished line per call, without a line end. The channels of a
// log call it from any thread, several at a time: an implementation keeps
// each line whole.
class FqxXLogHandler : public FqxXUnknown {
 public:
  virtual void Write(const wchar_t* line) = 0;
  virtual void WriteA(const char* line) = 0;

 protected:
  ~FqxXLogHandler() = default;
};

}  // namespace fqx
