#include "libfqx/cst/fqx_cst_save.h"

#include <cerrno>
#include <string>

#include "platform/posix_file.h"

namespace fqx {
namespace {

// Collects the file in memory: the files written this way are small, and
// the real file is then written with one call.
class CstMemoryOutputStream : public FqxObjectRoot<CstMemoryOutputStream, FqxXOutputStream>,
                              public FqxIsNoncopyable {
 public:
  const char* GetClassId() const override { return kClassIdNone; }
  int32_t GetState() override { return kIOStateGood; }
  uint32_t Write(const void* data, uint32_t count) override {
    m_bytes.append(static_cast<const char*>(data), count);
    return count;
  }
  void Flush() override {}
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

}  // namespace

bool SaveCstFileAtomically(const std::wstring& path, int encoding,
                           const std::function<bool(FqxCstWriter& writer)>& write) {
  FqxPtr<CstMemoryOutputStream> memory = FqxAdopt(FqxCreate<CstMemoryOutputStream>(FQX_HERE));
  FqxPtr<FqxCstWriter> writer = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
  if (!memory || !writer) {
    errno = ENOMEM;
    return false;
  }
  writer->SetStream(memory.get());
  if (!writer->WriteHeader(encoding) || !write(*writer) || !writer->IsGood()) {
    errno = EINVAL;
    return false;
  }
  writer->SetStream(nullptr);
  const std::string& bytes = memory->Bytes();
  return platform::SaveFileAtomically(path, [&bytes](platform::PosixFile& file) {
    return file.Write(bytes.data(), bytes.size()) >= 0;
  });
}

}  // namespace fqx
