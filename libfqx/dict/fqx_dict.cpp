/*
 * Maps string keys to FqxValue. Set inserts or overwrites, and Get throws fqx_dict_exception for a
 * missing key. Has and Find report absence without throwing: Has returns false and Find returns
 * null.
 */
#include "libfqx/dict/fqx_dict.h"

void FqxDict::Set(const std::string& key, const FqxValue& value) {
  auto it = m_items.find(key);
  if (it != m_items.end())
    it->second = value;
  else
    m_items.emplace(key, value);
}

FqxValue FqxDict::Get(const std::string& key) const {
  auto it = m_items.find(key);
  if (it == m_items.end()) throw fqx::fqx_dict_exception();
  return it->second;
}

bool FqxDict::Has(const std::string& key) const { return m_items.count(key) != 0; }

const FqxValue* FqxDict::Find(std::string_view key) const {
  auto it = m_items.find(key);
  return it == m_items.end() ? nullptr : &it->second;
}
