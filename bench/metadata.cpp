// The EXIF and tag modules against the usual command-line readers, on the
// same generated files in one run.
//
//   metadata [--files N] [--dir FOLDER]
//
// N JPEGs with an EXIF block (default 2,000) read by the EXIF module and by
// `exiv2 -pa`; N tagged MP3s read by the tag module and by
// `exiftool -fast`. Prints `exif-vs-exiv2` and `tags-vs-exiftool`; exits 1
// unless every file's values came out right.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/HeadlessMaking.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Main/HDXSys.h"
#include "Main/TextLog.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"
#include "support/media_files.h"

namespace {

// Scans `root` with `preset`; the seconds, -1 when it failed.
double Scan(const std::string& root, const MakeCatalogPreset& preset, const hdx::CatalogPtr& catalog) {
  // The time covers the whole headless run, task setup included.
  const double start = bench::Now();
  const hdx::MakingOutcome outcome = hdx::RunMakingHeadless(
      [&](CMakeCatalogThread2& engine) {
        // The final 0 matches the first scan in rescan.cpp, where 1 is passed only when an old
        // tree is given.
        hdx::MakeCatalog::AddMakeCatalogTasks(engine, preset, 0);
        MakeCatalogContext& context = engine.Context();
        context.catalog = catalog;
        context.rootPath = platform::DecodeOsName(root + "/");
        context.preset = &preset;
        context.programFolder = platform::DecodeOsName(HDX_PROGRAM_DIR);
      },
      nullptr);
  // Any outcome other than completion gives -1, and main then stops with status 1.
  return outcome == hdx::MakingOutcome::kCompleted ? bench::Now() - start : -1;
}

void Ratio(const char* name, double ours, double tool, const char* toolName) {
  // A ratio is printed only when both times are positive; otherwise the note separates a tool that
  // is not on PATH from one that is there but gave no time.
  if (tool > 0 && ours > 0)
    std::printf("figure %s-vs-%s %.3f x\n", name, toolName, ours / tool);
  else if (!bench::OnPath(toolName))
    bench::ToolMissing(std::string(name) + "-vs-" + toolName, toolName);
  else
    std::printf("note: %s not run, no comparison for %s\n", toolName, name);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t files = 2000;
  std::string dir = bench::ScratchFolder();
  bench::OptionParser parser("metadata [--files N] [--dir FOLDER]");
  parser.Add("--files", &files);
  parser.Add("--dir", &dir);
  if (!parser.Parse(argc, argv)) return 2;
  bench::PrintMachine();
  // The thumbnail store and extracted members live in the program's
  // temporary folder.
  if (!GetSys().SetupTempFolder()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  // The scratch folder is made under --dir, which defaults to the benchmark scratch folder.
  const bench::ScratchDir scratch("hdx-bench-metadata", dir);
  if (scratch.Path().empty()) return 1;
  const std::string pictures = scratch.Path() + "/pictures";
  const std::string songs = scratch.Path() + "/songs";
  hdx::GetTextLog().SetPath(platform::DecodeOsName(scratch.Path() + "/HDX.log"));
  // mkdir fails when the folder already exists, so both folders start empty inside the fresh
  // scratch folder.
  if (mkdir(pictures.c_str(), 0755) != 0 || mkdir(songs.c_str(), 0755) != 0) return 1;
  // Every picture gets the same JPEG bytes, while each song carries its own track text, "曲 "
  // followed by its index.
  const std::string jpeg = bench::SmallExifJpeg();
  std::vector<std::string> jpegPaths;
  for (uint64_t i = 0; i < files; ++i) {
    jpegPaths.push_back(pictures + "/p" + std::to_string(i) + ".jpg");
    if (!bench::WriteWholeFile(jpegPaths.back(), jpeg) ||
        !bench::WriteWholeFile(songs + "/s" + std::to_string(i) + ".mp3", bench::TaggedMp3(L"曲 " + std::to_wstring(i))))
      return 1;
  }

  // Both presets start from the metadata-only preset and switch on a single reader, so each scan
  // times one module alone.
  MakeCatalogPreset exifOnly = hdx::MakeCatalog::MetadataOnlyPreset();
  exifOnly.OptionExif = 1;
  MakeCatalogPreset tagsOnly = hdx::MakeCatalog::MetadataOnlyPreset();
  tagsOnly.OptionMp3Tag = 1;
  auto exifCatalog = std::make_shared<hdx::Catalog>();
  auto tagCatalog = std::make_shared<hdx::Catalog>();
  const double exif = Scan(pictures, exifOnly, exifCatalog);
  const double tags = Scan(songs, tagsOnly, tagCatalog);
  if (exif < 0 || tags < 0) {
    std::fprintf(stderr, "a scan failed\n");
    return 1;
  }

  uint64_t wrong = 0;
  // A picture counts as wrong unless its Exif record holds a CameraMake value whose first five
  // bytes are "Bench".
  for (const hdx::CatalogItemPtr& item : exifCatalog->GetRootFolder()->Children()) {
    auto record = std::dynamic_pointer_cast<hdx::CatalogExtensionExif>(item->FindExtension(L"Exif"));
    const FqxValue* make = record ? record->m_dict.Find("CameraMake") : nullptr;
    if (!make || !make->GetBytes() || std::string(reinterpret_cast<const char*>(make->GetBytes()), 5) != "Bench")
      ++wrong;
  }
  for (const hdx::CatalogItemPtr& item : tagCatalog->GetRootFolder()->Children()) {
    const hdx::CatalogExtensionMp3Tag* tag = hdx::GetMp3TagExtension(item.get());
    // The index comes back out of the name: "s42.mp3" has 7 characters, so substr(1, 2) gives
    // "42".
    const std::wstring number = std::wstring(item->m_name.view().substr(1, item->m_name.size() - 5));
    if (!tag || tag->GetTrack() != L"曲 " + number || tag->Year != 2011) ++wrong;
  }
  // A wrong number of children adds the whole file count, so the exit is 1 even when every item
  // present was right.
  if (exifCatalog->GetRootFolder()->Children().size() != files ||
      tagCatalog->GetRootFolder()->Children().size() != files)
    wrong += files;

  // -1 marks a tool that did not run, which Ratio reports instead of dividing.
  double exiv2 = -1, exiftool = -1;
  if (bench::OnPath("exiv2")) {
    std::vector<std::string> args = {"exiv2", "-pa"};
    args.insert(args.end(), jpegPaths.begin(), jpegPaths.end());
    // exiv2 gets every picture path in one process, while exiftool walks the song folder itself
    // with -r.
    exiv2 = bench::RunTimed(args);
  }
  if (bench::OnPath("exiftool")) exiftool = bench::RunTimed({"exiftool", "-fast", "-r", songs});
  std::printf("figure exif-files-per-s %.0f files/s\n", static_cast<double>(files) / exif);
  std::printf("figure tags-files-per-s %.0f files/s\n", static_cast<double>(files) / tags);
  Ratio("exif", exif, exiv2, "exiv2");
  Ratio("tags", tags, exiftool, "exiftool");
  // Values are checked after the figures are printed, so the timings still show when a file came
  // out wrong.
  if (wrong) {
    std::fprintf(stderr, "%llu files with wrong values\n", static_cast<unsigned long long>(wrong));
    return 1;
  }
  return 0;
}
