/*
 * Checks each file digest against its value for a file holding "abc", and checks that a missing
 * file, a folder or an already-set cancel flag gives empty text. It also checks that the text MD5
 * is taken over the UTF-16LE bytes of the string.
 */
#include "util/DigestUtil.h"

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using FileDigest = std::wstring (*)(const std::wstring&, const std::atomic<bool>*);

// One row per file digest: the name used in traces, the function, and the expected lower-case hex
// for the three bytes of "abc".
struct DigestCase {
  const char* name;
  FileDigest digest;
  const wchar_t* ofAbc;
};

const DigestCase kFileDigests[] = {
    // CRC-32 of "abc" is 0x352441c2, stored lowest byte first.
    {"crc32", CalcFileCrc32, L"c2412435"},
    {"md5", CalcFileMd5, L"900150983cd24fb0d6963f7d28e17f72"},
    {"sha1", CalcFileSha1, L"a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"sha256", CalcFileSha256, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"sha512", CalcFileSha512,
     L"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     L"2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
};

TEST(DigestUtil, FilesGiveLowerCaseHex) {
  hdxtest::TempDir dir;
  dir.Write("abc.txt", "abc");
  for (const DigestCase& c : kFileDigests) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.ofAbc, c.digest(dir.WFile("abc.txt"), nullptr));
  }
}

TEST(DigestUtil, UnreadableOrCancelledFileGivesEmptyText) {
  hdxtest::TempDir dir;
  dir.Write("abc.txt", "abc");
  // The flag is set before any call, so each digest must give empty text even for a readable file.
  const std::atomic<bool> cancelled{true};
  for (const DigestCase& c : kFileDigests) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(L"", c.digest(dir.WFile("missing"), nullptr));
    EXPECT_EQ(L"", c.digest(dir.WFile(""), nullptr));  // the folder itself
    EXPECT_EQ(L"", c.digest(dir.WFile("abc.txt"), &cancelled));
  }
}

struct TextCase {
  const wchar_t* text;
  const wchar_t* md5;  // of the UTF-16LE bytes
};

TEST(DigestUtil, TextMd5IsOverUtf16LeBytes) {
  const TextCase kCases[] = {
      {L"", L"d41d8cd98f00b204e9800998ecf8427e"},
      {L"password", L"b023637e9ed60f4816d94013c63e96ee"},
      {L"パスワード", L"2d68fe3a8dd81b065e9bbbdff1054966"},
      {L"a\U0001F600", L"c761c1dc158242c747fcc9fb18556334"},  // surrogate pair bytes
  };
  // The empty string's value is the MD5 of no bytes. The character outside the 16-bit range is
  // hashed as its two surrogate units, four bytes. On failure the text itself is printed.
  for (const TextCase& c : kCases) EXPECT_EQ(c.md5, CalcTextMd5(c.text)) << testing::PrintToString(std::wstring(c.text));
}

}  // namespace
