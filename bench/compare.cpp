// The file comparison of a folder against a large document, beside rhash
// digesting the same folder in the same run, with the files in the page
// cache for both.
//
//   compare [--files N] [--mib N] [--items N] [--dir FOLDER]
//
// The folder holds --files files of --mib MiB in all, each of its own size;
// the document --items items with sizes and MD5 digests in ten catalogs,
// where every file has an item of its size and every other file one of its
// content. Times the comparison from start to end, the item index included.
// Prints `figure compare-files-per-s`, `figure compare-items-per-s` (items
// of the document indexed and searched per second of the run) and, when
// rhash is on PATH, `figure compare-vs-rhash <ratio> x` against
// `rhash --md5 -r FOLDER`.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Compare/CompareFileWork.h"
#include "libfqx/digest/fqx_digest.h"
#include "platform/codepage.h"
#include "support/HeadlessCompare.h"
#include "support/bench_tools.h"

namespace {

struct Options {
  uint64_t files = 20000;
  uint64_t mib = 2048;
  uint64_t items = 1000000;
  std::string dir;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  options->dir = bench::ScratchFolder();
  bench::OptionParser parser("compare [--files N] [--mib N] [--items N] [--dir FOLDER]");
  parser.Add("--files", &options->files);
  parser.Add("--mib", &options->mib);
  parser.Add("--items", &options->items);
  parser.Add("--dir", &options->dir);
  if (!parser.Parse(argc, argv)) return false;
  return (options->files > 0 && options->items >= options->files) || parser.Usage();
}

void FillRandom(std::vector<char>& bytes, uint64_t seed) {
  uint64_t x = seed * 0x9e3779b97f4a7c15u + 1;
  for (size_t i = 0; i < bytes.size(); i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    for (size_t k = 0; k < 8 && i + k < bytes.size(); ++k) bytes[i + k] = static_cast<char>(x >> (8 * k));
  }
}

bool WriteFile(const std::string& path, const std::vector<char>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

bool SetMd5(hdx::CatalogItem& item, const std::string& hex) {
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return item.SetDigestBytes(hdx::DigestKind::Md5, bytes);
}

struct FileFacts {
  uint64_t size;
  std::string md5;
};

// Ten catalogs of folders of 100 items; the file items at random places.
void FillDocument(HDXDoc& doc, const std::vector<FileFacts>& files, uint64_t items) {
  std::mt19937_64 random(42);
  std::vector<uint64_t> slots(items);
  for (uint64_t i = 0; i < items; ++i) slots[i] = i < files.size() ? i : UINT64_MAX;
  std::shuffle(slots.begin(), slots.end(), random);
  const uint64_t largest = files.empty() ? 1 : std::max_element(files.begin(), files.end(), [](auto& a, auto& b) {
                                                 return a.size < b.size;
                                               })->size;
  uint8_t md5[16];
  for (int k = 0; k < 10; ++k) {
    hdx::CatalogPtr catalog = doc.CreateCatalog();
    catalog->m_name = L"Volume " + std::to_wstring(k);
    doc.AddCatalog(catalog);
    hdx::CatalogFolder* folder = nullptr;
    const uint64_t begin = items * k / 10, end = items * (k + 1) / 10;
    for (uint64_t i = begin; i < end; ++i) {
      if ((i - begin) % 100 == 0) {
        auto sub = std::make_shared<hdx::CatalogFolder>();
        sub->SetName(L"folder" + std::to_wstring(i / 100));
        catalog->GetRootFolder()->AddChild(sub, catalog->NewItemId());
        folder = sub.get();
      }
      auto item = std::make_shared<hdx::CatalogItem>();
      item->SetName(L"item" + std::to_wstring(i));
      const uint64_t file = slots[i];
      if (file != UINT64_MAX) {
        item->m_size = files[file].size;
        if (file % 2 == 0) {
          SetMd5(*item, files[file].md5);
        } else {
          for (uint8_t& b : md5) b = static_cast<uint8_t>(random());
          item->SetDigestBytes(hdx::DigestKind::Md5, md5);
        }
      } else {
        item->m_size = random() % (largest + 1);
        for (uint8_t& b : md5) b = static_cast<uint8_t>(random());
        item->SetDigestBytes(hdx::DigestKind::Md5, md5);
      }
      folder->AddChild(item, catalog->NewItemId());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  bench::PrintMachine();
  const bench::ScratchDir scratch("hdx-compare-bench", options.dir);
  if (scratch.Path().empty()) return 1;
  const std::string folder = scratch.Path() + "/files";
  if (mkdir(folder.c_str(), 0700) != 0) return 1;

  // Sizes around the mean, each its own.
  const uint64_t total = options.mib << 20;
  const uint64_t mean = std::max<uint64_t>(total / options.files, options.files);
  std::vector<FileFacts> facts;
  std::vector<char> bytes;
  for (uint64_t i = 0; i < options.files; ++i) {
    bytes.resize(mean - options.files / 2 + i);
    FillRandom(bytes, i);
    const std::string path = folder + "/file" + std::to_string(i) + ".bin";
    if (!WriteFile(path, bytes)) {
      std::perror(path.c_str());
      return 1;
    }
    facts.push_back({bytes.size(), fqx::GetMemoryMd5(bytes.data(), static_cast<int>(bytes.size()))});
  }
  HDXDoc doc;
  FillDocument(doc, facts, options.items);

  // Once through rhash first, so both runs find the files cached.
  const bool rhash = bench::OnPath("rhash");
  if (rhash) bench::RunTimed({"rhash", "--md5", "-r", folder});

  auto work = std::make_shared<hdx::CompareFileWork>();
  work->m_document = &doc;
  work->m_inputPaths = {platform::DecodeOsName(folder)};
  hdxtool::HeadlessCompare compare;
  const double start = bench::Now();
  const bool done = compare.Run(work);
  const double seconds = bench::Now() - start;
  // Every other file is found by its content, the rest not at all.
  const uint64_t found = (options.files + 1) / 2;
  if (!done || work->m_fileCount != options.files || work->m_foundCount != found) {
    std::printf("note: compared %llu files, %llu found; expected %llu and %llu\n",
                static_cast<unsigned long long>(work->m_fileCount),
                static_cast<unsigned long long>(work->m_foundCount),
                static_cast<unsigned long long>(options.files), static_cast<unsigned long long>(found));
  }
  std::printf("figure compare-files-per-s %.0f files/s\n", options.files / seconds);
  std::printf("figure compare-items-per-s %.0f items/s\n", options.items / seconds);
  if (!rhash) {
    bench::ToolMissing("compare-vs-rhash", "rhash");
    return 0;
  }
  const double theirs = bench::RunTimed({"rhash", "--md5", "-r", folder});
  if (theirs <= 0) {
    std::printf("note: rhash failed, comparison skipped\n");
    return 0;
  }
  std::printf("figure compare-vs-rhash %.3f x\n", seconds / theirs);
  return 0;
}
