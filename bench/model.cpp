// Builds one catalog of N items (names of 20 characters, folders of 100,
// 1% of the files with MD5 and CRC32, no comments), walks it, and prints the
// memory each item costs.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogTraversers.h"
#include "support/bench_tools.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  uint64_t items = 1000000;
  bench::OptionParser options("model [--items N]");
  options.Add("--items", &items);
  if (!options.Parse(argc, argv)) return 2;

  malloc_trim(0);
  long before = ResidentKiB();
  auto start = std::chrono::steady_clock::now();
  auto catalog = std::make_unique<hdx::Catalog>();
  hdx::CatalogFolder* root = catalog->m_root.get();
  hdx::CatalogFolder* folder = nullptr;
  uint64_t made = 0;
  while (made < items) {
    if (made % 100 == 0) {
      auto sub = std::make_shared<hdx::CatalogFolder>();
      sub->SetName(Name20(made, L'D'));
      folder = sub.get();
      root->AddChild(sub, catalog->NewItemId());
      ++made;
      continue;
    }
    auto file = std::make_shared<hdx::CatalogItem>();
    file->SetName(Name20(made, L'F'));
    file->m_size = made * 37;
    file->m_updateTime = file->m_createTime = file->m_accessTime = 133000000000000000ULL + made;
    if (made % 100 == 1) {
      file->SetMd5(L"0123456789abcdef0123456789abcdef");
      file->SetCrc32(L"89abcdef");
    }
    folder->AddChild(file, catalog->NewItemId());
    ++made;
  }
  auto built = std::chrono::steady_clock::now();
  hdx::CatalogTrvItemCounter counter;
  counter.m_recursive = 1;
  root->Accept(counter);
  auto walked = std::chrono::steady_clock::now();
  long after = ResidentKiB();

  double buildS = std::chrono::duration<double>(built - start).count();
  double walkS = std::chrono::duration<double>(walked - built).count();
  std::printf("figure model-items %llu items\n", static_cast<unsigned long long>(counter.m_count - 1));
  std::printf("figure model-bytes-per-item %.1f bytes\n", (after - before) * 1024.0 / static_cast<double>(items));
  std::printf("figure model-build-items-per-s %.0f items/s\n", static_cast<double>(items) / buildS);
  std::printf("figure model-walk-items-per-s %.0f items/s\n", static_cast<double>(items) / walkS);
  return counter.m_count == static_cast<int>(items) + 1 ? 0 : 1;
}
