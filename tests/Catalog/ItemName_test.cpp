/*
 * Tests ItemName, which holds an item's name either in storage of its own or in characters carved
 * from an ItemArena through Assign. Each text, including empty, embedded-null and very long ones,
 * must read back the same from either home with a terminating null after it, both kinds must
 * compare equal, copies must own their characters, and the holder must stay one pointer wide.
 */
#include "Catalog/ItemName.h"

#include <gtest/gtest.h>

#include <string>

#include "Catalog/CatalogItem.h"
#include "Catalog/ItemArena.h"

namespace hdx {
namespace {

TEST(ItemNameTest, HoldsEveryTextInEitherHome) {
  const std::wstring texts[] = {L"", L"a", L"IMG_000123.jpg", std::wstring(L"nul\0inside", 10), L"名前.txt",
                                std::wstring(100000, L'x')};
  ItemArena arena;
  for (const std::wstring& text : texts) {
    ItemName own;
    own = text;
    ItemName carved;
    carved.Assign(text, arena);
    for (const ItemName* name : {&own, &carved}) {
      EXPECT_EQ(name->size(), text.size());
      EXPECT_EQ(name->view(), text);
      EXPECT_EQ(name->c_str()[text.size()], L'\0');
      EXPECT_EQ(std::wstring(*name), text);
    }
    EXPECT_TRUE(own == carved);
  }
}

TEST(ItemNameTest, TakesItsOwnCharactersAndCopiesDeeply) {
  ItemArena arena;
  ItemName name;
  name.Assign(L"folder/file.txt", arena);
  // The source is a view into the name's own text, so the assignment has to take the characters
  // before giving up its old storage.
  name = name.view().substr(7);
  EXPECT_EQ(name, L"file.txt");
  name.Assign(name.view().substr(0, 4), arena);
  EXPECT_EQ(name, L"file");
  // The copy owns its characters: reassigning name afterwards leaves it as "file".
  ItemName copy(name);
  name = L"other";
  EXPECT_EQ(copy, L"file");
  const ItemName& same = copy;
  // Self-assignment keeps the text.
  copy = same;
  EXPECT_EQ(copy, L"file");
  // A null pointer gives an empty name whose c_str is still a valid empty text.
  name = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(name.empty());
  EXPECT_STREQ(name.c_str(), L"");
}

TEST(ItemNameTest, JoinsAndComparesLikeAText) {
  ItemName name;
  name = std::wstring(L"b");
  EXPECT_EQ(L"a/" + name, L"a/b");
  EXPECT_EQ(name + L'/', L"b/");
  EXPECT_EQ(std::wstring(L"x") + name + L".txt", L"xb.txt");
  EXPECT_TRUE(name == std::wstring(L"b"));
  EXPECT_FALSE(name == L"c");
}

// The item's own layout: what a document of millions of items costs.
TEST(ItemNameTest, ItemsStaySmall) {
  // The name is one pointer wide, and a whole item must fit in 104 bytes.
  EXPECT_EQ(sizeof(ItemName), sizeof(void*));
  EXPECT_LE(sizeof(CatalogItem), 104u);
}

}  // namespace
}  // namespace hdx
