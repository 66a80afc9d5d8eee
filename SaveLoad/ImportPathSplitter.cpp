/*
 * Hands out one token of the path per Next call and keeps the read position, the last token and
 * every character taken so far.
 */
#include "SaveLoad/ImportPathSplitter.h"

namespace hdx {

ImportPathSplitter::ImportPathSplitter(std::wstring source)
    : m_source(std::move(source)), m_length(static_cast<long>(m_source.size())) {
  m_position = (!m_source.empty() && m_source[0] == m_separator) ? 1 : 0;
  // An empty path or "/" alone yields no token.
  if (m_position >= m_length) m_position = -1;
}

bool ImportPathSplitter::Next() {
  if (m_position < 0) return false;
  m_token.clear();
  long i = m_position;
  if (i < m_length && m_source[i] == m_separator) m_consumed += m_source[i++];
  for (; i < m_length && m_source[i] != m_separator; ++i) {
    m_consumed += m_source[i];
    m_token += m_source[i];
  }
  m_position = i < m_length ? i : -1;
  return true;
}

}  // namespace hdx
