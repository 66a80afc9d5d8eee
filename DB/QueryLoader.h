// Reads the saved queries of "query.txt" (layout: QueryFileFormat.h).
#pragma once

#include <string>
#include <vector>

#include "DB/HDXQueryItems.h"
#include "libfqx/cst/fqx_cst_reader.h"

namespace hdx {

// Takes only UTF-8 files (CST encoding 03) and only "Query" sections. A
// query is kept at its section's closing brace when its name and content
// are both non-empty. The ids are as stored; QueryItems::ReplaceWithStored
// numbers them. One file per object, one thread at a time.
class QueryLoader : public fqx::FqxCstReader {
 public:
  bool CheckHeader(const fqx::CstHeader& header) override;
  bool BeginSection(const std::wstring& name, const std::wstring& label) override;
  void EndSection(const std::wstring& name) override;
  void SetValue(const std::wstring& key, const std::vector<std::wstring>& values) override;

  // The queries read so far, in file order.
  const std::vector<QueryItem>& GetQueries() const { return m_queries; }
  std::vector<QueryItem> TakeQueries() { return std::move(m_queries); }

 private:
  QueryItem m_query;
  std::wstring m_content;  // as stored; decoded at the section's end
  bool m_contentEscaped = false;
  std::vector<QueryItem> m_queries;
};

QueryLoader* CreateQueryLoader(int line, const char* file);

}  // namespace hdx
