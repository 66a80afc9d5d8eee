// The re-scan of an unchanged tree against its first scan and against
// `find`, on a generated tree in the page cache.
//
//   rescan [--files N] [--folders N] [--big N] [--dir FOLDER]
//
// N files (default 200,000) in --folders folders (default 20,000) plus one
// folder of --big files (default 20,000); a tenth of the files are small
// JPEGs with an EXIF block, a twentieth tagged MP3s, the rest small data
// files. The first scan reads EXIF, tags and thumbnails; then a hundredth
// of the items get comments and the tree is scanned again as a re-scan.
// Prints the times, `rescan-vs-find`, `rescan-vs-firstscan` and the file
// bytes the re-scan read; exits 1 unless every comment and every Exif,
// Mp3Tag and Thumbnail record sits on the same item afterwards.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/Task/HeadlessMaking.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Main/HDXSys.h"
#include "Main/TextLog.h"
#include "Thumb/JpegCodec.h"
#include "Thumb/ThumbDB.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "support/bench_tools.h"
#include "support/media_files.h"

namespace {

struct BenchOptions {
  uint64_t files = 200000;
  uint64_t folders = 20000;
  uint64_t big = 20000;
  std::string dir;
};

std::atomic<uint64_t> g_bytesOpened{0};

void CountOpen(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) g_bytesOpened += static_cast<uint64_t>(st.st_size);
}

bool MakeTree(const std::string& root, const BenchOptions& options) {
  const std::string jpeg = bench::SmallExifJpeg();
  const std::string mp3 = bench::TaggedMp3(L"track");
  const std::string data(100, 'd');
  std::vector<std::string> folders;
  const uint64_t tops = std::max<uint64_t>(1, options.folders / 100);
  for (uint64_t i = 0; i < options.folders; ++i) {
    const std::string folder =
        i < tops ? root + "/t" + std::to_string(i) : folders[i % tops] + "/d" + std::to_string(i);
    if (mkdir(folder.c_str(), 0755) != 0) return false;
    folders.push_back(folder);
  }
  const std::string bigFolder = root + "/big";
  if (mkdir(bigFolder.c_str(), 0755) != 0) return false;
  for (uint64_t f = 0; f < options.files + options.big; ++f) {
    const std::string& folder = f < options.files ? folders[f % folders.size()] : bigFolder;
    const bool picture = f % 10 == 3;
    const bool song = f % 20 == 7;
    const std::string name = folder + "/f" + std::to_string(f) + (picture ? ".jpg" : song ? ".mp3" : ".dat");
    if (!bench::WriteWholeFile(name, picture ? jpeg : song ? mp3 : data)) return false;
  }
  return true;
}

MakeCatalogPreset ScanPreset() {
  MakeCatalogPreset preset = hdx::MakeCatalog::MetadataOnlyPreset();
  preset.OptionExif = preset.OptionMp3Tag = 1;
  preset.ThumbImage = 1;
  preset.ThumbImageExts = L"jpg";
  preset.ThumbRebuild = 0;
  return preset;
}

// One run; the seconds it took, -1 when it did not complete.
double Scan(const std::string& root, const MakeCatalogPreset& preset, const hdx::CatalogPtr& catalog,
            const hdx::CatalogFolderPtr& oldRoot, CThumbDB& store) {
  const double start = bench::Now();
  const hdx::MakingOutcome outcome = hdx::RunMakingHeadless(
      [&](CMakeCatalogThread2& engine) {
        hdx::MakeCatalog::AddMakeCatalogTasks(engine, preset, oldRoot ? 1 : 0);
        MakeCatalogContext& context = engine.Context();
        context.catalog = catalog;
        context.rootPath = platform::DecodeOsName(root + "/");
        context.preset = &preset;
        context.update = oldRoot ? 1 : 0;
        context.oldRoot = oldRoot;
        context.thumbStore = &store;
        context.programFolder = platform::DecodeOsName(HDX_PROGRAM_DIR);
      },
      nullptr);
  return outcome == hdx::MakingOutcome::kCompleted ? bench::Now() - start : -1;
}

// Walks the old tree beside the new one; false at the first item whose
// comment or records did not come along.
bool CarriedOver(const hdx::CatalogFolder& oldFolder, const hdx::CatalogFolder& newFolder, uint64_t* checked) {
  std::unordered_map<std::wstring, const hdx::CatalogItem*> byName;
  for (const hdx::CatalogItemPtr& candidate : newFolder.Children()) byName.emplace(candidate->m_name, candidate.get());
  for (const hdx::CatalogItemPtr& old : oldFolder.Children()) {
    const auto found = byName.find(old->m_name);
    const hdx::CatalogItem* now = found == byName.end() ? nullptr : found->second;
    if (!now || now->GetComment() != old->GetComment()) return false;
    for (const wchar_t* record : {L"Exif", L"Mp3Tag", L"Thumbnail"})
      if (old->FindExtension(record) != now->FindExtension(record)) return false;
    ++*checked;
    if (old->IsFolderKind() &&
        !CarriedOver(static_cast<const hdx::CatalogFolder&>(*old), static_cast<const hdx::CatalogFolder&>(*now),
                     checked))
      return false;
  }
  return true;
}

void CountRecords(const hdx::CatalogFolder& folder, uint64_t* records) {
  for (const hdx::CatalogItemPtr& child : folder.Children()) {
    int i = 0;
    for (const wchar_t* record : {L"Exif", L"Mp3Tag", L"Thumbnail"}) records[i++] += child->FindExtension(record) ? 1 : 0;
    if (child->IsFolderKind()) CountRecords(static_cast<const hdx::CatalogFolder&>(*child), records);
  }
}

void CommentEveryHundredth(hdx::CatalogFolder& folder, uint64_t* counter) {
  for (const hdx::CatalogItemPtr& child : folder.Children()) {
    if (++*counter % 100 == 0) {
      child->SetComment(L"comment " + std::to_wstring(*counter));
      child->m_properties |= hdx::ITEM_PROP_COMMENT;
    }
    if (child->IsFolderKind()) CommentEveryHundredth(static_cast<hdx::CatalogFolder&>(*child), counter);
  }
}

}  // namespace

int main(int argc, char** argv) {
  BenchOptions options;
  options.dir = bench::ScratchFolder();
  bench::OptionParser parser("rescan [--files N] [--folders N] [--big N] [--dir FOLDER]");
  parser.Add("--files", &options.files);
  parser.Add("--folders", &options.folders);
  parser.Add("--big", &options.big);
  parser.Add("--dir", &options.dir);
  if (!parser.Parse(argc, argv)) return 2;
  bench::PrintMachine();
  // The thumbnail store and extracted members live in the program's
  // temporary folder.
  if (!GetSys().SetupTempFolder()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  options.folders = std::max<uint64_t>(1, options.folders);
  const bench::ScratchDir scratch("hdx-bench-rescan", options.dir);
  if (scratch.Path().empty()) return 1;
  const std::string root = scratch.Path() + "/tree";
  hdx::GetTextLog().SetPath(platform::DecodeOsName(scratch.Path() + "/HDX.log"));
  if (mkdir(root.c_str(), 0755) != 0 || !MakeTree(root, options)) {
    std::fprintf(stderr, "could not make the tree\n");
    return 1;
  }
  const MakeCatalogPreset preset = ScanPreset();
  CThumbDB store;
  auto catalog = std::make_shared<hdx::Catalog>();
  const double first = Scan(root, preset, catalog, nullptr, store);
  if (first < 0) {
    std::fprintf(stderr, "the first scan failed\n");
    return 1;
  }
  // Every picture and song must have its records, or the re-scan would
  // have nothing to carry.
  uint64_t records[3] = {0, 0, 0};
  CountRecords(*catalog->GetRootFolder(), records);
  const uint64_t total = options.files + options.big;
  std::printf("note: %llu Exif, %llu Mp3Tag, %llu Thumbnail records\n", static_cast<unsigned long long>(records[0]),
              static_cast<unsigned long long>(records[1]), static_cast<unsigned long long>(records[2]));
  if (records[0] != total / 10 || records[2] != total / 10 || records[1] != (total + 12) / 20) {
    std::fprintf(stderr, "the first scan missed records\n");
    return 1;
  }
  uint64_t counter = 0;
  CommentEveryHundredth(*catalog->GetRootFolder(), &counter);
  const hdx::CatalogFolderPtr oldRoot = catalog->GetRootFolder();
  catalog->ResetRootFolder();

  const double find = bench::RunTimed({"find", root, "-printf", "%s %T@ %p\\n"});
  platform::PosixFile::SetOpenRegularObserver(&CountOpen);
  const double again = Scan(root, preset, catalog, oldRoot, store);
  platform::PosixFile::SetOpenRegularObserver(nullptr);
  if (again < 0) {
    std::fprintf(stderr, "the re-scan failed\n");
    return 1;
  }
  std::printf("figure firstscan-seconds %.3f s\n", first);
  std::printf("figure rescan-seconds %.3f s\n", again);
  if (find > 0) std::printf("figure rescan-vs-find %.3f x\n", again / find);
  std::printf("figure rescan-vs-firstscan %.3f x\n", again / first);
  std::printf("figure rescan-file-bytes-read %llu bytes\n", static_cast<unsigned long long>(g_bytesOpened.load()));
  uint64_t checked = 0;
  if (!CarriedOver(*oldRoot, *catalog->GetRootFolder(), &checked)) {
    std::fprintf(stderr, "a comment or record was not carried over\n");
    return 1;
  }
  std::printf("note: %llu items carried over\n", static_cast<unsigned long long>(checked));
  return 0;
}
