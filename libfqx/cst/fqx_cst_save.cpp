#include "libfqx/cst/fqx_cst_save.h"

#include <cerrno>
#include <string>

#include "libfqx/io/fqx_memory_streams.h"
#include "platform/posix_file.h"

namespace fqx {

bool SaveCstFileAtomically(const std::wstring& path, int encoding,
                           const std::function<bool(FqxCstWriter& writer)>& write) {
  // The files written this way are small: collected in memory, the real
  // file is then written with one call.
  FqxPtr<FqxMemoryOutputStream> memory = FqxAdopt(FqxCreate<FqxMemoryOutputStream>(FQX_HERE));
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
