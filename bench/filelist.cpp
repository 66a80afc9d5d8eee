// The file list's two costs: showing a large folder sorted by name, and
// rendering stored thumbnails into cells.
//
//   filelist [--items N] [--thumbs N] [--runs N]
//
// A folder of N items (default 100,000) with random names is shown as the
// list shows a folder the catalog tree announces (FileListModel::SetCatalog:
// collect the children, sort by name), beside `LC_ALL=C sort` of the same
// names, one a line, read from the page cache. Then N thumbnails (default
// 1,000; JPEGs of 160 x 120 in a thumbnail store) are rendered into 150 x 150
// cells by the renderer (copy out of the store, decode, fit, frame), beside
// `vipsthumbnail --size 140` of the same JPEGs. Each time is the best of
// --runs (default 3).
//
// Prints `figure filelist-show-s`, `figure filelist-show-vs-sort <ratio> x`,
// `figure filelist-thumbs-s` and `figure filelist-thumbs-vs-vipsthumbnail
// <ratio> x` (below 1: we are faster).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Thumb/Image.h"
#include "Thumb/ThumbDB.h"
#include "View/CreateThumbThread.h"
#include "View/FileListModel.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"

namespace {

std::wstring RandomName(std::mt19937_64& random, uint64_t i) {
  static const wchar_t* const kExtensions[] = {L".jpg", L".txt", L".mp3", L".doc", L""};
  wchar_t buffer[64];
  std::swprintf(buffer, std::size(buffer), L"%c%llx-%llu%ls", static_cast<wchar_t>(L'a' + random() % 26),
                static_cast<unsigned long long>(random() % 0xFFFFFF), static_cast<unsigned long long>(i),
                kExtensions[random() % 5]);
  return buffer;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

double BestOf(int runs, const std::function<double()>& once) {
  double best = -1;
  for (int r = 0; r < runs; ++r) {
    const double t = once();
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void Ratio(const char* name, double ours, double theirs, const char* tool) {
  std::printf("figure %s-s %.4f s\n", name, ours);
  if (theirs > 0) {
    std::printf("figure %s-%s-s %.4f s\n", name, tool, theirs);
    std::printf("figure %s-vs-%s %.3f x\n", name, tool, ours / theirs);
  } else {
    std::printf("# %s not run: %s missing or failed\n", name, tool);
  }
}

// Collects the cells; the store copies go as the list's host deletes them.
class CountingHost : public hdx::ThumbRenderHost {
 public:
  explicit CountingHost(CThumbDB& store) : m_store(store) {}
  bool GetThumbFile(uint32_t offset, std::wstring* path) override { return m_store.GetThumbFile(offset, path); }
  void ThumbReady(int, long, int, hdx::RgbBuffer) override {
    std::lock_guard<std::mutex> hold(m_lock);
    ++cells;
  }
  size_t cells = 0;

 private:
  CThumbDB& m_store;
  std::mutex m_lock;
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t items = 100000, thumbs = 1000;
  int runs = 3;
  bench::OptionParser options("filelist [--items N] [--thumbs N] [--runs N]");
  options.Add("--items", &items);
  options.Add("--thumbs", &thumbs);
  options.Add("--runs", &runs);
  if (!options.Parse(argc, argv)) return 2;
  bench::PrintMachine();
  bench::ScratchDir scratch("filelist");
  if (scratch.Path().empty()) return 1;

  // A folder of many items.
  HDXDoc doc;
  auto catalog = std::make_shared<hdx::Catalog>();
  catalog->ResetRootFolder();
  hdx::CatalogFolder* root = catalog->GetRootFolder().get();
  root->m_catalog = catalog.get();
  std::mt19937_64 random(20261212);
  std::string names;
  for (uint64_t i = 0; i < items; ++i) {
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName(RandomName(random, i));
    names += platform::EncodeOsName(item->GetName()) + '\n';
    root->AddChild(item, catalog->NewItemId());
  }
  doc.AddCatalog(catalog);
  const std::string listing = scratch.Path() + "/names.txt";
  if (!WriteFile(listing, names)) return 1;
  hdx::FileListModel model;
  model.SetDocument(&doc);
  const double show = BestOf(runs, [&] {
    const double start = bench::Now();
    if (!model.SetCatalog(catalog->m_id, 0) || model.RowCount() != static_cast<long>(items)) return -1.0;
    return bench::Now() - start;
  });
  const double sortTool = BestOf(runs, [&] { return bench::RunTimed({"env", "LC_ALL=C", "sort", listing}); });
  Ratio("filelist-show", show, sortTool, "sort");

  // Stored thumbnails.
  CThumbDB store;
  if (!store.OpenThumbDB()) return 1;
  std::vector<std::string> jpegs;
  auto folder = std::make_shared<hdx::CatalogFolder>();
  std::vector<hdx::CatalogItemPtr> owned;
  std::vector<hdx::CatalogItem*> list;
  for (uint64_t i = 0; i < thumbs; ++i) {
    std::vector<uint8_t> px(160 * 120 * 3);
    for (size_t p = 0; p < px.size(); ++p) px[p] = static_cast<uint8_t>((p * (i + 3)) >> 3);
    hdx::Image image;
    image.CreateFromPixels(160, 120, 3, px.data(), 160 * 3);
    const std::string path = scratch.Path() + "/t" + std::to_string(i) + ".jpg";
    if (!image.SaveJpeg(platform::DecodeOsName(path))) return 1;
    jpegs.push_back(path);
    auto ext = std::make_shared<hdx::CatalogExtensionThumb>();
    if (!store.AddThumbDB(platform::DecodeOsName(path), ext->m_offsets)) return 1;
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName(L"t" + std::to_wstring(i) + L".jpg");
    item->AddExtension(ext);
    list.push_back(item.get());
    owned.push_back(std::move(item));
  }
  const hdx::ThumbCellColors colors{0x404040, 0xC0C0C0, 0x202020};
  const double render = BestOf(runs, [&] {
    for (hdx::CatalogItem* item : list) item->m_state &= ~hdx::ITEM_STATE_THUMB_RENDERED;
    CountingHost host(store);
    const double start = bench::Now();
    hdx::CreateThumbThread renderer(host, list, 1, 150, 150, colors, {});
    if (!renderer.Start()) return -1.0;
    renderer.Wait();
    const double seconds = bench::Now() - start;
    return host.cells == list.size() ? seconds : -1.0;
  });
  double vips = -1;
  if (bench::OnPath("vipsthumbnail")) {
    const std::string out = scratch.Path() + "/vips";
    std::vector<std::string> argv{"mkdir", "-p", out};
    bench::RunTimed(argv);
    vips = BestOf(runs, [&] {
      std::vector<std::string> command{"vipsthumbnail", "--size", "140", "-o", out + "/%s.jpg"};
      command.insert(command.end(), jpegs.begin(), jpegs.end());
      return bench::RunTimed(command, "/dev/null", true);
    });
  } else {
    bench::ToolMissing("filelist-thumbs-vs-vipsthumbnail", "vipsthumbnail");
  }
  Ratio("filelist-thumbs", render, vips, "vipsthumbnail");
  store.Close();
  return show < 0 || render < 0 ? 1 : 0;
}
