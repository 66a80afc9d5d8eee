// A small typed dictionary: narrow keys, ordered by byte comparison, mapped
// to shared typed values. One thread at a time, as its values.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "libfqx/dict/fqx_value.h"

namespace fqx {

// Thrown by FqxDict::Get for a missing key, with an empty message.
class fqx_dict_exception : public std::runtime_error {
 public:
  fqx_dict_exception() : std::runtime_error("") {}
};

}  // namespace fqx

class FqxDict {
 public:
  using Map = std::map<std::string, FqxValue, std::less<>>;

  // An existing key's value shares the given record from now on.
  void Set(const std::string& key, const FqxValue& value);
  // A copy sharing the stored record; throws fqx::fqx_dict_exception for a
  // missing key (test with Has first).
  FqxValue Get(const std::string& key) const;
  bool Has(const std::string& key) const;
  // The stored value, or null for a missing key; valid until the key is
  // set again. Looks up without making a key string.
  const FqxValue* Find(std::string_view key) const;

  // In key order.
  Map::const_iterator begin() const { return m_items.begin(); }
  Map::const_iterator end() const { return m_items.end(); }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }

 private:
  Map m_items;
};
