// Sorting an item list by one column as the lists do (SortItemsByColumn,
// which orders by the column's comparator), beside `LC_ALL=C sort` of the
// same texts (one a line; `-n` for numbers) in the same run.
//
//   sort [--items N] [--runs N]
//
// N items (default 1,000,000), a hundredth of them folders, with random
// names, sizes, update times and an EXIF record such as a camera writes
// (files only). Each column is sorted from the list in the order the items
// were made, as a folder's list stands after its catalog was opened; the
// tool reads its listing, in the same order, from the page cache and writes
// to /dev/null. Each time is the best of --runs (default 3).
//
// Prints `figure sort-<column>-s`, `figure sort-<column>-tool-s` and
// `figure sort-<column>-vs-sort <ratio> x`, our time over the tool's (below
// 1: we are faster).
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "Columns/ColumnSort.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"

using hdx::CatalogItem;

namespace {

// The EXIF values a camera writes, apart from the date: shared by every
// record, as their values are not what is sorted.
struct CameraValues {
  FqxValue width, height, isColor, process, make, model, iso, orientation, flash, isExif;

  CameraValues() {
    width.SetInt32(4000);
    height.SetInt32(3000);
    isColor.SetInt32(1);
    process.SetInt32(0xC0);
    make.SetBytes("Cattail\0", 8);
    model.SetBytes("Cattail K-7 Mark II\0", 20);
    iso.SetInt32(200);
    orientation.SetInt32(1);
    flash.SetInt32(16);
    isExif.SetBool(true);
  }

  void FillRecord(FqxDict& dict) const {
    dict.Set("Width", width);
    dict.Set("Height", height);
    dict.Set("IsColor", isColor);
    dict.Set("Process", process);
    dict.Set("CameraMake", make);
    dict.Set("CameraModel", model);
    dict.Set("ISOEquivalent", iso);
    dict.Set("Orientation", orientation);
    dict.Set("Flash", flash);
    dict.Set("IsExif", isExif);
  }
};

struct ItemSet {
  std::vector<hdx::CatalogItemPtr> owned;
  std::vector<CatalogItem*> list;
  // The texts each column orders by, one per item that has it.
  std::string names, sizes, times, dates;
};

std::wstring MakeName(std::mt19937_64& random, bool folder) {
  static const wchar_t* const kPrefixes[] = {
      L"IMG_",   L"DSC",   L"dsc_",   L"Photo ",           L"scan-",   L"Report ", L"report_", L"写真",
      L"Readme", L"track", L"Track ", L"新しいフォルダー", L"backup-", L"invoice", L"Invoice", L"",
  };
  static const wchar_t* const kExtensions[] = {L".JPG", L".jpg", L".png", L".mp3", L".pdf", L".txt", L".docx", L".zip"};
  wchar_t buffer[64];
  const wchar_t* prefix = kPrefixes[random() % std::size(kPrefixes)];
  const unsigned number = static_cast<unsigned>(random() % 100000);
  if (folder)
    std::swprintf(buffer, std::size(buffer), L"%ls%u", prefix, number);
  else if (random() % 2)
    std::swprintf(buffer, std::size(buffer), L"%ls%05u%ls", prefix, number, kExtensions[random() % 8]);
  else
    std::swprintf(buffer, std::size(buffer), L"%ls%u (%u)%ls", prefix, number, static_cast<unsigned>(random() % 9),
                  kExtensions[random() % 8]);
  return buffer;
}

// "YYYY:MM:DD HH:MM:SS" and its zero byte, as the EXIF reader stores it.
void MakeDate(std::mt19937_64& random, char (&date)[20]) {
  std::snprintf(date, sizeof date, "%04u:%02u:%02u %02u:%02u:%02u", 2000 + static_cast<unsigned>(random() % 25),
                1 + static_cast<unsigned>(random() % 12), 1 + static_cast<unsigned>(random() % 28),
                static_cast<unsigned>(random() % 24), static_cast<unsigned>(random() % 60),
                static_cast<unsigned>(random() % 60));
}

ItemSet MakeItems(uint64_t count) {
  ItemSet set;
  std::mt19937_64 random(20240611);
  const CameraValues camera;
  // 2000-01-01 to 2025-01-01 in 100 ns ticks.
  const uint64_t kFirstTime = 125911584000000000ULL, kTimeSpan = 7889184000000000ULL;
  set.owned.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const bool folder = i % 100 == 0;
    hdx::CatalogItemPtr item = folder ? std::make_shared<hdx::CatalogFolder>() : std::make_shared<CatalogItem>();
    item->SetName(MakeName(random, folder));
    // Sizes spread over every order of magnitude up to 4 GiB.
    item->m_size = random() >> (32 + random() % 32);
    item->m_updateTime = kFirstTime + random() % kTimeSpan;
    set.names += platform::EncodeOsName(item->GetName()) + '\n';
    set.sizes += std::to_string(item->GetSize()) + '\n';
    set.times += std::to_string(item->GetUpdateTime()) + '\n';
    if (!folder) {
      auto exif = std::make_shared<hdx::CatalogExtensionExif>();
      camera.FillRecord(exif->m_dict);
      char date[20];
      MakeDate(random, date);
      FqxValue value;
      value.SetBytes(date, sizeof date);
      exif->m_dict.Set("DateTime", value);
      item->AddExtension(exif);
      set.dates.append(date, sizeof date - 1);
      set.dates += '\n';
    }
    set.owned.push_back(std::move(item));
  }
  for (const hdx::CatalogItemPtr& item : set.owned) set.list.push_back(item.get());
  return set;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out.flush());
}

// Best of `runs`: each sorts a fresh copy of the list. `ordered`
// tells whether the result is in the order of the column's comparator.
template <class Comparator>
double TimeSort(const std::vector<CatalogItem*>& list, ColumnKind kind, Comparator comparator, int runs,
                bool* ordered) {
  double best = -1;
  for (int run = 0; run < runs; ++run) {
    std::vector<CatalogItem*> items = list;
    const double start = bench::Now();
    const bool sorted = SortItemsByColumn(items.data(), items.data() + items.size(), kind, true);
    const double seconds = bench::Now() - start;
    if (best < 0 || seconds < best) best = seconds;
    *ordered = sorted && std::is_sorted(items.begin(), items.end(), comparator);
  }
  return best;
}

double TimeTool(const std::string& tool, const std::string& listing, bool numeric, int runs) {
  std::vector<std::string> argv = {tool};
  if (numeric) argv.push_back("-n");
  argv.push_back(listing);
  double best = -1;
  for (int run = 0; run < runs; ++run) {
    const double seconds = bench::RunTimed(argv);
    if (seconds < 0) return -1;
    if (best < 0 || seconds < best) best = seconds;
  }
  return best;
}

template <class Comparator>
bool Measure(const char* column, const ItemSet& set, ColumnKind kind, Comparator comparator, const std::string& listing,
             bool numeric, int runs, const std::string& tool) {
  bool ordered = false;
  const double ours = TimeSort(set.list, kind, comparator, runs, &ordered);
  std::printf("figure sort-%s-s %.3f s\n", column, ours);
  if (!ordered) {
    std::fprintf(stderr, "sort: the list sorted by %s is out of order\n", column);
    return false;
  }
  if (tool.empty()) return true;
  const double theirs = TimeTool(tool, listing, numeric, runs);
  if (theirs <= 0) {
    std::fprintf(stderr, "sort: the sort tool failed on %s\n", listing.c_str());
    return false;
  }
  std::printf("figure sort-%s-tool-s %.3f s\n", column, theirs);
  std::printf("figure sort-%s-vs-sort %.3f x\n", column, ours / theirs);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t items = 1000000;
  int runs = 3;
  bench::OptionParser options("sort [--items N] [--runs N]");
  options.Add("--items", &items);
  options.Add("--runs", &runs);
  if (!options.Parse(argc, argv)) return 2;
  if (items == 0 || runs < 1) {
    options.Usage();
    return 2;
  }
  // The tool orders bytes, with no locale rules to apply.
  setenv("LC_ALL", "C", 1);

  const bench::ScratchDir scratch("hdx-bench-sort");
  if (scratch.Path().empty()) return 1;
  const ItemSet set = MakeItems(items);
  const std::string names = scratch.Path() + "/names", sizes = scratch.Path() + "/sizes",
                    times = scratch.Path() + "/times", dates = scratch.Path() + "/dates";
  if (!WriteText(names, set.names) || !WriteText(sizes, set.sizes) || !WriteText(times, set.times) ||
      !WriteText(dates, set.dates)) {
    std::fprintf(stderr, "sort: cannot write the listings in %s\n", scratch.Path().c_str());
    return 1;
  }
  bench::PrintMachine();
  const std::string tool = bench::FindOnPath("sort");
  if (tool.empty()) std::fprintf(stderr, "sort: no sort on PATH, comparisons skipped\n");

  std::printf("figure sort-items %llu items\n", static_cast<unsigned long long>(items));
  SortByExif byDate{true, nullptr, COL_EXIF_DATETIME, EXIF_SORT_TEXT};
  GetExifSortKey(COL_EXIF_DATETIME, &byDate.key, &byDate.type);
  bool ok = Measure("name", set, COL_NAME, SortByName(true), names, false, runs, tool);
  ok = Measure("size", set, COL_SIZE, SortBySize(true), sizes, true, runs, tool) && ok;
  ok = Measure("updatetime", set, COL_UPDATETIME, SortByUpdateTime(true), times, true, runs, tool) && ok;
  ok = Measure("exif-datetime", set, COL_EXIF_DATETIME, byDate, dates, false, runs, tool) && ok;
  return ok ? 0 : 1;
}
