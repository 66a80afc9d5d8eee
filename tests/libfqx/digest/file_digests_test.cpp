/*
 * Tests GetFileDigests, which fills an FqxFileDigests with the digests a bit mask selects, returns
 * whether it succeeded and sets an errno-like error field. Results are compared with known vectors
 * and with the single-digest functions. Further tests check refusal of non-regular entries, failed
 * reads and cancellation, and that the output is unchanged when no thread can be started.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "libfqx/digest/fqx_digest.h"
#include "platform/codepage.h"
#include "support/guarded_child.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

namespace fqx {
namespace {

// FqxFileDigests has no SHA-384 field, so the full mask covers the five digests that have one.
constexpr unsigned kAll = kDigestCrc32 | kDigestMd5 | kDigestSha1 | kDigestSha256 | kDigestSha512;

// TempDir gives narrow OS names, while the digest functions take wide text.
std::wstring Wide(const std::string& path) { return platform::DecodeOsName(path); }

TEST(FileDigests, KnownVectorsInOnePass) {
  hdxtest::TempDir dir;
  struct Case {
    const char* bytes;
    FqxFileDigests want;
  };
  const Case cases[] = {
      {"",
       {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd4741"
        "7a81a538327af927da3e"}},
      {"abc",
       {"c2412435", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423"
        "643ce80e2a9ac94fa54ca49f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string path = dir.Write("vector", c.bytes);
    FqxFileDigests got;
    // A single call must fill all five fields at once.
    ASSERT_TRUE(GetFileDigests(Wide(path).c_str(), kAll, &got));
    EXPECT_EQ(c.want.crc32, got.crc32);
    EXPECT_EQ(c.want.md5, got.md5);
    EXPECT_EQ(c.want.sha1, got.sha1);
    EXPECT_EQ(c.want.sha256, got.sha256);
    EXPECT_EQ(c.want.sha512, got.sha512);
  }
}

TEST(FileDigests, OnlyTheAskedDigestsAndTheSameAsOneByOne) {
  hdxtest::TempDir dir;
  // Several read blocks and a ragged end; the larger file's slow digests
  // run on helper threads, over more blocks than are in flight at once.
  for (const size_t size : {size_t{3} * 1024 * 1024 + 17, size_t{9} * 1024 * 1024 + 17}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // The byte formula gives content that differs from block to block and is the same on every
    // run.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::wstring path = Wide(dir.Write("big", bytes));
    FqxFileDigests got;
    // Digests outside the mask must stay empty, and the ones asked for must equal the
    // single-digest results.
    ASSERT_TRUE(GetFileDigests(path.c_str(), kDigestCrc32 | kDigestSha256, &got));
    EXPECT_EQ(GetFileCrc32(path.c_str()), got.crc32);
    EXPECT_EQ(GetFileSha2(path.c_str(), 256), got.sha256);
    EXPECT_TRUE(got.md5.empty());
    EXPECT_TRUE(got.sha1.empty());
    EXPECT_TRUE(got.sha512.empty());
    ASSERT_TRUE(GetFileDigests(path.c_str(), kAll, &got));
    EXPECT_EQ(GetFileCrc32(path.c_str()), got.crc32);
    EXPECT_EQ(GetFileMd5(path.c_str()), got.md5);
    EXPECT_EQ(GetFileSha1(path.c_str()), got.sha1);
    EXPECT_EQ(GetFileSha2(path.c_str(), 256), got.sha256);
    EXPECT_EQ(GetFileSha2(path.c_str(), 512), got.sha512);
    std::atomic<bool> cancelled{true};
    // got still holds the previous call's digests; a cancelled call must return false and clear
    // them.
    EXPECT_FALSE(GetFileDigests(path.c_str(), kAll, &got, &cancelled));
    EXPECT_TRUE(got.md5.empty());
  }
}

bool AllEmpty(const FqxFileDigests& d) {
  return d.crc32.empty() && d.md5.empty() && d.sha1.empty() && d.sha256.empty() && d.sha512.empty();
}

TEST(FileDigests, NothingButWholeRegularFiles) {
  hdxtest::TempDir dir;
  const std::string file = dir.Write("plain", "contents");
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0600));
  ASSERT_EQ(0, symlink(file.c_str(), dir.File("link").c_str()));
  ASSERT_EQ(0, mkdir(dir.File("folder").c_str(), 0700));
  ASSERT_EQ(0, symlink("/dev/null", dir.File("device-link").c_str()));
  std::atomic<bool> cancelled{true};
  struct Case {
    const char* name;
    std::string path;
    const std::atomic<bool>* cancel;
    int error;  // what is never read by design is no error
  };
  const Case cases[] = {
      {"fifo", dir.File("fifo"), nullptr, 0},
      {"symbolic link", dir.File("link"), nullptr, 0},
      {"link to a device", dir.File("device-link"), nullptr, 0},
      {"device", "/dev/null", nullptr, 0},
      {"folder", dir.File("folder"), nullptr, 0},
      {"missing", dir.File("missing"), nullptr, ENOENT},
      // A regular file whose first read fails: no digest of what came before.
      {"read error", "/proc/self/mem", nullptr, EIO},
      {"cancelled", file, &cancelled, 0},
  };
  // Opening the FIFO for reading would wait for a writer for ever.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string wrong;
    for (const Case& c : cases) {
      FqxFileDigests got;
      // The stale value checks that a failed call clears every field instead of leaving old text
      // behind.
      got.md5 = "stale";
      // A case is wrong if the call returns true or leaves any field filled.
      if (GetFileDigests(Wide(c.path).c_str(), kAll, &got, c.cancel) || !AllEmpty(got))
        wrong += std::string(c.name) + " gave digests\n";
      if (got.error != c.error) wrong += std::string(c.name) + " error " + std::to_string(got.error) + "\n";
    }
    return wrong;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
}

// Where the user's process limit leaves no thread to spread a large file's
// digests over, they come from the calling thread, the same as ever. A uid
// of this test's own: the limit counts every process of the user.
TEST(FileDigests, ALargeFileWithNoThreadToSpareIsReadOnTheCallingThread) {
  // Switching to a user of its own needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become a user of its own";
  hdxtest::TempDir dir;
  // The child runs as another user, so the folder and the file must be readable by others.
  ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
  std::string bytes(size_t{6} * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::wstring path = Wide(dir.Write("big", bytes));
  ASSERT_EQ(0, ::chmod(dir.File("big").c_str(), 0644));
  auto text = [](const FqxFileDigests& d) {
    return d.crc32 + " " + d.md5 + " " + d.sha1 + " " + d.sha256 + " " + d.sha512;
  };
  FqxFileDigests want;
  // The expected digests come from this process, where threads can still be started.
  ASSERT_TRUE(GetFileDigests(path.c_str(), kAll, &want));
  const std::string got = hdxtest::InUnprivilegedChild(
      [&] {
        const struct rlimit one = {1, 1};
        // A limit of one process leaves the user no room for another thread. Setup failures come
        // back as text starting with ! so they show up in the final comparison.
        if (::setrlimit(RLIMIT_NPROC, &one) != 0) return std::string("!setrlimit");
        try {
          // Proves the limit took effect: starting a thread must throw before the digests are
          // tried.
          std::thread([] {}).join();
          return std::string("!a thread started all the same");
        } catch (const std::system_error&) {
        }
        FqxFileDigests d;
        if (!GetFileDigests(path.c_str(), kAll, &d)) return "not read, error " + std::to_string(d.error);
        return text(d);
      },
      65529);
  EXPECT_EQ(text(want), got);
}

}  // namespace
}  // namespace fqx
