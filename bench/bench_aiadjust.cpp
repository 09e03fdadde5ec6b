// The colour adjustment engine: exactness first, then speed beside outside anchors on the
// same input in the same run.
//
// Fixtures are made at run time: the 4096x4096 image holding every RGB value once, 8K noisy
// and flat images, and cube files of 2, 17, 33 and 65 nodes (identity and curved).
//
// Exactness (printed before the timings):
//   lut_bgra against the one-colour reference lut_colour on the all-colours image, sizes
//   {2, 17, 33, 65} x bits {8, 7}, on 1 and 16 threads: differing bytes must be 0;
//   apply_tables against `vips maplut` with our tables as a 256x1 three-band image: byte for byte.
// Speed:
//   LUT at 8K x 33/65 x bits {8, 7} on 1 and 16 threads beside
//     ffmpeg -f rawvideo -pix_fmt bgra ... -vf lut3d=file=...:interp=trilinear (-filter_threads 1, 16)
//   (ffmpeg rounds its own way: a histogram of the differences is printed, not a verdict);
//   tone tables at 8K beside `vips maplut`; load_cube of a 65-node file through both passes,
//   cold and warm, beside ffmpeg lut3d on a 16x16 input; the preview targets (re-LUT of a
//   1280x720 proxy at 7 bits, the slider step) and the 8K save LUT (apply_lut, as a save runs it).
// An anchor that is not installed is skipped with a line saying so.
#include "ai_project/orvex_aiadjust.h"
#include "bench/bench_support.h"

#include <QImage>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace adj = orvex_aiadjust;
namespace fs = std::filesystem;
using orx::Json;

fs::path g_dir;
std::string g_ffmpeg, g_vips;
QImage g_all, g_noisy, g_flat, g_proxy;
std::map<std::string, adj::CubePtr> g_cubes;  // "33c" -> curved table of 33 nodes

constexpr int W8K = 7680, H8K = 4320;

std::string path_of(const std::string& name) { return (g_dir / name).string(); }

// ---- Fixtures -------------------------------------------------------------------------------

QImage all_colours() {
  QImage img(4096, 4096, QImage::Format_RGB32);
  auto* px = reinterpret_cast<std::uint32_t*>(img.bits());
  for (std::uint32_t i = 0; i < (1u << 24); ++i) px[i] = 0xFF000000u | i;
  return img;
}

QImage noisy(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  std::mt19937 rng(5);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::uint32_t n = rng();
      const int r = std::clamp(x * 255 / w + static_cast<int>(n & 31) - 16, 0, 255);
      const int g = std::clamp(y * 255 / h + static_cast<int>((n >> 5) & 31) - 16, 0, 255);
      const int b = std::clamp((x + y) * 255 / (w + h) + static_cast<int>((n >> 10) & 31) - 16, 0, 255);
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  return img;
}

QImage flat(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  const QRgb colours[4] = {qRgb(230, 225, 215), qRgb(120, 110, 100), qRgb(60, 80, 120), qRgb(200, 160, 90)};
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = colours[(x / 960 + y / 1080) % 4];
  }
  return img;
}

std::string cube_text(int size, bool curved, bool trailing_comment = false) {
  std::string out = "TITLE \"bench\"\nLUT_3D_SIZE " + std::to_string(size) + "\n";
  char line[96];
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        const double x = static_cast<double>(r) / (size - 1), y = static_cast<double>(g) / (size - 1),
                     z = static_cast<double>(b) / (size - 1);
        const double ro = curved ? std::pow(x, 0.85) * 0.92 + 0.06 * z : x;
        const double go = curved ? 0.9 * y + 0.1 * y * y * x : y;
        const double bo = curved ? std::min(1.0, std::pow(z, 1.1) * 1.05 + 0.03 * y) : z;
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", ro, go, bo);
        out += line;
      }
  if (trailing_comment) out += "# made by the benchmark\n";
  return out;
}

void write_file(const std::string& path, const char* data, std::size_t n) {
  std::ofstream(path, std::ios::binary).write(data, static_cast<std::streamsize>(n));
}

void write_raw(const QImage& img, const std::string& path) {
  write_file(path, reinterpret_cast<const char*>(img.constBits()), static_cast<std::size_t>(img.sizeInBytes()));
}

void make_fixtures() {
  g_dir = fs::temp_directory_path() / ("orx_bench_adjust_" + std::to_string(::getpid()));
  fs::create_directories(g_dir);
  g_all = all_colours();
  g_noisy = noisy(W8K, H8K);
  g_flat = flat(W8K, H8K);
  g_proxy = noisy(1280, 720);
  for (int size : {2, 17, 33, 65})
    for (bool curved : {false, true}) {
      const std::string name = std::to_string(size) + (curved ? "c" : "i");
      const std::string text = cube_text(size, curved);
      write_file(path_of(name + ".cube"), text.data(), text.size());
      g_cubes[name] = adj::load_cube(path_of(name + ".cube"));
    }
  const std::string commented = cube_text(65, true, true);
  write_file(path_of("65c_comment.cube"), commented.data(), commented.size());
  write_raw(g_noisy, path_of("noisy.bgra"));
  write_raw(g_noisy.copy(0, 0, 16, 16), path_of("tiny.bgra"));
}

std::string run_out(const std::string& cmd) {
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  return ::pclose(p) == 0 ? out : "";
}

bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// ---- Exactness --------------------------------------------------------------------------------

void check_lut_exactness() {
  const adj::Bytes data = adj::_bytes_of(g_all);
  const auto* in = reinterpret_cast<const std::uint32_t*>(data.data());
  const std::size_t n = static_cast<std::size_t>(data.size() / 4);
  std::printf("exactness: lut_bgra against lut_colour on the all-colours image (differing bytes)\n");
  bool all_zero = true;
  for (int size : {2, 17, 33, 65})
    for (int bits : {8, 7}) {
      const adj::CubeTable& t = *g_cubes[std::to_string(size) + "c"];
      const adj::ByteTable round = bits < 8 ? adj::_rounding(bits) : adj::IDENTITY;
      long long differ[2] = {0, 0};
      int k = 0;
      for (int threads : {1, 16}) {
        adj::testing::set_threads(threads);
        const adj::Bytes out = adj::lut_bgra(data, t, bits);
        const auto* o = reinterpret_cast<const std::uint32_t*>(out.data());
        for (std::size_t i = 0; i < n; ++i) {
          std::uint32_t w = 0;
          for (int s = 0; s < 32; s += 8) w |= static_cast<std::uint32_t>(round[(in[i] >> s) & 0xFF]) << s;
          const std::uint32_t ref = adj::lut_colour(t, w), got = o[i];
          for (int s = 0; s < 32; s += 8) differ[k] += ((ref >> s) & 0xFF) != ((got >> s) & 0xFF);
        }
        ++k;
      }
      adj::testing::set_threads(0);
      all_zero = all_zero && differ[0] == 0 && differ[1] == 0;
      std::printf("  size %2d bits %d: 1 thread %lld, 16 threads %lld\n", size, bits, differ[0], differ[1]);
    }
  std::printf("  %s\n", all_zero ? "exact" : "NOT EXACT");
}

// PPM (P6) of the RGB channels, which vips and Qt both read.
void write_ppm(const QImage& img, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << img.width() << " " << img.height() << "\n255\n";
  std::vector<char> row(static_cast<std::size_t>(img.width()) * 3);
  for (int y = 0; y < img.height(); ++y) {
    const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      row[static_cast<std::size_t>(x) * 3] = static_cast<char>(qRed(px[x]));
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(qGreen(px[x]));
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(qBlue(px[x]));
    }
    f.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
}

const Json kTone = {{"brightness", 25}, {"contrast", 30}, {"highlights", -20}, {"shadows", 35}, {"temperature", 40}};

void write_tables_ppm(const adj::Tables& t, const std::string& path) {
  QImage lut(256, 1, QImage::Format_RGB32);
  for (int i = 0; i < 256; ++i) lut.setPixel(i, 0, qRgb(t[0][static_cast<std::size_t>(i)], t[1][static_cast<std::size_t>(i)], t[2][static_cast<std::size_t>(i)]));
  write_ppm(lut, path);
}

void check_tables_exactness() {
  if (g_vips.empty()) {
    std::printf("exactness: vips is not installed (libvips-tools): apply_tables against vips maplut is skipped\n");
    return;
  }
  const adj::Tables t = adj::tables(kTone);
  write_tables_ppm(t, path_of("tables.ppm"));
  write_ppm(g_all, path_of("all.ppm"));
  if (!run(g_vips + " maplut " + path_of("all.ppm") + " " + path_of("all_vips.ppm") + " " + path_of("tables.ppm"))) {
    std::printf("exactness: vips maplut failed\n");
    return;
  }
  const QImage theirs = QImage(QString::fromStdString(path_of("all_vips.ppm"))).convertToFormat(QImage::Format_RGB32);
  const QImage ours = adj::apply_tables(g_all, t);
  long long differ = 0;
  for (int y = 0; y < ours.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
    for (int x = 0; x < ours.width(); ++x) differ += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
  }
  std::printf("exactness: apply_tables against vips maplut on the all-colours image: %lld differing pixels%s\n",
              differ, theirs.size() == ours.size() ? "" : " (size differs)");
}

// ffmpeg's trilinear lut3d beside ours at 8 bits: how far its bytes lie from ours.
void ffmpeg_histogram(const std::string& cube) {
  if (g_ffmpeg.empty()) return;
  const std::string out = path_of("ff_" + cube + ".bgra");
  if (!run(g_ffmpeg + " -v error -f rawvideo -pix_fmt bgra -s " + std::to_string(W8K) + "x" + std::to_string(H8K) + " -i " +
           path_of("noisy.bgra") + " -vf lut3d=file=" + path_of(cube + ".cube") +
           ":interp=trilinear -f rawvideo -pix_fmt bgra -y " + out))
    return;
  std::ifstream f(out, std::ios::binary);
  std::string theirs((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const adj::Bytes ours = adj::lut_bgra(adj::_bytes_of(g_noisy), *g_cubes[cube]);
  if (theirs.size() != static_cast<std::size_t>(ours.size())) return;
  std::array<long long, 4> hist{};  // |difference| 0, 1, 2, more
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    if (i % 4 == 3) continue;
    const int d = std::abs(static_cast<unsigned char>(theirs[i]) - ours[i]);
    ++hist[static_cast<std::size_t>(std::min(d, 3))];
  }
  std::printf("ffmpeg lut3d %s vs ours (channel bytes): |d|=0 %lld, 1 %lld, 2 %lld, >2 %lld\n", cube.c_str(), hist[0],
              hist[1], hist[2], hist[3]);
}

// ---- Timings --------------------------------------------------------------------------------

// args: cube size, bits, threads, flat image
void BM_Lut8K(benchmark::State& state) {
  const adj::CubeTable& t = *g_cubes[std::to_string(state.range(0)) + "c"];
  const adj::Bytes data = adj::_bytes_of(state.range(3) ? g_flat : g_noisy);
  adj::testing::set_threads(static_cast<int>(state.range(2)));
  for (auto _ : state) benchmark::DoNotOptimize(adj::lut_bgra(data, t, static_cast<int>(state.range(1))));
  adj::testing::set_threads(0);
}

void BM_FfmpegLut8K(benchmark::State& state) {
  const std::string cmd = g_ffmpeg + " -v error -f rawvideo -pix_fmt bgra -s " + std::to_string(W8K) + "x" +
                          std::to_string(H8K) + " -i " + path_of("noisy.bgra") + " -filter_threads " +
                          std::to_string(state.range(1)) + " -vf lut3d=file=" + path_of(std::to_string(state.range(0)) + "c.cube") +
                          ":interp=trilinear -f rawvideo -pix_fmt bgra -y " + path_of("ff_out.bgra");
  for (auto _ : state)
    if (!run(cmd)) state.SkipWithError("ffmpeg failed");
}

void BM_Tables8K(benchmark::State& state) {
  const adj::Tables t = adj::tables(kTone);
  adj::testing::set_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(adj::apply_tables(g_noisy, t));
  adj::testing::set_threads(0);
}

void BM_VipsMaplut8K(benchmark::State& state) {
  for (auto _ : state)
    if (!run(g_vips + " maplut " + path_of("noisy.v") + " " + path_of("noisy_out.v") + " " + path_of("tables.ppm")))
      state.SkipWithError("vips maplut failed");
}

// args: 0 quick pass, 1 line reader; 0 cold, 1 warm
void BM_LoadCube65(benchmark::State& state) {
  const std::string p = path_of(state.range(0) ? "65c_comment.cube" : "65c.cube");
  const std::string other = path_of("2i.cube");
  for (auto _ : state) {
    if (!state.range(1)) {
      state.PauseTiming();
      adj::load_cube(other);  // the one-entry cache now holds another file
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(adj::load_cube(p));
  }
}

void BM_FfmpegTinyLut65(benchmark::State& state) {
  const std::string cmd = g_ffmpeg + " -v error -f rawvideo -pix_fmt bgra -s 16x16 -i " + path_of("tiny.bgra") +
                          " -vf lut3d=file=" + path_of("65c.cube") + ":interp=trilinear -f rawvideo -pix_fmt bgra -y " +
                          path_of("tiny_out.bgra");
  for (auto _ : state)
    if (!run(cmd)) state.SkipWithError("ffmpeg failed");
}

// The panel's re-LUT of its proxy at preview precision (args: cube size).
void BM_ProxyRelut(benchmark::State& state) {
  const adj::CubeTable* t = g_cubes[std::to_string(state.range(0)) + "c"].get();
  for (auto _ : state) benchmark::DoNotOptimize(adj::apply_lut(g_proxy, t, 100, adj::PREVIEW_BITS));
}

// The panel's slider step: mix with the kept LUT image, then tables and saturation.
void BM_SliderStep(benchmark::State& state) {
  static const QImage looked = adj::apply_lut(g_proxy, g_cubes["33c"].get(), 100, adj::PREVIEW_BITS);
  Json p = kTone;
  p["saturation"] = state.range(0);
  p["lut"] = "33c.cube";
  p["lut_amount"] = 70;
  for (auto _ : state) benchmark::DoNotOptimize(adj::after_lut(adj::mix(g_proxy, looked, 70), p));
}

// The LUT step of a save: `render` hands the full image to apply_lut at 8 bits (the amount of
// 100 leaves out the blend). Unlike the lut8k rows it fills a new image directly and makes
// no zero-filled byte buffer on one thread first.
void BM_SaveLut8K(benchmark::State& state) {
  const adj::CubeTable* t = g_cubes[std::to_string(state.range(0)) + "c"].get();
  adj::testing::set_threads(static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(adj::apply_lut(g_noisy, t, 100, 8));
  adj::testing::set_threads(0);
}

void BM_Render8K(benchmark::State& state) {
  Json p = kTone;
  p["saturation"] = 30;
  p["lut"] = "65c.cube";
  p["lut_amount"] = 80;
  for (auto _ : state) benchmark::DoNotOptimize(adj::render(g_noisy, p, g_cubes["65c"].get()));
}

double ms_of(const orx_bench::RatioReporter& r, const std::string& name) {
  const auto it = r.ms.find(name);
  return it == r.ms.end() ? -1.0 : it->second;
}

void target(const orx_bench::RatioReporter& r, const std::string& what, const std::string& name, double limit) {
  const double ms = ms_of(r, name);
  if (ms < 0) return;
  std::printf("target %-44s %8.2f ms  (limit %5.0f ms)  %s\n", what.c_str(), ms, limit, ms <= limit ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  make_fixtures();
  if (!run_out("ffmpeg -version").empty()) g_ffmpeg = "ffmpeg";
  if (run_out("vips --version").find("vips") != std::string::npos) g_vips = "vips";
  if (g_ffmpeg.empty()) std::printf("ffmpeg is not installed (ffmpeg): its lut3d anchors are skipped\n");

  check_lut_exactness();
  check_tables_exactness();
  ffmpeg_histogram("33c");
  ffmpeg_histogram("65c");
  if (!g_vips.empty()) {
    write_ppm(g_noisy, path_of("noisy.ppm"));
    run(g_vips + " copy " + path_of("noisy.ppm") + " " + path_of("noisy.v"));
  }

  benchmark::Initialize(&argc, argv);
  const auto ms = benchmark::kMillisecond;
  for (int size : {33, 65})
    for (int bits : {8, 7})
      for (int threads : {1, 16})
        benchmark::RegisterBenchmark("lut8k", BM_Lut8K)->Args({size, bits, threads, 0})->Unit(ms)->Iterations(threads == 1 ? 2 : 10);
  benchmark::RegisterBenchmark("lut8k", BM_Lut8K)->Args({33, 8, 16, 1})->Unit(ms)->Iterations(10);
  if (!g_ffmpeg.empty())
    for (int size : {33, 65})
      for (int threads : {1, 16})
        benchmark::RegisterBenchmark("ffmpeg_lut8k", BM_FfmpegLut8K)->Args({size, threads})->Unit(ms)->Iterations(2);
  for (int threads : {1, 16}) benchmark::RegisterBenchmark("tables8k", BM_Tables8K)->Arg(threads)->Unit(ms);
  if (!g_vips.empty()) benchmark::RegisterBenchmark("vips_maplut8k", BM_VipsMaplut8K)->Unit(ms)->Iterations(3);
  for (int pass : {0, 1})
    for (int warm : {0, 1}) benchmark::RegisterBenchmark("load_cube65", BM_LoadCube65)->Args({pass, warm})->Unit(ms);
  if (!g_ffmpeg.empty()) benchmark::RegisterBenchmark("ffmpeg_tiny_lut65", BM_FfmpegTinyLut65)->Unit(ms)->Iterations(5);
  for (int size : {33, 65}) benchmark::RegisterBenchmark("proxy_relut7", BM_ProxyRelut)->Arg(size)->Unit(ms);
  for (int sat : {-50, 0, 50}) benchmark::RegisterBenchmark("slider_step", BM_SliderStep)->Arg(sat)->Unit(ms);
  for (int threads : {1, 16})
    benchmark::RegisterBenchmark("save_lut8k", BM_SaveLut8K)->Args({65, threads})->Unit(ms)->Iterations(threads == 1 ? 2 : 10);
  benchmark::RegisterBenchmark("render8k", BM_Render8K)->Unit(ms)->Iterations(3);

  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  for (int size : {33, 65})
    for (int threads : {1, 16}) {
      const std::string s = std::to_string(size), th = std::to_string(threads);
      const std::string suffix = threads == 1 ? "/iterations:2" : "/iterations:10";
      orx_bench::print_ratio(reporter, "LUT 8K " + s + "^3, " + th + " thread(s): ffmpeg / ours",
                             "ffmpeg_lut8k/" + s + "/" + th + "/iterations:2", "lut8k/" + s + "/8/" + th + "/0" + suffix);
    }
  orx_bench::print_ratio(reporter, "tone tables 8K: vips maplut / ours (16 threads)", "vips_maplut8k/iterations:3", "tables8k/16");
  orx_bench::print_ratio(reporter, "tone tables 8K: vips maplut / ours (1 thread)", "vips_maplut8k/iterations:3", "tables8k/1");
  for (const char* pass : {"0", "1"})
    orx_bench::print_ratio(reporter, std::string("load_cube 65^3 ") + (pass[0] == '0' ? "quick pass" : "line reader") +
                                         " cold: ffmpeg 16x16 / ours",
                           "ffmpeg_tiny_lut65/iterations:5", std::string("load_cube65/") + pass + "/0");
  target(reporter, "re-LUT 1280x720 proxy, 7 bits, 65^3", "proxy_relut7/65", 20);
  for (const char* sat : {"-50", "0", "50"})
    target(reporter, std::string("slider step, saturation ") + sat, std::string("slider_step/") + sat, 16);
  target(reporter, "8K save LUT (apply_lut), 65^3, all cores", "save_lut8k/65/16/iterations:10", 100);
  target(reporter, "8K lut_bgra with its byte buffer, 65^3, all cores", "lut8k/65/8/16/0/iterations:10", 100);
  target(reporter, "65^3 parse (quick pass, cold)", "load_cube65/0/0", 50);
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
