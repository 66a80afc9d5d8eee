#include "libfqx/text/fqx_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>

#include "libfqx/core/fqx_policy.h"

namespace fqx {
namespace {

TEST(TextFormat, TranslatesWindowsDirectives) {
  const struct {
    const wchar_t* windows;
    const wchar_t* glibc;
  } cases[] = {
      {L"plain text", L"plain text"},
      {L"%s", L"%ls"},
      {L"%ls", L"%ls"},
      {L"%ws", L"%ls"},
      {L"%hs", L"%s"},
      {L"%S", L"%s"},
      {L"%hS", L"%s"},
      {L"%lS", L"%ls"},
      {L"%c", L"%lc"},
      {L"%hc", L"%c"},
      {L"%C", L"%c"},
      {L"%wc", L"%lc"},
      {L"%I64d", L"%lld"},
      {L"%I64u", L"%llu"},
      {L"%I64x", L"%llx"},
      {L"%016I64X", L"%016llX"},
      {L"%I32d", L"%d"},
      {L"%Iu", L"%zu"},
      {L"%lld", L"%lld"},
      {L"%ld", L"%d"},  // long is 32 bits there
      {L"%lu", L"%u"},
      {L"%hd", L"%hd"},
      {L"%-10s|%10.3s", L"%-10ls|%10.3ls"},
      {L"%.*s", L"%.*ls"},
      {L"%5.2f %Lf %lf", L"%5.2f %f %f"},
      {L"%p", L"%p"},
      {L"100%%s", L"100%%s"},
      {L"%d%%", L"%d%%"},
      {L"%zu", L"%zu"},
      {L"%y", L"%y"},  // unknown directives are left alone
      {L"50%", L"50%"},
      {L"%I64", L"%I64"},
      {L"%d files in %s (%I64u bytes)", L"%d files in %ls (%llu bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateWindowsFormat(c.windows), c.glibc) << c.windows;
  }
  // A null format gives an empty result.
  EXPECT_EQ(TranslateWindowsFormat(nullptr), L"");
}

TEST(TextFormat, FormatStringGivesArgumentsTheirWindowsMeaning) {
  EXPECT_EQ(FormatString(L"[%s]", L"日本語"), L"[日本語]");
  EXPECT_EQ(FormatString(L"[%S]", "日本語"), L"[日本語]");
  EXPECT_EQ(FormatString(L"%c%C", L'あ', 'x'), L"あx");
  EXPECT_EQ(FormatString(L"%I64d", static_cast<int64_t>(-9000000000)), L"-9000000000");
  EXPECT_EQ(FormatString(L"%I64u", UINT64_MAX), L"18446744073709551615");
  EXPECT_EQ(FormatString(L"%I64x", static_cast<uint64_t>(0x123456789A)), L"123456789a");
  // The argument is 32 bits because %lu is rewritten to %u.
  EXPECT_EQ(FormatString(L"%lu", static_cast<uint32_t>(4000000000u)), L"4000000000");
  EXPECT_EQ(FormatString(L"%d files in %s (%I64u bytes)", 3, L"C:\\", static_cast<uint64_t>(5000000000)),
            L"3 files in C:\\ (5000000000 bytes)");
  EXPECT_EQ(FormatString(L"[%-4s][%.2f][%%]", L"ab", 1.5), L"[ab  ][1.50][%]");
  // A null format gives empty text rather than failing.
  EXPECT_EQ(FormatString(nullptr), L"");
}

TEST(TextFormat, FormatStringGrowsPastTheFirstBuffer) {
  // Lengths just under and over 1024, the bound the test below puts on the first buffer, and far
  // past it all force FormatString to grow.
  for (size_t length : {1023u, 1024u, 4097u, 100000u}) {
    const std::wstring arg(length, L'x');
    const std::wstring text = FormatString(L"<%s>", arg.c_str());
    EXPECT_EQ(text, L"<" + arg + L">") << length;
  }
}

// Records the largest block taken from the policy.
class LargestBlockAllocator final : public FqxXAllocator {
 public:
  const char* GetClassId() const override { return "largest"; }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  void* AllocDebug(size_t size, const char*, int) override { return Alloc(size); }
  void* Alloc(size_t size) override {
    // Only the largest request is kept; nothing is counted on Free.
    if (size > largest) largest = size;
    return std::malloc(size);
  }
  void Free(void* block) override { std::free(block); }
  size_t largest = 0;
};

TEST(TextFormat, FormatStringGivesUpAtOnceOnAnUnconvertibleArgument) {
  LargestBlockAllocator allocator;
  FqxPolicy::SetAllocator(&allocator);
  // Invalid UTF-8 for %S and a lone trailing % both make formatting fail, and the result is empty.
  const std::wstring bad = FormatString(L"name: %S", "caf\xE9");  // Latin-1, not UTF-8
  const std::wstring broken = FormatString(L"50%");
  // The allocator is cleared before any check, so this stack object is out of use whatever the
  // checks find.
  FqxPolicy::SetAllocator(nullptr);
  EXPECT_EQ(bad, L"");
  EXPECT_EQ(broken, L"");
  // Growing on these errors would have gone on to the 16 Mi-character cap.
  EXPECT_LE(allocator.largest, 1024 * sizeof(wchar_t));
}

// Output is cut to kFormatStaticChars - 1 characters plus the NUL. A null format returns the same
// buffer with the last text left as it was.
TEST(TextFormat, FormatStaticCutsLongOutputAndKeepsItsText) {
  const std::wstring arg(5000, L'y');
  const wchar_t* text = FormatStatic(L"%s", arg.c_str());
  EXPECT_EQ(std::wstring(text), arg.substr(0, kFormatStaticChars - 1));
  text = FormatStatic(L"%d-%s", 7, L"seven");
  EXPECT_STREQ(text, L"7-seven");
  EXPECT_EQ(FormatStatic(nullptr), text);
  EXPECT_STREQ(FormatStatic(nullptr), L"7-seven");
}

// The latch makes both threads format before either reads, so a buffer shared between threads
// would show one text overwritten by the other.
TEST(TextFormat, FormatStaticGivesEachThreadItsOwnText) {
  std::latch formatted(2);
  std::wstring seen[2];
  const wchar_t* where[2] = {};
  auto worker = [&](int id) {
    where[id] = FormatStatic(L"thread %d says %s", id, id == 0 ? L"zero" : L"one");
    formatted.arrive_and_wait();  // both have formatted before either reads
    seen[id] = where[id];
  };
  std::thread a(worker, 0);
  std::thread b(worker, 1);
  a.join();
  b.join();
  EXPECT_EQ(seen[0], L"thread 0 says zero");
  EXPECT_EQ(seen[1], L"thread 1 says one");
  EXPECT_NE(where[0], where[1]);
}

// The message is strerror's text widened byte by byte.
TEST(TextFormat, SystemMessagesForErrnoValues) {
  for (int code : {ENOENT, EACCES, ENOSPC}) {
    const std::string expected = std::strerror(code);
    const std::wstring text = FormatSystemMessage(static_cast<unsigned>(code));
    EXPECT_EQ(text, std::wstring(expected.begin(), expected.end())) << code;
    EXPECT_FALSE(text.empty());
  }
  // A failure that set no error number must not be told as "Success".
  EXPECT_EQ(FormatSystemMessage(0), L"");
  // Values with no errno meaning give empty text as well.
  EXPECT_EQ(FormatSystemMessage(100000), L"");
  EXPECT_EQ(FormatSystemMessage(0xFFFFFFFFu), L"");
}

}  // namespace
}  // namespace fqx
