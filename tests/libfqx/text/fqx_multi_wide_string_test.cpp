/*
 * Checks a growable list of wide strings stored one after another, each ending in a NUL, with one
 * more NUL after the last, the layout Windows multi-string calls expect. ReadList walks the buffer
 * the way such a call does and stops at the first empty string.
 */
#include "libfqx/text/fqx_multi_wide_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fqx {
namespace {

// The strings of a double-NUL-terminated list, read the way a Windows list
// API reads it.
std::vector<std::wstring> ReadList(const wchar_t* buffer) {
  std::vector<std::wstring> items;
  // Each step skips the string just read plus its NUL, and the loop ends on the NUL that starts an
  // empty string.
  for (const wchar_t* p = buffer; *p; p += items.back().size() + 1) items.emplace_back(p);
  return items;
}

TEST(MultiWideString, StartsEmpty) {
  FqxPtr<FqxMultiWideString> list = FqxAdopt(CreateFqxMultiWideString(FQX_HERE));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetBuffer(), nullptr);
  EXPECT_EQ(list->GetCapacity(), 0u);
  EXPECT_EQ(list->GetUsed(), 0u);
  EXPECT_EQ(list->GetCount(), 0u);
  EXPECT_EQ(list->RefCount(), 1);
  EXPECT_STREQ(list->GetClassId(), kClassIdFqxObject);
}

TEST(MultiWideString, AppendsBehindEachOtherWithADoubleNulEnd) {
  FqxPtr<FqxMultiWideString> list = FqxAdopt(CreateFqxMultiWideString(FQX_HERE));
  const std::vector<std::wstring> texts = {L"Open", L"保存", L"", L"A much longer button text than the rest"};
  size_t used = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    list->Append(texts[i].c_str());
    used += texts[i].size() + 1;
    EXPECT_EQ(list->GetUsed(), used);
    EXPECT_EQ(list->GetCount(), i + 1);
    // Capacity must cover the used units plus the final NUL.
    ASSERT_LE(used + 1, list->GetCapacity());
    EXPECT_EQ(list->GetBuffer()[used - 1], L'\0');
    EXPECT_EQ(list->GetBuffer()[used], L'\0');
  }
  // The empty string ends the list early for a reader, as it would on Windows.
  EXPECT_EQ(ReadList(list->GetBuffer()), std::vector<std::wstring>(texts.begin(), texts.begin() + 2));
  // The offset is "Open" (5 units with NUL), "保存" (3) and the empty string (1).
  EXPECT_EQ(std::wstring(list->GetBuffer() + 9), texts[3]);  // behind 5 + 3 + 1
}

// Growth happens when free space is below twice the new length plus two, and adds exactly that
// much. Traced: "abc" needs 8 with 0 free, so capacity becomes 8 and used 4; "d" needs 4 with 4
// free; "e" needs 4 with 2 free, so capacity becomes 12.
TEST(MultiWideString, GrowsByTwiceTheLengthPlusTwoOnlyWhenShort) {
  FqxPtr<FqxMultiWideString> list = FqxAdopt(CreateFqxMultiWideString(FQX_HERE));
  list->Append(L"abc");  // needs 8 free: 0 + 8
  EXPECT_EQ(list->GetCapacity(), 8u);
  list->Append(L"d");  // 4 free, needs 4: no growth
  EXPECT_EQ(list->GetCapacity(), 8u);
  list->Append(L"e");  // 2 free, needs 4: 8 + 4
  EXPECT_EQ(list->GetCapacity(), 12u);
  EXPECT_EQ(ReadList(list->GetBuffer()), (std::vector<std::wstring>{L"abc", L"d", L"e"}));
}

TEST(MultiWideString, NullIsIgnored) {
  FqxPtr<FqxMultiWideString> list = FqxAdopt(CreateFqxMultiWideString(FQX_HERE));
  // Appending null changes neither the count nor the buffer, which stays unallocated.
  list->Append(nullptr);
  EXPECT_EQ(list->GetCount(), 0u);
  EXPECT_EQ(list->GetBuffer(), nullptr);
  list->Append(L"x");
  list->Append(nullptr);
  EXPECT_EQ(list->GetCount(), 1u);
  // Used is "x" plus its NUL; the final NUL is not counted.
  EXPECT_EQ(list->GetUsed(), 2u);
}

}  // namespace
}  // namespace fqx
