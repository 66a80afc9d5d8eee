/*
 * Tests composing thumbnail cells and the thread that renders them. Compose*Cell fills an
 * RgbBuffer with the background, a two-tone outer frame and a picture or icon centred and scaled
 * down to fit. CreateThumbThread walks the items on its own thread and asks the host for each
 * thumbnail file. It hands each finished cell to ThumbReady with a generation, row and slot, and
 * marks each item as rendered. Stop ends the walk before the next item.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Catalog/CatalogExtension.h"
#include "Thumb/Image.h"
#include "View/CreateThumbThread.h"
#include "View/FileListFixture.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;

constexpr COLORREF kBack = MakeRgb(10, 20, 30);
constexpr COLORREF kLeftTop = MakeRgb(200, 200, 200);
constexpr COLORREF kRightBottom = MakeRgb(50, 50, 50);
// Three distinct colours let each pixel check tell the background apart from the two sides of the
// frame.
const ThumbCellColors kColors{kBack, kLeftTop, kRightBottom};

// A picture of one colour, w x h.
Image Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // The pixels are packed three bytes each, with a row stride of w * 3.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  Image image;
  image.CreateFromPixels(w, h, 3, px.data(), static_cast<size_t>(w) * 3);
  return image;
}

// The left and top edges take kLeftTop. The right and bottom edges, including the top-right and
// bottom-left corner pixels, take kRightBottom.
void ExpectOuterFrame(const RgbBuffer& cell) {
  const int w = cell.width, h = cell.height;
  EXPECT_EQ(cell.Pixel(0, 0), kLeftTop);
  EXPECT_EQ(cell.Pixel(w - 2, 0), kLeftTop);
  EXPECT_EQ(cell.Pixel(0, h - 2), kLeftTop);
  EXPECT_EQ(cell.Pixel(w - 1, 0), kRightBottom);
  EXPECT_EQ(cell.Pixel(0, h - 1), kRightBottom);
  EXPECT_EQ(cell.Pixel(w - 1, h - 1), kRightBottom);
  EXPECT_EQ(cell.Pixel(w / 2, h - 1), kRightBottom);
}

TEST(ThumbCell, PictureIsFittedCentredAndFramed) {
  // 280 x 100 into 150 x 150 less the margins: factor 0.5, 140 x 50 at (5, 50).
  RgbBuffer cell;
  ASSERT_TRUE(ComposePictureCell(&cell, 150, 150, kColors, Solid(280, 100, 255, 0, 0)));
  ASSERT_EQ(cell.width, 150);
  ASSERT_EQ(cell.height, 150);
  ExpectOuterFrame(cell);
  EXPECT_EQ(cell.Pixel(4, 75), kBack);
  // The black one-pixel frame is drawn over the picture's outermost pixels, so the red starts one
  // pixel inside, at (6, 51).
  EXPECT_EQ(cell.Pixel(5, 50), 0u);        // black frame, top-left corner
  EXPECT_EQ(cell.Pixel(144, 99), 0u);      // bottom-right corner
  EXPECT_EQ(cell.Pixel(6, 51), MakeRgb(255, 0, 0));
  EXPECT_EQ(cell.Pixel(143, 98), MakeRgb(255, 0, 0));
  EXPECT_EQ(cell.Pixel(75, 49), kBack);
  EXPECT_EQ(cell.Pixel(75, 100), kBack);
  EXPECT_EQ(cell.Pixel(145, 75), kBack);
}

TEST(ThumbCell, SmallPictureIsNotEnlarged) {
  RgbBuffer cell;
  ASSERT_TRUE(ComposePictureCell(&cell, 75, 75, kColors, Solid(20, 10, 0, 255, 0)));
  // (65 - 20) / 2 + 5 = 27, (65 - 10) / 2 + 5 = 32.
  EXPECT_EQ(cell.Pixel(27, 32), 0u);
  EXPECT_EQ(cell.Pixel(26, 32), kBack);
  EXPECT_EQ(cell.Pixel(46, 41), 0u);
  EXPECT_EQ(cell.Pixel(47, 41), kBack);
  EXPECT_EQ(cell.Pixel(30, 35), MakeRgb(0, 255, 0));
}

TEST(ThumbCell, IconCentredAndFailedDecodeLeavesTheEmptyFrame) {
  IconPixels icon;
  icon.width = icon.height = 32;
  icon.rgba.assign(32 * 32 * 4, 0);
  for (size_t i = 0; i < icon.rgba.size(); i += 4) {
    // Each icon pixel has red 9 and alpha 255.
    icon.rgba[i] = 9;
    icon.rgba[i + 3] = 255;
  }
  icon.rgba[3] = 0;  // a transparent pixel keeps the background
  RgbBuffer cell;
  ComposeIconCell(&cell, 150, 150, kColors, icon);
  // (150 - 32) / 2 = 59 is the icon's first column and row. Its first pixel is transparent, so the
  // background shows there.
  EXPECT_EQ(cell.Pixel(59, 59), kBack);
  EXPECT_EQ(cell.Pixel(60, 59), MakeRgb(9, 0, 0));
  EXPECT_EQ(cell.Pixel(90, 90), MakeRgb(9, 0, 0));  // the icon spans 59 to 90
  EXPECT_EQ(cell.Pixel(91, 90), kBack);
  ExpectOuterFrame(cell);

  hdxtest::TempDir dir;
  dir.Write("bad.jpg", "not a jpeg");
  // A file that does not decode still leaves a full 40 x 30 cell with the background and frame,
  // and the call returns false.
  EXPECT_FALSE(ComposeJpegCell(&cell, 40, 30, kColors, platform::DecodeOsName(dir.File("bad.jpg"))));
  EXPECT_EQ(cell.width, 40);
  EXPECT_EQ(cell.Pixel(20, 15), kBack);
  ExpectOuterFrame(cell);
}

// Records the cells; hands out copies of one JPEG for every offset but 13.
class RecordingHost : public ThumbRenderHost {
 public:
  explicit RecordingHost(const std::string& folder) : m_folder(folder) {}
  bool GetThumbFile(uint32_t offset, std::wstring* path) override {
    // Offset 13 is the one whose copy fails. Every other call writes a new copy file, so every
    // path it hands out is distinct.
    if (offset == 13) return false;
    const std::string file = m_folder + "/copy" + std::to_string(m_copies++) + ".jpg";
    FILE* f = fopen(file.c_str(), "wb");
    fwrite(jpeg.data(), 1, jpeg.size(), f);
    fclose(f);
    *path = platform::DecodeOsName(file);
    std::lock_guard<std::mutex> hold(m_lock);
    made.push_back(file);
    return true;
  }
  void ThumbReady(int generation, long row, int slot, RgbBuffer cell) override {
    // The renderer thread calls ThumbReady, so the cell list is written under the lock.
    std::lock_guard<std::mutex> hold(m_lock);
    cells.push_back({generation, row, slot, std::move(cell)});
  }
  struct Cell {
    int generation;
    long row;
    int slot;
    RgbBuffer pixels;
  };
  std::vector<uint8_t> jpeg;
  std::vector<std::string> made;
  std::vector<Cell> cells;

 private:
  std::string m_folder;
  int m_copies = 0;
  std::mutex m_lock;
};

TEST(CreateThumbThread, SlotsFollowPicturesAndTemporaryFilesGo) {
  viewtest::FileListDoc f;
  hdxtest::TempDir dir;
  RecordingHost host(dir.path());
  ASSERT_TRUE(Solid(64, 32, 0, 0, 255).EncodeJpeg(&host.jpeg));
  auto thumb = [](CatalogItem* item, std::vector<uint32_t> offsets) {
    auto ext = std::make_shared<CatalogExtensionThumb>();
    ext->m_offsets = std::move(offsets);
    item->AddExtension(ext);
  };
  CatalogItem* noOffsets = f.File(f.root, L"empty.jpg", 1);
  CatalogItem* failing = f.File(f.root, L"gone.jpg", 1);
  CatalogItem* broken = f.File(f.root, L"broken.jpg", 1);
  thumb(f.photo, {4});
  thumb(noOffsets, {});
  thumb(failing, {13});
  thumb(broken, {8});
  // Rows: docs, photo.jpg, bundle.zip, readme, empty.jpg, gone.jpg, broken.jpg
  std::vector<CatalogItem*> items;
  for (const auto& child : f.root->Children()) items.push_back(child.get());

  ThumbIcons icons;
  icons.folder.width = icons.folder.height = 32;
  icons.folder.rgba.assign(32 * 32 * 4, 255);
  // Generation 7 must come back in every cell, and each cell is 75 x 75.
  CreateThumbThread renderer(host, items, 7, 75, 75, kColors, icons);
  ASSERT_TRUE(renderer.Start());
  // Wait returns after the thread ends, so the host's lists can be read without the lock.
  renderer.Wait();

  std::vector<std::pair<long, int>> rowSlots;
  for (const auto& c : host.cells) {
    EXPECT_EQ(c.generation, 7);
    rowSlots.push_back({c.row, c.slot});
  }
  // The item whose record has no offset and the one whose copy fails get no
  // picture and take no slot.
  EXPECT_EQ(rowSlots, (std::vector<std::pair<long, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {6, 4}}));
  EXPECT_EQ(renderer.NextImage(), 5);
  // The items without a cell are marked rendered as well.
  for (const CatalogItem* item : items) EXPECT_TRUE(item->m_state & ITEM_STATE_THUMB_RENDERED);
  // Folder icon in row 0, the picture in row 1.
  EXPECT_EQ(host.cells[0].pixels.Pixel(37, 37), MakeRgb(255, 255, 255));
  const COLORREF centre = host.cells[1].pixels.Pixel(37, 37);
  // The top byte of the COLORREF is blue. It stays above 200 rather than exactly 255, since JPEG
  // compression can move it a little.
  EXPECT_GT((centre >> 16) & 0xFF, 200u);
  ASSERT_EQ(host.made.size(), 2u);
  struct stat st;
  // Two copies were made, for photo.jpg and broken.jpg, and the renderer removed both after
  // reading them.
  for (const std::string& file : host.made) EXPECT_NE(stat(file.c_str(), &st), 0) << file;
}

// Holds the renderer inside its first finished cell until the renderer is
// asked to stop, and records the rows of the cells it was handed.
class HoldingHost : public ThumbRenderHost {
 public:
  // No file is ever handed out; the count shows whether the renderer asked for one at all.
  bool GetThumbFile(uint32_t, std::wstring*) override {
    ++files;
    return false;
  }
  // When renderer is null, reaching the wait loop would dereference it, so only tests that set
  // renderer may deliver a cell.
  void ThumbReady(int, long row, int, RgbBuffer) override {
    rows.push_back(row);
    if (rows.size() != 1) return;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_inFirstCell = true;
    }
    // The notify comes after the lock is released, and the predicate wait cannot miss it.
    m_changed.notify_all();
    // Bounded, so a renderer that is never told to stop fails the test
    // instead of hanging it.
    for (int i = 0; i < 10000 && !renderer->m_cancel; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void WaitForFirstCell() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_inFirstCell; });
  }

  CreateThumbThread* renderer = nullptr;
  std::atomic<int> files{0};
  std::vector<long> rows;  // written by the renderer, read after it ended

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_inFirstCell = false;
};

TEST(CreateThumbThread, AnEmptyOrFinishedListEndsAfterOnePass) {
  HoldingHost host;
  std::vector<CatalogItem*> none;
  // No items and empty icons: the renderer has nothing to draw.
  CreateThumbThread empty(host, none, 1, 75, 75, kColors, {});
  ASSERT_TRUE(empty.Start());
  // WaitFor fails the test when the thread is still running after 10000 milliseconds.
  ASSERT_TRUE(empty.WaitFor(10000)) << "an empty list kept the renderer going";
  EXPECT_EQ(0, host.files);
  EXPECT_TRUE(host.rows.empty());

  // Every item marked by an earlier pass: nothing is drawn again, and the
  // pass that skipped them all ends the work.
  viewtest::FileListDoc f;
  std::vector<CatalogItem*> done;
  for (const auto& child : f.root->Children()) {
    // Items already marked are skipped without asking the host for a file.
    child->m_state |= ITEM_STATE_THUMB_RENDERED;
    done.push_back(child.get());
  }
  ASSERT_FALSE(done.empty());
  CreateThumbThread again(host, done, 2, 75, 75, kColors, {});
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitFor(10000)) << "a rendered list kept the renderer going";
  EXPECT_TRUE(host.rows.empty());
  EXPECT_EQ(0, host.files);
}

TEST(CreateThumbThread, StopEndsTheRendererBeforeItsNextItem) {
  viewtest::FileListDoc f;
  std::vector<CatalogItem*> many;
  for (int i = 0; i < 50; ++i) many.push_back(f.File(f.root, L"f" + std::to_wstring(i), 1));
  HoldingHost host;
  CreateThumbThread busy(host, many, 2, 16, 16, kColors, {});
  // The host polls this renderer's m_cancel, so the pointer is set before Start.
  host.renderer = &busy;
  ASSERT_TRUE(busy.Start());
  host.WaitForFirstCell();
  // Stop lets the held ThumbReady return through m_cancel. Only row 0 is delivered and marked, and
  // the other 49 items stay unmarked.
  busy.Stop();  // returns once the thread has ended
  EXPECT_EQ(std::vector<long>{0}, host.rows);
  EXPECT_TRUE(many[0]->m_state & ITEM_STATE_THUMB_RENDERED);
  for (size_t i = 1; i < many.size(); ++i) EXPECT_FALSE(many[i]->m_state & ITEM_STATE_THUMB_RENDERED) << i;
}

TEST(CreateThumbThread, IconExtension) {
  // The extension runs from the last dot, a name without a dot has none, and a name that starts
  // with its only dot is its own extension.
  EXPECT_EQ(IconExtensionOf(L"a.tar.gz"), L".gz");
  EXPECT_EQ(IconExtensionOf(L"README"), L"");
  EXPECT_EQ(IconExtensionOf(L".bashrc"), L".bashrc");
}

}  // namespace
