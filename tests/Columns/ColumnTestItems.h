// Small items for the column tests: files, folders, times and extension
// records made in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "libfqx/dict/fqx_exif_rational.h"
#include "platform/win_time.h"

namespace coltest {

// Fails unless `less` is irreflexive, asymmetric, transitive, and with
// transitive incomparability over `items` (pointers or shared pointers).
template <class Pointer, class Less>
void ExpectStrictWeakOrdering(const std::vector<Pointer>& items, const Less& less) {
  // Each pair is compared once into an n by n table, and the triple loop then reads only the
  // table; with 24 items that is 576 calls and 13,824 triple steps.
  const size_t n = items.size();
  std::vector<std::vector<bool>> lt(n, std::vector<bool>(n));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) lt[i][j] = less(&*items[i], &*items[j]);
  for (size_t i = 0; i < n; ++i) {
    // ASSERT_ returns from this function at the first broken rule, so one failure per call is
    // reported.
    ASSERT_FALSE(lt[i][i]) << "item " << i;
    for (size_t j = 0; j < n; ++j) {
      ASSERT_FALSE(lt[i][j] && lt[j][i]) << "items " << i << ", " << j;
      for (size_t k = 0; k < n; ++k) {
        if (lt[i][j] && lt[j][k]) {
          ASSERT_TRUE(lt[i][k]) << "items " << i << ", " << j << ", " << k;
        }
        // Two items are incomparable when neither is less than the other, and this must also be
        // transitive.
        bool eqIJ = !lt[i][j] && !lt[j][i], eqJK = !lt[j][k] && !lt[k][j];
        if (eqIJ && eqJK) {
          ASSERT_TRUE(!lt[i][k] && !lt[k][i]) << "items " << i << ", " << j << ", " << k;
        }
      }
    }
  }
}

// The kind parameter lets a plain item carry a kind other than file.
inline hdx::CatalogItemPtr MakeFile(const std::wstring& name, int kind = hdx::ITEM_KIND_FILE) {
  auto item = std::make_shared<hdx::CatalogItem>();
  item->SetName(name);
  item->m_kind = kind;
  return item;
}

// Builds a CatalogFolder rather than a plain item, with the kind set to folder unless told
// otherwise, such as archive.
inline hdx::CatalogFolderPtr MakeFolder(const std::wstring& name, int kind = hdx::ITEM_KIND_FOLDER) {
  auto folder = std::make_shared<hdx::CatalogFolder>();
  folder->SetName(name);
  folder->m_kind = kind;
  return folder;
}

// Fills only the date and time fields, leaving the rest zero; the text tests treat the result as
// UTC, and ft stays 0 if conversion fails.
inline platform::FILETIME Time(int year, int month, int day, int hour, int minute, int second = 0) {
  platform::SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDay = static_cast<uint16_t>(day);
  st.wHour = static_cast<uint16_t>(hour);
  st.wMinute = static_cast<uint16_t>(minute);
  st.wSecond = static_cast<uint16_t>(second);
  platform::FILETIME ft = 0;
  platform::SystemTimeToFileTime(st, &ft);
  return ft;
}

// Fills an "Exif" record and attaches it to an item.
class ExifValues {
 public:
  // Each setter stores one typed value under its key and returns *this so that calls chain.
  ExifValues& Int(const char* key, int32_t v) {
    FqxValue value;
    value.SetInt32(v);
    m_record->m_dict.Set(key, value);
    return *this;
  }
  ExifValues& Double(const char* key, double v) {
    FqxValue value;
    value.SetDouble(v);
    m_record->m_dict.Set(key, value);
    return *this;
  }
  ExifValues& Bytes(const char* key, const std::string& bytes) {
    FqxValue value;
    value.SetBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
    m_record->m_dict.Set(key, value);
    return *this;
  }
  // A flag of 1 marks the rational as signed, so the numerator bits are meant as a signed value.
  ExifValues& Rational(const char* key, uint32_t numerator, uint32_t denominator, bool isSigned = false) {
    ExifRational r;
    r.flag = isSigned ? 1 : 0;
    r.numerator = numerator;
    r.denominator = denominator;
    FqxValue value;
    r.StoreIn(value);
    m_record->m_dict.Set(key, value);
    return *this;
  }
  void AttachTo(hdx::CatalogItem& item) const { item.AddExtension(m_record); }

 private:
  // One record is made per ExifValues, and AttachTo adds that same record to the item.
  std::shared_ptr<hdx::CatalogExtensionExif> m_record = std::make_shared<hdx::CatalogExtensionExif>();
};

// A file (or folder of `kind`) with an "Exif" record that `fill` fills.
template <class Fill>
hdx::CatalogItemPtr WithExif(const std::wstring& name, const Fill& fill, int kind = hdx::ITEM_KIND_FILE) {
  // Any kind other than file builds a folder of that kind.
  hdx::CatalogItemPtr item = kind == hdx::ITEM_KIND_FILE ? MakeFile(name) : MakeFolder(name, kind);
  ExifValues values;
  fill(values);
  values.AttachTo(*item);
  return item;
}

// The record is returned after attaching, so a test can fill it through the pointer.
inline std::shared_ptr<hdx::CatalogExtensionMp3Tag> AttachMp3Tag(hdx::CatalogItem& item) {
  auto tag = std::make_shared<hdx::CatalogExtensionMp3Tag>();
  item.AddExtension(tag);
  return tag;
}

}  // namespace coltest
