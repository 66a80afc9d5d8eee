/*
 * Checks the content-type lookup for file names. A known extension gives its type, icon names with
 * the specific one first, and a description. A folder gets the folder icon, and an unknown or
 * missing extension still gets a generic type that has icons.
 */
#include "util/GioContentTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Linear search, for membership only.
bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(GioContentTypes, KnownNamesGiveTheirTypeAndIcons) {
  EXPECT_EQ("image/jpeg", ContentTypeForFileName("x.jpg"));
  // The extension's case does not change the type.
  EXPECT_EQ("image/jpeg", ContentTypeForFileName("x.JPG"));
  EXPECT_EQ("text/plain", ContentTypeForFileName("x.txt"));
  const std::vector<std::string> jpeg = IconNamesForContentType("image/jpeg");
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ("image-jpeg", jpeg.front());
  EXPECT_TRUE(Has(jpeg, "image-x-generic"));
  EXPECT_TRUE(Has(IconNamesForContentType(kFolderContentType), "folder"));
  EXPECT_FALSE(ContentTypeDescription("image/jpeg").empty());
}

TEST(GioContentTypes, UnknownNamesStillGetAGenericType) {
  const std::string unknown = ContentTypeForFileName("x.qqqzz");
  EXPECT_FALSE(unknown.empty());
  EXPECT_FALSE(IconNamesForContentType(unknown).empty());
  EXPECT_FALSE(ContentTypeForFileName("x").empty());  // no extension
  // An empty type gives no icon names, though an unknown one does.
  EXPECT_TRUE(IconNamesForContentType("").empty());
}

}  // namespace
