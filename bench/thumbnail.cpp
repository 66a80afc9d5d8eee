// Thumbnails of large JPEG photos made the way the thumbnail store makes
// them (decode for a 150 x 150 box, fit, resample, JPEG at quality 95), beside
// vipsthumbnail and ImageMagick's convert -thumbnail over the same files in
// the same run, all files in the page cache.
//
//   thumbnail [--files N] [--width W] [--height H] [--dir FOLDER]
//
// The photos (24 megapixels by default) are generated first: smooth shapes,
// texture and grain, so they compress like camera pictures. Prints
// `figure thumbnail-files-per-s`, `figure thumbnail-ms-per-file` and, for each
// tool found on PATH, its ms per file and `figure thumbnail-vs-<tool> <ratio> x`
// (our time over the tool's).
#include "support/bench_tools.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Thumb/Image.h"
#include "Thumb/JpegCodec.h"
#include "libfqx/susie/fqx_image_functions.h"
#include "platform/codepage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The same box is used for the decode hint, the fit, and the size given to both reference tools.
constexpr int kBox = 150;
// The same quality goes to our encoder and to both tools, so their outputs are comparable.
constexpr int kQuality = 95;

struct Options {
  int files = 200;
  int width = 6000;
  int height = 4000;
  std::string dir;
};

// `dir` gets its default before parsing, so --dir replaces it.
bool ParseOptions(int argc, char** argv, Options* options) {
  options->dir = bench::ScratchFolder();
  bench::OptionParser parser("thumbnail [--files N] [--width W] [--height H] [--dir FOLDER]");
  parser.Add("--files", &options->files);
  parser.Add("--width", &options->width);
  parser.Add("--height", &options->height);
  parser.Add("--dir", &options->dir);
  if (!parser.Parse(argc, argv)) return false;
  // Usage() prints and answers false, so out-of-range values fail just as parse errors do, and
  // main returns 2.
  return (options->files > 0 && options->width >= 16 && options->height >= 16) || parser.Usage();
}

// This is a xorshift step with shifts 13, 17 and 5. A zero state would stay zero.
uint32_t Next(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A grid of random values, read back bilinearly: `cells` across.
class ValueNoise {
 public:
  // The grid is two cells wider and taller than `cells`, so At can read ix + 1 and iy + 1 at the
  // far edge. With 6 cells over 6000 pixels, x 5999 gives fx 5.999 and reads columns 5 and 6. Each
  // grid draws from the shared `seed`, so successive grids differ.
  ValueNoise(uint32_t& seed, int cellsX, int cellsY, int width, int height)
      : m_cellsX(cellsX), m_sx(double(cellsX) / width), m_sy(double(cellsY) / height),
        m_values(static_cast<size_t>(cellsX + 2) * (cellsY + 2)) {
    // Values lie in 0 to 0.999.
    for (float& v : m_values) v = static_cast<float>(Next(seed) % 1000) / 1000.0f;
  }
  // First interpolates along x in rows iy and iy + 1, then blends those two results by ty.
  float At(int x, int y) const {
    const double fx = x * m_sx, fy = y * m_sy;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = static_cast<float>(fx - ix), ty = static_cast<float>(fy - iy);
    const size_t stride = m_cellsX + 2;
    const float* a = &m_values[iy * stride + ix];
    const float top = a[0] + (a[1] - a[0]) * tx;
    const float bottom = a[stride] + (a[stride + 1] - a[stride]) * tx;
    return top + (bottom - top) * ty;
  }

 private:
  int m_cellsX;
  double m_sx, m_sy;
  std::vector<float> m_values;
};

std::vector<uint8_t> MakePhoto(uint32_t seed, int width, int height) {
  uint32_t state = seed * 2654435761u + 1;
  // The elements are built in order from the advancing state, so each colour channel gets its own
  // coarse 6 by 4 shape grid.
  ValueNoise shapes[3] = {{state, 6, 4, width, height}, {state, 6, 4, width, height}, {state, 6, 4, width, height}};
  // Texture has one cell per 40 pixels and detail one per 8, giving two finer scales of variation.
  ValueNoise texture(state, width / 40, height / 40, width, height);
  ValueNoise detail(state, width / 8, height / 8, width, height);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &rgb[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      const float t = texture.At(x, y) * 50 + detail.At(x, y) * 40;
      for (int c = 0; c < 3; ++c) {
        // Grain is drawn per channel and per pixel and runs from -8 to 8.
        const int grain = static_cast<int>(Next(state) % 17) - 8;
        const float v = shapes[c].At(x, y) * 160 + t + grain;
        // Shapes reach about 160, texture about 50, detail about 40 and grain 8, so a sum near 258
        // must be clamped to 255.
        row[x * 3 + c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
  return rgb;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream's state after the write decides the result; the close in its destructor is not
  // checked.
  return static_cast<bool>(out);
}

// Generates the photos on every core; returns their total size in bytes.
uint64_t MakePhotos(const std::vector<std::string>& paths, const Options& options) {
  // Each worker takes the next unclaimed index from `next`, so every photo is made once, by
  // whichever thread asks first.
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> bytes{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> workers;
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < count; ++t)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < paths.size();) {
        const std::vector<uint8_t> rgb = MakePhoto(static_cast<uint32_t>(i), options.width, options.height);
        std::vector<uint8_t> jpeg;
        // Source photos are encoded at quality 90, not at kQuality.
        if (!hdx::EncodeJpeg(rgb.data(), options.width, options.height, 3, 90, &jpeg) || !WriteFile(paths[i], jpeg))
          failed = true;
        bytes += jpeg.size();
      }
    });
  for (std::thread& w : workers) w.join();
  // Any failed photo turns the whole result into 0, which main treats as an error.
  return failed ? 0 : bytes.load();
}

// The thumbnail store's steps for one picture.
bool MakeThumbnail(const std::string& in, const std::string& out) {
  hdx::Image image;
  // The decode box is set before Load so the loader can decode for the 150 by 150 box.
  image.SetDecodeBox(kBox, kBox);
  const std::wstring path = platform::DecodeOsName(in);
  if (!image.Load(path, fqx::GetImageTypeFromExtension(path))) return false;
  int width = std::max(image.GetSourceWidth(), 0);
  int height = std::max(image.GetSourceHeight(), 0);
  // The target size starts from the full source size, with negatives raised to 0. FitSize takes
  // height before width.
  fqx::FitSize(height, width, kBox, kBox);
  // A resample is done only when the decoded size differs from the fitted size.
  if ((width != image.GetWidth() || height != image.GetHeight()) && !image.Resample(width, height)) return false;
  image.SetJpegQuality(kQuality);
  // Deeper images are reduced to 24 bits. Shallower ones are raised to 24 bits unless they are
  // grayscale, which keep their depth.
  if (image.GetBpp() > 24) image.DecreaseBpp(24);
  if (image.GetBpp() < 24 && !image.IsGrayScale()) image.IncreaseBpp(24);
  return image.SaveJpeg(platform::DecodeOsName(out));
}

size_t CountFiles(const std::string& dir) {
  size_t n = 0;
  // Only non-empty regular files count, so an empty output is not taken as a thumbnail.
  for (const auto& entry : fs::directory_iterator(dir)) n += entry.is_regular_file() && entry.file_size() > 0;
  return n;
}

void Figure(const char* name, double value, const char* unit) { std::printf("figure %s %.3f %s\n", name, value, unit); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  bench::PrintMachine();
  // The folder and everything in it are removed when main returns, unless HDX_BENCH_KEEP=1.
  const bench::ScratchDir scratch("hdx-bench-thumbnail", options.dir);
  if (scratch.Path().empty()) return 1;
  const std::string& top = scratch.Path();
  for (const char* sub : {"in", "ours", "vips", "convert"}) fs::create_directories(top + "/" + sub);
  std::vector<std::string> photos;
  for (int i = 0; i < options.files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%04d.jpg", i);
    photos.push_back(top + "/in/" + name);
  }

  int status = 0;
  const uint64_t bytes = MakePhotos(photos, options);
  if (!bytes) {
    std::fprintf(stderr, "thumbnail: could not write the photos in %s\n", top.c_str());
    status = 1;
  } else {
    std::printf("thumbnail: %d photos of %dx%d, %.1f MB each on average\n", options.files, options.width,
                options.height, bytes / 1e6 / options.files);
    // Every file is read through in 1 MiB chunks, so the timed runs measure decoding and not disk
    // reads.
    for (const std::string& p : photos) {  // into the page cache
      std::ifstream in(p, std::ios::binary);
      std::vector<char> sink(1 << 20);
      while (in.read(sink.data(), static_cast<std::streamsize>(sink.size()))) {
      }
    }

    const double start = bench::Now();
    size_t made = 0;
    // Our thumbnails are made one after another on this thread, and each success adds 1 to `made`.
    for (const std::string& p : photos) made += MakeThumbnail(p, top + "/ours/" + fs::path(p).filename().string());
    const double ours = bench::Now() - start;
    if (made != photos.size()) {
      std::fprintf(stderr, "thumbnail: only %zu of %zu thumbnails made\n", made, photos.size());
      status = 1;
    }
    Figure("thumbnail-files-per-s", photos.size() / ours, "files/s");
    Figure("thumbnail-ms-per-file", ours * 1000 / photos.size(), "ms");

    const std::string size = std::to_string(kBox) + "x" + std::to_string(kBox);
    if (bench::OnPath("vipsthumbnail")) {
      // Here [Q=...] sets the output quality and %s stands for the input's name without its
      // extension. All photos go to one process, timed as a whole.
      std::vector<std::string> command = {"vipsthumbnail", "--size", size, "-o",
                                          top + "/vips/%s.jpg[Q=" + std::to_string(kQuality) + "]"};
      command.insert(command.end(), photos.begin(), photos.end());
      const double vips = bench::RunTimed(command);
      // Success needs exit status 0 and one non-empty output per photo.
      if (vips > 0 && CountFiles(top + "/vips") == photos.size()) {
        Figure("vipsthumbnail-ms-per-file", vips * 1000 / photos.size(), "ms");
        // The ratio is our time over the tool's: 2 s against 0.5 s prints 4 x, meaning ours takes
        // four times as long.
        Figure("thumbnail-vs-vipsthumbnail", ours / vips, "x");
      } else {
        std::fprintf(stderr, "thumbnail: vipsthumbnail failed\n");
      }
    } else {
      bench::ToolMissing("thumbnail-vs-vipsthumbnail", "vipsthumbnail");
    }
    if (bench::OnPath("convert")) {
      // Convert runs once per photo, so its start-up time is counted for every file. The first
      // failure sets -1 and stops the loop.
      double convert = 0;
      for (const std::string& p : photos) {
        const double t = bench::RunTimed({"convert", p, "-thumbnail", size, "-quality", std::to_string(kQuality),
                              top + "/convert/" + fs::path(p).filename().string()});
        if (t < 0) {
          convert = -1;
          break;
        }
        convert += t;
      }
      if (convert > 0) {
        Figure("convert-ms-per-file", convert * 1000 / photos.size(), "ms");
        Figure("thumbnail-vs-convert", ours / convert, "x");
      } else {
        std::fprintf(stderr, "thumbnail: convert failed\n");
      }
    } else {
      bench::ToolMissing("thumbnail-vs-convert", "convert");
    }
  }
  // A nonzero status comes only from our own photos or thumbnails failing. A tool's failure is
  // only printed.
  return status;
}
