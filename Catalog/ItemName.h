// The name of a catalog item, read like a constant std::wstring: its
// characters, NUL-ended, follow one word holding the length and whether they
// are a piece of an item arena or an allocation of the name's own. Eight
// bytes in the item, one allocation (or none) for the characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hdx {

class ItemArena;

class ItemName {
 public:
  ItemName() = default;
  ItemName(const ItemName& other) { Assign(other.view()); }
  ItemName& operator=(const ItemName& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }
  ~ItemName() { Free(m_chars); }

  ItemName& operator=(const wchar_t* text) {
    Assign(text ? std::wstring_view(text) : std::wstring_view());
    return *this;
  }
  ItemName& operator=(const std::wstring& text) {
    Assign(text);
    return *this;
  }
  ItemName& operator=(std::wstring_view text) {
    Assign(text);
    return *this;
  }
  // The characters in an allocation of their own.
  void Assign(std::wstring_view text);
  // The characters carved from `arena` (for readers building many items).
  void Assign(std::wstring_view text, ItemArena& arena);

  size_t size() const { return m_chars ? Word() & kLengthMask : 0; }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  const wchar_t* data() const { return m_chars ? m_chars : L""; }
  const wchar_t* c_str() const { return data(); }
  const wchar_t* begin() const { return data(); }
  const wchar_t* end() const { return data() + size(); }
  std::wstring_view view() const { return std::wstring_view(data(), size()); }
  operator std::wstring_view() const { return view(); }
  operator std::wstring() const { return std::wstring(view()); }

  friend bool operator==(const ItemName& a, const ItemName& b) { return a.view() == b.view(); }
  friend bool operator==(const ItemName& a, std::wstring_view b) { return a.view() == b; }
  friend bool operator==(const ItemName& a, const wchar_t* b) { return a.view() == std::wstring_view(b); }
  friend bool operator==(const ItemName& a, const std::wstring& b) { return a.view() == b; }
  friend std::wstring operator+(const ItemName& a, std::wstring_view b) { return Joined(a.view(), b); }
  friend std::wstring operator+(std::wstring_view a, const ItemName& b) { return Joined(a, b.view()); }
  friend std::wstring operator+(const ItemName& a, const std::wstring& b) { return Joined(a.view(), b); }
  friend std::wstring operator+(const std::wstring& a, const ItemName& b) { return Joined(a, b.view()); }
  friend std::wstring operator+(const ItemName& a, const wchar_t* b) { return Joined(a.view(), b); }
  friend std::wstring operator+(const wchar_t* a, const ItemName& b) { return Joined(a, b.view()); }
  friend std::wstring operator+(const ItemName& a, wchar_t b) { return Joined(a.view(), std::wstring_view(&b, 1)); }

 private:
  static constexpr uint32_t kLengthMask = 0x7FFFFFFF;
  static constexpr uint32_t kInArena = 0x80000000;

  uint32_t Word() const { return static_cast<uint32_t>(m_chars[-1]); }
  static std::wstring Joined(std::wstring_view a, std::wstring_view b);
  void Store(std::wstring_view text, wchar_t* word, uint32_t flags);
  static void Free(const wchar_t* chars);

  const wchar_t* m_chars = nullptr;  // null for an empty name
};

}  // namespace hdx
