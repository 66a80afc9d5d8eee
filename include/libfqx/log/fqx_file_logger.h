// The log handler that writes lines to a file.
#pragma once

#include <memory>
#include <mutex>

#include "libfqx/core/fqx_object.h"
#include "libfqx/log/fqx_log_handler.h"
#include "libfqx/log/fqx_std_wide_file_logger.h"

namespace fqx {

// All channels of the log share one file logger, so its lock is what keeps
// lines from several threads whole. Every operation may be called from any
// thread.
class FqxFileLogger : public FqxObjectRoot<FqxFileLogger, FqxXLogHandler> {
 public:
  FqxFileLogger() = default;
  ~FqxFileLogger() override;
  const char* GetClassId() const override { return kClassIdFqxFileLogger; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Replaces the file stream by one on `path`, closing the previous file.
  // True when the new stream could be made, whether or not the file opened
  // (a missing file leaves the log silent).
  bool Open(const wchar_t* path);

  // Nothing before Open.
  void Write(const wchar_t* line) override;
  void WriteA(const char* line) override;

 private:
  std::mutex m_mutex;  // guards m_file and the file behind it
  std::unique_ptr<FqxStdWideFileLogger> m_file;
};

FqxFileLogger* CreateFqxFileLogger(int line, const char* file);

}  // namespace fqx
