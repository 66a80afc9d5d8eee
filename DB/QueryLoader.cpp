/*
 * Handles the CST reader's callbacks for one file: the header check, then the start, key-value
 * pairs and end of each Query section. Values collect in a working query, with the content kept as
 * stored until the closing brace. At that point it is decoded and the query appended when
 * complete.
 */
#include "DB/QueryLoader.h"

#include <algorithm>
#include <string>

#include "DB/QueryFileFormat.h"
#include "util/LeadingInteger.h"

namespace hdx {
namespace {

bool IsKey(const std::wstring& key, const char* name) {
  // The length test comes first so std::equal never reads past the narrow name; each wide
  // character is compared with the matching char.
  return key.size() == std::char_traits<char>::length(name) && std::equal(key.begin(), key.end(), name);
}

}  // namespace

bool QueryLoader::CheckHeader(const fqx::CstHeader& header) {
  return header.tag == fqx::kCstTagText && header.majorVersion == 1 && header.minorVersion == 0 &&
         header.secondTag == fqx::kCstTagText && header.encoding == fqx::CST_ENCODING_UTF8;
}

bool QueryLoader::BeginSection(const std::wstring& name, const std::wstring&) {
  if (name != L"Query") return false;
  // Each section starts from a blank query and flag, so a key missing here never inherits the
  // previous query's value.
  m_query = QueryItem();
  m_content.clear();
  m_contentEscaped = false;
  return true;
}

void QueryLoader::EndSection(const std::wstring& name) {
  if (name != L"Query") return;
  // Decoding waits for the end because ContentEscaped may follow Content in the section.
  m_query.content = m_contentEscaped ? UnescapeQueryContent(m_content) : DecodeLegacyQueryContent(m_content);
  if (!m_query.name.empty() && !m_query.content.empty()) m_queries.push_back(m_query);
}

void QueryLoader::SetValue(const std::wstring& key, const std::vector<std::wstring>& values) {
  // A line without a value has nothing to set.
  if (values.empty()) return;
  const std::wstring& value = values.front();
  if (IsKey(key, kQueryKeyName))
    m_query.name = value;
  else if (IsKey(key, kQueryKeyContent))
    m_content = value;
  else if (IsKey(key, kQueryKeyId))
    m_query.id = LeadingInteger(value);
  else if (IsKey(key, kQueryKeyParentId))
    m_query.parentId = LeadingInteger(value);
  else if (IsKey(key, kQueryKeyContentEscaped))
    m_contentEscaped = value == L"True";
}

QueryLoader* CreateQueryLoader(int line, const char* file) { return fqx::FqxCreate<QueryLoader>(line, file); }

}  // namespace hdx
