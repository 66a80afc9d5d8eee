// Builds one catalog of N items (names of 20 characters, folders of 100,
// 1% of the files with MD5 and CRC32, no comments) twice: carved from an
// item arena, as opening a document builds it, and one allocation per item,
// as a scan builds it. Walks each and prints the memory each item costs:
//   model [--items N]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/ItemArena.h"
#include "support/bench_tools.h"

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

std::wstring Name20(uint64_t n, wchar_t kind) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%c%014llu.dat", kind, static_cast<unsigned long long>(n));
  return buf;
}

// Makes items and names in the arena, or on the heap when there is none.
template <class T>
std::shared_ptr<T> NewItem(hdx::ItemArena* arena, const std::wstring& name) {
  std::shared_ptr<T> item = arena ? arena->MakeShared<T>() : std::make_shared<T>();
  if (arena)
    item->SetName(name, *arena);
  else
    item->SetName(name);
  return item;
}

struct Measured {
  double bytesPerItem = 0;
  double buildPerS = 0;
  double walkPerS = 0;
  bool whole = false;
};

Measured BuildAndWalk(uint64_t items, bool inArena) {
  malloc_trim(0);
  const long before = ResidentKiB();
  const auto start = Clock::now();
  auto catalog = std::make_unique<hdx::Catalog>();
  auto arena = inArena ? std::make_unique<hdx::ItemArena>() : nullptr;
  hdx::CatalogFolder* root = catalog->m_root.get();
  hdx::CatalogFolder* folder = nullptr;
  uint64_t made = 0;
  while (made < items) {
    if (made % 100 == 0) {
      auto sub = NewItem<hdx::CatalogFolder>(arena.get(), Name20(made, L'D'));
      folder = sub.get();
      root->AddChild(sub, catalog->NewItemId());
      ++made;
      continue;
    }
    auto file = NewItem<hdx::CatalogItem>(arena.get(), Name20(made, L'F'));
    file->m_size = made * 37;
    file->m_updateTime = file->m_createTime = file->m_accessTime = 133000000000000000ULL + made;
    if (made % 100 == 1) {
      file->SetMd5(L"0123456789abcdef0123456789abcdef");
      file->SetCrc32(L"89abcdef");
    }
    folder->AddChild(file, catalog->NewItemId());
    ++made;
  }
  const auto built = Clock::now();
  hdx::CatalogTrvItemCounter counter;
  counter.m_recursive = 1;
  root->Accept(counter);
  const auto walked = Clock::now();
  const long after = ResidentKiB();
  Measured m;
  m.bytesPerItem = static_cast<double>(after - before) * 1024.0 / static_cast<double>(items);
  m.buildPerS = static_cast<double>(items) / std::chrono::duration<double>(built - start).count();
  m.walkPerS = static_cast<double>(items) / std::chrono::duration<double>(walked - built).count();
  m.whole = counter.m_count == static_cast<int>(items) + 1;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t items = 1000000;
  bench::OptionParser options("model [--items N]");
  options.Add("--items", &items);
  if (!options.Parse(argc, argv)) return 2;
  bench::PrintMachine();

  // The arena's model first, on a heap nothing has grown yet.
  const Measured arena = BuildAndWalk(items, true);
  const Measured heap = BuildAndWalk(items, false);
  std::printf("figure model-items %llu items\n", static_cast<unsigned long long>(items));
  std::printf("figure model-bytes-per-item %.1f bytes\n", arena.bytesPerItem);
  std::printf("figure model-build-items-per-s %.0f items/s\n", arena.buildPerS);
  std::printf("figure model-walk-items-per-s %.0f items/s\n", arena.walkPerS);
  std::printf("figure model-heap-bytes-per-item %.1f bytes\n", heap.bytesPerItem);
  std::printf("figure model-heap-build-items-per-s %.0f items/s\n", heap.buildPerS);
  std::printf("figure model-heap-walk-items-per-s %.0f items/s\n", heap.walkPerS);
  std::printf("figure model-walk-vs-heap %.3f x\n", arena.walkPerS / heap.walkPerS);
  return arena.whole && heap.whole ? 0 : 1;
}
