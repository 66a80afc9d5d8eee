/*
 * Checks the conversions between CP932 bytes, UTF-8 and wide strings, which return shared pointers
 * that are null for empty input, together with the byte-widening helpers that map each byte to one
 * wide unit. One test installs a counting allocator to show that the results come from the policy
 * allocator and are freed when the last shared pointer goes.
 */
#include "libfqx/text/fqx_convert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>

namespace fqx {
namespace {

// A null result prints as "<null>" instead of being passed to a string constructor, so a failure
// is reported rather than crashing.
std::wstring Wide(const SharedPtr<wchar_t>& p) { return p ? std::wstring(p.get()) : L"<null>"; }
std::string Narrow(const SharedPtr<char>& p) { return p ? std::string(p.get()) : "<null>"; }

// A null pointer, an empty string and an explicit length of 0 all count as empty input.
TEST(TextConvert, EmptyOrNullInputGivesNull) {
  const struct {
    const char* name;
    std::function<bool()> isNull;
  } cases[] = {
      {"AnsiToWide(\"\")", [] { return !AnsiToWide(""); }},
      {"AnsiToWide(nullptr)", [] { return !AnsiToWide(static_cast<const char*>(nullptr)); }},
      {"AnsiToWide(\"abc\", 0)", [] { return !AnsiToWide("abc", 0); }},
      {"AnsiToWide(string())", [] { return !AnsiToWide(std::string()); }},
      {"WideToAnsi(L\"\")", [] { return !WideToAnsi(L""); }},
      {"WideToAnsi(L\"abc\", 0)", [] { return !WideToAnsi(L"abc", 0); }},
      {"WideToUtf8(L\"\")", [] { return !WideToUtf8(L""); }},
      {"WideToUtf8(nullptr, 3)", [] { return !WideToUtf8(nullptr, 3); }},
      {"Utf8ToWide(\"\")", [] { return !Utf8ToWide(""); }},
      {"Utf8ToWide(string())", [] { return !Utf8ToWide(std::string()); }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.isNull()) << c.name;
  // A null pointer turns into an empty std::string.
  EXPECT_EQ(ToStdString(SharedPtr<char>()), "");
}

// Bytes where CP932 differs from Shift-JIS or from Unicode's own mapping.
TEST(TextConvert, AnsiIsCp932BothWays) {
  const struct {
    const char* bytes;
    std::wstring text;
  } cases[] = {
      {"\x5C", L"\\"},
      {"\x7E", L"~"},
      {"\x81\x60", L"\uFF5E"},
      {"\x81\x7C", L"\uFF0D"},
      {"\x87\x40", L"\u2460"},
      {"\xB1", L"\uFF71"},
      {"C:\\\x95\x5C\\\x82\xA0.txt", L"C:\\表\\あ.txt"},
  };
  // Each case is checked four ways: both AnsiToWide overloads, and WideToAnsi with and without an
  // explicit length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Wide(AnsiToWide(c.bytes)), c.text);
    EXPECT_EQ(Wide(AnsiToWide(std::string(c.bytes))), c.text);
    EXPECT_EQ(Narrow(WideToAnsi(c.text.c_str())), c.bytes);
    EXPECT_EQ(ToStdString(WideToAnsi(c.text.c_str(), static_cast<int>(c.text.size()))), c.bytes);
  }
}

// Lengths count input units: 4 bytes yield two double-byte characters, 1 wide unit yields one
// UTF-8 character, and 6 UTF-8 bytes yield two three-byte characters.
TEST(TextConvert, ExplicitLengthsStopThereAndNegativeMeansUpToNul) {
  EXPECT_EQ(Wide(AnsiToWide("\x82\xA0\x82\xA2xyz", 4)), L"あい");
  EXPECT_EQ(Wide(AnsiToWide("abc", -1)), L"abc");
  EXPECT_EQ(Narrow(WideToAnsi(L"あいう", 2)), "\x82\xA0\x82\xA2");
  EXPECT_EQ(Narrow(WideToUtf8(L"日本語", 1)), "日");
  EXPECT_EQ(Narrow(WideToUtf8(L"日本語", -1)), "日本語");
  EXPECT_EQ(Wide(Utf8ToWide("日本語", 6)), L"日本");
}

// Input that cannot be mapped still yields text: an unmappable wide character becomes '?', an
// invalid UTF-8 byte becomes U+FFFD, and a lone surrogate encodes as U+FFFD.
TEST(TextConvert, NonEmptyInputNeverGivesNull) {
  const struct {
    const char* bytes;
    std::wstring text;
  } ansiDecodes[] = {
      {"\x80", L"\u0080"},
      {"\xA0", L"\uF8F0"},
      {"\xFD", L"\uF8F1"},
      {"a\x82", L"a\u30FB"},  // a lead byte cut off at the end
  };
  for (const auto& c : ansiDecodes) EXPECT_EQ(Wide(AnsiToWide(c.bytes)), c.text) << c.bytes;
  EXPECT_EQ(Narrow(WideToAnsi(L"caf\u00E9")), "caf?");
  EXPECT_EQ(Wide(Utf8ToWide("a\xFF" "b")), L"a\uFFFDb");
  EXPECT_EQ(Narrow(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)).c_str())), "\xEF\xBF\xBD");
}

TEST(TextConvert, Utf8RoundTrip) {
  const std::wstring texts[] = {L"plain", L"日本語のファイル名.jpg", L"caf\u00E9 \U0001F600", L"ｶﾞｲﾄﾞ"};
  for (const std::wstring& t : texts) {
    SharedPtr<char> utf8 = WideToUtf8(t.c_str());
    ASSERT_TRUE(utf8);
    EXPECT_EQ(Wide(Utf8ToWide(utf8.get())), t);
    EXPECT_EQ(Wide(Utf8ToWide(ToStdString(utf8))), t);
  }
}

// Counts the blocks taken from the policy and not yet given back.
class CountingAllocator final : public FqxXAllocator {
 public:
  const char* GetClassId() const override { return "counting"; }
  // Counting references never frees this allocator, which lives on the test's stack.
  int32_t AddRef() override { return ++m_refs; }
  int32_t Release() override { return --m_refs; }
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  void* AllocDebug(size_t size, const char*, int) override { return Alloc(size); }
  void* Alloc(size_t size) override {
    ++live;
    return std::malloc(size);
  }
  void Free(void* block) override {
    --live;
    std::free(block);
  }
  // Only Alloc and Free change this count; it is atomic in case the policy is used from other
  // threads.
  std::atomic<int> live{0};

 private:
  std::atomic<int32_t> m_refs{1};
};

// The copy shares the block it copies, so the count can reach zero only when both pointers are
// gone at the closing brace.
TEST(TextConvert, ResultsLiveInPolicyMemoryAndAreFreedWithTheLastPointer) {
  CountingAllocator allocator;
  FqxPolicy::SetAllocator(&allocator);
  {
    SharedPtr<wchar_t> wide = AnsiToWide("abc");
    SharedPtr<char> narrow = WideToUtf8(L"abc");
    EXPECT_GT(allocator.live.load(), 0);
    SharedPtr<wchar_t> copy = wide;
  }
  EXPECT_EQ(allocator.live.load(), 0);
  // Clearing the allocator keeps later tests from calling into this stack object after it is
  // destroyed.
  FqxPolicy::SetAllocator(nullptr);
}

// A byte of 0x80 or above is widened as a signed char, so 0x80 becomes 0xFF80. NarrowLowBytes
// keeps only the low byte and so undoes this.
TEST(TextConvert, WideningKeepsEachByteAsOneSixteenBitUnit) {
  const struct {
    unsigned char byte;
    wchar_t wide;
  } cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0xFF80}, {0xC4, 0xFFC4}, {0xFF, 0xFFFF},
  };
  for (const auto& c : cases) {
    const char byte = static_cast<char>(c.byte);
    // Prefilled text shows that WidenBytes replaces the output rather than appending to it.
    std::wstring out = L"old contents";
    WidenBytes(1, out, &byte);
    EXPECT_EQ(out, std::wstring(1, c.wide)) << int(c.byte);
    EXPECT_EQ(AsciiToWide(std::string(1, byte)), out);
    EXPECT_EQ(NarrowLowBytes(out), std::string(1, byte));
  }
}

TEST(TextConvert, NarrowLowBytesUndoesWideningForEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::wstring wide;
  WidenBytes(static_cast<unsigned>(all.size()), wide, all.data());
  ASSERT_EQ(wide.size(), 256u);
  // Every unit stays within 16 bits even where wchar_t is 32 bits wide.
  for (wchar_t c : wide) EXPECT_LE(static_cast<uint32_t>(c), 0xFFFFu);
  EXPECT_EQ(NarrowLowBytes(wide), all);
}

// A widened 0x80 is the unit 0xFF80, which encodes as the three bytes EF BE 80 and decodes back to
// the same unit.
TEST(TextConvert, WidenedHighByteSurvivesUtf8) {
  std::wstring wide = AsciiToWide("d\x80");
  SharedPtr<char> utf8 = WideToUtf8(wide.c_str());
  EXPECT_EQ(Narrow(utf8), "d\xEF\xBE\x80");
  EXPECT_EQ(Wide(Utf8ToWide(utf8.get())), wide);
}

}  // namespace
}  // namespace fqx
