// Feeds arbitrary bytes to the saved-query loader from memory. It must stay
// within its bounds and keep only queries with a name and a content; the
// queries, numbered and written out again, must read back unchanged, tree
// included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DB/HDXQueryItems.h"
#include "DB/QueryFile.h"
#include "DB/QueryLoader.h"
#include "libfqx/cst/fqx_cst_writer.h"
#include "support/memory_output_stream.h"
#include "support/memory_stream.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool SameQuery(const QueryItem& a, const QueryItem& b) {
  return a.name == b.name && a.content == b.content && a.id == b.id && a.parentId == b.parentId;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fqx::FqxPtr<hdx::QueryLoader> loader = fqx::FqxAdopt(hdx::CreateQueryLoader(FQX_HERE));
  const bool ok = loader->Load(hdxtest::MemoryStream(bytes, 1 + size % 13).get());
  Check(ok == loader->GetLoadStatus().ok());
  for (const QueryItem& q : loader->GetQueries()) Check(!q.name.empty() && !q.content.empty());

  hdx::QueryItems first;
  first.ReplaceWithStored(loader->TakeQueries());
  for (const QueryItem& q : first.GetItems()) Check(q.id > 0 && q.id < first.GetNextId());

  fqx::FqxPtr<fqx::FqxCstWriter> writer = fqx::FqxAdopt(fqx::CreateFqxCstWriter(FQX_HERE));
  fqx::FqxPtr<hdxtest::MemoryOutputStream> sink = hdxtest::MemorySink();
  writer->SetStream(sink.get());
  writer->WriteHeader(fqx::CST_ENCODING_UTF8);
  WriteQueries(*writer, first);
  // Escaping may stretch a line past what the reader takes: the save fails.
  if (!writer->IsGood()) return 0;

  fqx::FqxPtr<hdx::QueryLoader> again = fqx::FqxAdopt(hdx::CreateQueryLoader(FQX_HERE));
  Check(again->Load(hdxtest::MemoryStream(sink->Bytes()).get()));
  hdx::QueryItems second;
  second.ReplaceWithStored(again->TakeQueries());
  Check(second.GetItems().size() == first.GetItems().size());
  for (size_t i = 0; i < first.GetItems().size(); ++i)
    Check(SameQuery(first.GetItems()[i], second.GetItems()[i]));
  Check(second.GetNextId() == first.GetNextId());

  // Removing any query must end, however the parents loop.
  if (!first.GetItems().empty()) first.RemoveQuery(first.GetItems()[size % first.GetItems().size()].id);
  return 0;
}
