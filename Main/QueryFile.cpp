/*
 * Loads and saves stored queries. The loader parses the file and its queries replace the item
 * list. Saving writes one UTF-8 section per query through an atomic save.
 */
#include "Main/QueryFile.h"

#include "DB/QueryFileFormat.h"
#include "DB/QueryLoader.h"
#include "Main/DamagedFileCopy.h"
#include "libfqx/cst/fqx_cst_save.h"
#include "platform/codepage.h"

namespace {

// Ids are written as unsigned numbers, so an id of -1 is stored as 4294967295.
std::string Unsigned(int32_t id) { return std::to_string(static_cast<uint32_t>(id)); }

}  // namespace

bool LoadQueries(hdx::QueryItems& items, const std::wstring& path) {
  fqx::FqxPtr<hdx::QueryLoader> loader = fqx::FqxAdopt(hdx::CreateQueryLoader(FQX_HERE));
  if (!loader) return false;
  // Only an open failure aborts; after a damaged file the items still get whatever the loader
  // took.
  if (!loader->LoadFile(path)) {
    const fqx::CstLoadStatus& status = loader->GetLoadStatus();
    if (status.code == fqx::CstLoadCode::kOpenFailed) return false;
    KeepDamagedFile(path, status);
  }
  items.ReplaceWithStored(loader->TakeQueries());
  return true;
}

void WriteQueries(fqx::FqxCstWriter& writer, const hdx::QueryItems& items) {
  for (const QueryItem& q : items.GetItems()) {
    writer.BeginSection("Query", nullptr);
    writer.SetQuotedValue(kQueryKeyName, platform::WideToUtf8Lossy(q.name));
    writer.SetQuotedValue(kQueryKeyContent, platform::WideToUtf8Lossy(EscapeQueryContent(q.content)));
    writer.SetQuotedValue(kQueryKeyId, Unsigned(q.id));
    writer.SetQuotedValue(kQueryKeyParentId, Unsigned(q.parentId));
    // Marks the content as escaped, matching the EscapeQueryContent call above.
    writer.SetQuotedValue(kQueryKeyContentEscaped, "True");
    writer.EndSection();
  }
}

bool SaveQueries(const hdx::QueryItems& items, const std::wstring& path) {
  return fqx::SaveCstFileAtomically(path, fqx::CST_ENCODING_UTF8, [&items](fqx::FqxCstWriter& writer) {
    WriteQueries(writer, items);
    return true;
  });
}
