// Eight threads at the store at once, as the renderer, the property panel
// and the making worker meet there: appends never interleave and every
// offset keeps giving back its own picture.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "ImageFixtures.h"
#include "Thumb/ThumbDB.h"
#include "ThumbTestSupport.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using namespace hdxtest;

// Each thread appends its own JPEG 40 times, except in four rounds where it makes a thumbnail
// instead. After each append it asks for a random one of its own offsets and compares the bytes it
// gets back.
TEST(ThumbStoreThreads, EightThreadsAppendAndRequestAtOnce) {
  EnsureSystemTempFolder();
  TempDir dir;
  TextLogFile log;
  CThumbDB store;
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::vector<std::wstring> jpegs, pictures;
  std::vector<std::string> bytes;
  for (int t = 0; t < kThreads; ++t) {
    // Every thread's JPEG has its own size and shade, so one record that gets the bytes of another
    // does not match.
    bytes.push_back(JpegBytes(8 + t, 8 + 2 * t, static_cast<uint8_t>(30 * t), 0, 0));
    dir.Write("t" + std::to_string(t) + ".jpg", bytes.back());
    jpegs.push_back(dir.WFile("t" + std::to_string(t) + ".jpg"));
    const Bytes picture = JpegFile(40 + 2 * t, 20, 3, 90);
    dir.Write("p" + std::to_string(t) + ".jpg", std::string(picture.begin(), picture.end()));
    pictures.push_back(dir.WFile("p" + std::to_string(t) + ".jpg"));
  }

  std::mutex lock;
  std::map<uint32_t, int> owner;        // offset -> thread whose JPEG it holds
  std::map<uint32_t, int> madeWidth;    // offset -> width of a made thumbnail
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      std::vector<uint32_t> mine;
      for (int round = 0; round < kRounds; ++round) {
        std::vector<uint32_t> offsets;
        // Rounds 5, 15, 25 and 35 make thumbnails, so there are four makings for each thread and
        // 32 in all.
        if (round % 10 == 5) {
          // Making goes through the one scratch file.
          if (!store.CreateThumb(pictures[t], offsets, true, false, {}) || offsets.size() != 1) {
            ++failures;
            continue;
          }
          std::lock_guard<std::mutex> hold(lock);
          madeWidth[offsets[0]] = 40 + 2 * t;
          continue;
        }
        if (!store.AddThumbDB(jpegs[t], offsets) || offsets.size() != 1) {
          ++failures;
          continue;
        }
        mine.push_back(offsets[0]);
        {
          std::lock_guard<std::mutex> hold(lock);
          owner[offsets[0]] = t;
        }
        std::wstring path;
        // The list is never empty here, because the offset just appended was pushed into it before
        // the draw.
        const uint32_t ask = mine[random() % mine.size()];
        if (!store.GetThumbFile(ask, &path) || FileBytes(path) != bytes[t]) ++failures;
        ::unlink(platform::EncodeOsName(path).c_str());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);

  StoreRecords records;
  ASSERT_TRUE(ParseStore(FileBytes(store.GetPath()), &records));
  // Offsets are the maps' keys, so two appends handed the same offset would leave fewer keys than
  // records and fail this count.
  ASSERT_EQ(records.size(), owner.size() + madeWidth.size());
  for (const auto& [offset, jpeg] : records) {
    if (owner.count(offset)) {
      EXPECT_EQ(jpeg, bytes[owner[offset]]) << "offset " << offset;
    } else {
      ASSERT_TRUE(madeWidth.count(offset)) << "a record nobody appended at " << offset;
      PictureInfo info;
      ASSERT_TRUE(DecodePicture(jpeg, &info));
      // The width, 40 + 2t, tells which thread made the record.
      EXPECT_EQ(info.width, madeWidth[offset]);
    }
  }
}

}  // namespace
