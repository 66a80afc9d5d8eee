/*
 * Checks ItemArena's block accounting and carving through its static LiveBlocks count: each test
 * notes the count first and expects it back once every piece is released. The tests show a block
 * staying alive while the arena or any piece carved from it remains, pieces being given back one
 * by one with their size through the static Release, pieces of a block's size or more getting a
 * block of their own, and PrepareAhead readying blocks in advance. The last test carves catalog
 * items with MakeShared and drops them after both catalog and arena are gone, on another thread.
 */
#include "Catalog/ItemArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"

namespace hdx {
namespace {

TEST(ItemArenaTest, BlocksAreFreedWhenTheArenaAndEveryPieceAreGone) {
  const size_t before = ItemArena::LiveBlocks();
  std::vector<void*> pieces;
  {
    ItemArena arena;
    // Enough pieces to fill several blocks.
    const size_t count = 4 * ItemArena::kBlockSize / 100 + 100;
    for (size_t i = 0; i < count; ++i) {
      void* p = arena.Allocate(100, 8);
      std::memset(p, 0xAB, 100);
      pieces.push_back(p);
    }
    EXPECT_GE(ItemArena::LiveBlocks(), before + 4);
    for (size_t i = 0; i < pieces.size() / 2; ++i) ItemArena::Release(pieces[i], 100);
  }
  // Half the pieces are still held after the arena is gone, so their blocks stay alive.
  EXPECT_GT(ItemArena::LiveBlocks(), before);
  for (size_t i = pieces.size() / 2; i < pieces.size(); ++i) ItemArena::Release(pieces[i], 100);
  // Releasing the last pieces frees the remaining blocks, so the count returns exactly to where it
  // started.
  EXPECT_EQ(ItemArena::LiveBlocks(), before);
}

TEST(ItemArenaTest, PiecesAreAlignedAndLargeOnesGetABlockOfTheirOwn) {
  const size_t before = ItemArena::LiveBlocks();
  ItemArena arena;
  struct Case {
    size_t bytes;
    size_t align;
  };
  // The last two sizes are one and three whole blocks, more than any shared block can give.
  const Case cases[] = {{1, 1}, {3, 4}, {5, 8}, {7, 16}, {ItemArena::kBlockSize, 8}, {3 * ItemArena::kBlockSize, 16}};
  for (const Case& c : cases) {
    char* p = static_cast<char*>(arena.Allocate(c.bytes, c.align));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.align, 0u) << c.bytes;
    // Writing the first and the last byte checks that the whole requested range is usable.
    p[0] = 1;
    p[c.bytes - 1] = 2;
    ItemArena::Release(p, c.bytes);
  }
  // The large pieces' blocks went with them; the arena keeps its current one.
  EXPECT_EQ(ItemArena::LiveBlocks(), before + 1);
}

TEST(ItemArenaTest, BlocksPreparedAheadServeTheCarvingAndNoneOutlivesIt) {
  const size_t before = ItemArena::LiveBlocks();
  std::vector<uint8_t*> pieces;
  constexpr size_t kPiece = 1000;
  {
    // One block's worth: the helpers are never started.
    ItemArena small;
    small.PrepareAhead(3);
    for (int i = 0; i < 100; ++i) pieces.push_back(static_cast<uint8_t*>(small.Allocate(kPiece, 8)));
    EXPECT_EQ(ItemArena::LiveBlocks(), before + 1);
  }
  for (uint8_t* p : pieces) ItemArena::Release(p, kPiece);
  pieces.clear();
  {
    ItemArena arena;
    arena.PrepareAhead(3);
    // Eight blocks' worth of pieces, enough for the prepared blocks to be carved.
    const size_t count = 8 * ItemArena::kBlockSize / kPiece;
    for (size_t i = 0; i < count; ++i) {
      auto* p = static_cast<uint8_t*>(arena.Allocate(kPiece, 8));
      // i % 251 keeps each mark within a byte while consecutive pieces get different marks, so a
      // piece handed out twice would show the later mark.
      std::memset(p, static_cast<int>(i % 251), kPiece);
      pieces.push_back(p);
    }
    // No piece was handed out twice or overwritten by a later block.
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(pieces[i][0], i % 251) << i;
      ASSERT_EQ(pieces[i][kPiece - 1], i % 251) << i;
    }
  }
  // The arena is gone with the blocks it had ready but never carved.
  for (uint8_t* p : pieces) ItemArena::Release(p, kPiece);
  EXPECT_EQ(ItemArena::LiveBlocks(), before);
}

TEST(ItemArenaTest, ItemsOutliveTheirArenaAndAreReleasedOnAnyThread) {
  const size_t before = ItemArena::LiveBlocks();
  std::vector<CatalogItemPtr> kept;
  {
    auto catalog = std::make_unique<Catalog>();
    ItemArena arena;
    for (int d = 0; d < 50; ++d) {
      auto folder = arena.MakeShared<CatalogFolder>();
      folder->SetName(L"folder " + std::to_wstring(d));
      for (int f = 0; f < 100; ++f) {
        auto file = arena.MakeShared<CatalogItem>();
        file->SetName(L"file " + std::to_wstring(d * 100 + f));
        file->m_size = static_cast<uint64_t>(d * 100 + f);
        // Every tenth file is kept: 10 per folder, 500 in all, and folder 7 added below makes 501.
        if (f % 10 == 0) kept.push_back(file);
        folder->AddChild(file, catalog->NewItemId());
      }
      catalog->m_root->AddChild(folder, catalog->NewItemId());
    }
    kept.push_back(catalog->m_root->Children()[7]);
  }
  // Catalog and arena are gone: the kept items, and the folder's subtree,
  // are still whole.
  ASSERT_EQ(kept.size(), 501u);
  // kept[123] is folder 12's fourth kept file, f = 30, so its name is "file " followed by 12 * 100
  // + 30 = 1230.
  EXPECT_EQ(kept[123]->GetNameView(), L"file " + std::to_wstring(1230));
  auto* folder = static_cast<CatalogFolder*>(kept.back().get());
  EXPECT_EQ(folder->GetNameView(), L"folder 7");
  ASSERT_EQ(folder->Children().size(), 100u);
  // Folder 7's last child was given size 7 * 100 + 99.
  EXPECT_EQ(folder->Children()[99]->m_size, 799u);
  EXPECT_GT(ItemArena::LiveBlocks(), before);
  // Dropping the last references on another thread frees their blocks; after the join the count is
  // back to its start.
  std::thread other([&kept] { kept.clear(); });
  other.join();
  EXPECT_EQ(ItemArena::LiveBlocks(), before);
}

}  // namespace
}  // namespace hdx
