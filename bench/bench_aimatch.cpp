// Colour match, source checks and the render queue.
//
// First the transform is checked byte for byte against a slow per-pixel reference on an image
// holding every 24-bit colour once. Then apply_bgra on an 8K buffer, match_file on 4K and 8K
// JPEGs beside `vips recomb` + `vips linear` on the same files, source_check cold and warm
// beside `vipsthumbnail --size 256`, and the queue's queries and one tick over 1,000 items.
// An anchor that is not installed (libvips-tools) is skipped with a line saying so.
#include "ai_project/orvex_aiframe.h"
#include "ai_project/orvex_aimatch.h"
#include "ai_services/orvex_aiqueue.h"
#include "bench_support.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace orvex_aimatch;

fs::path g_dir;
std::string g_vips, g_thumb;

// P of every output byte in 64-bit integers, pixel by pixel, exactly as the rule states it.
Bytes reference(const Bytes& data, const Transform& t) {
  Bytes out = data;
  auto r256 = [](double v) { return static_cast<long long>(std::nearbyint(v)); };
  for (std::size_t p = 0; p + 3 < data.size(); p += 4) {
    const double in[3] = {double(data[p + 2]), double(data[p + 1]), double(data[p])};
    for (int o = 0; o < 3; ++o) {
      long long P = r256(256.0 * (t.const_[o] + 1024.0)) - 262144;
      for (int i = 0; i < 3; ++i) P += r256(256.0 * t.matrix[o][i] * in[i]);
      const long long v = (P + 128) >= 0 ? (P + 128) / 256 : -((-(P + 128) + 255) / 256);
      out[p + static_cast<std::size_t>(2 - o)] = static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255));
    }
  }
  return out;
}

Bytes all_colours() {
  Bytes b(4096ull * 4096 * 4);
  for (std::uint32_t i = 0; i < (1u << 24); ++i) {
    b[4ull * i] = i & 0xFF;
    b[4ull * i + 1] = (i >> 8) & 0xFF;
    b[4ull * i + 2] = (i >> 16) & 0xFF;
    b[4ull * i + 3] = 0xFF;
  }
  return b;
}

// A photo-like test picture: smooth light, a horizon, noise.
QImage picture(int w, int h, int seed, bool warm) {
  QImage img(w, h, QImage::Format_RGB32);
  std::mt19937 rng(static_cast<unsigned>(seed));
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int base = y < h / 2 ? 150 + 80 * x / w : 60 + 90 * y / h;
      const int n = noise(rng);
      const int r = std::clamp(base + (warm ? 40 : -20) + n, 0, 255), g = std::clamp(base + n, 0, 255),
                b = std::clamp(base + (warm ? -30 : 35) + n, 0, 255);
      line[x] = qRgb(r, g, b);
    }
  }
  return img;
}

std::string file(const std::string& name) { return (g_dir / name).string(); }

void check_exact() {
  const Bytes data = all_colours();
  const std::array<Triple, 3> id{Triple{1, 0, 0}, Triple{0, 1, 0}, Triple{0, 0, 1}};
  const QImage a = picture(640, 360, 1, false), b = picture(640, 360, 2, true);
  const Transform real = rgb_affine(channel_rules(stats_bgra(_bytes_of(a)), stats_bgra(_bytes_of(b))));
  const Transform real_full = rgb_affine(channel_rules(stats_bgra(_bytes_of(b)), stats_bgra(_bytes_of(a)), 1.0));
  const std::pair<const char*, Transform> cases[] = {
      {"identity", Transform{id, {0, 0, 0}}},
      {"clamp (300, -300, 0)", Transform{id, {300, -300, 0}}},
      {"halves (0.5, -0.5, 254.5)", Transform{id, {0.5, -0.5, 254.5}}},
      {"rules from statistics", real},
      {"rules from statistics, strength 1", real_full},
  };
  for (const auto& [name, t] : cases) {
    const Bytes got = apply_bgra(data, t.matrix, t.const_), want = reference(data, t);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
    std::printf("apply_bgra vs int64 reference, all 16.7M colours, %-34s differing bytes: %zu\n", name, differ);
  }
}

std::string find_tool(const std::string& cmd, const char* must_say) {
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return "";
  char buf[512];
  std::string out;
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  return ::pclose(p) == 0 && out.find(must_say) != std::string::npos ? "yes" : "";
}

void run(benchmark::State& state, const std::string& cmd) {
  for (auto _ : state)
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) state.SkipWithError(("failed: " + cmd).c_str());
}

const char* kSizes[] = {"4k", "8k"};

void BM_Apply8K(benchmark::State& state) {
  const Bytes data = _bytes_of(picture(7680, 4320, 3, false));
  const Transform t = rgb_affine(channel_rules(stats_bgra(data), ColourStats{{120, 125, 135}, {50, 8, 9}}));
  for (auto _ : state) benchmark::DoNotOptimize(apply_bgra(data, t.matrix, t.const_));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(data.size()));
}

void BM_MatchFile(benchmark::State& state) {
  const std::string n = kSizes[state.range(0)];
  const ColourStats key = *file_stats(file("key.jpg"));
  for (auto _ : state)
    if (!match_file(file(n + ".jpg"), file("key.jpg"), file("out_" + n + ".jpg"), STRENGTH, key))
      state.SkipWithError("match_file failed");
}

// The same transform through vips: decode, 3x3 recombination, offsets, encode at quality 95.
void BM_VipsMatch(benchmark::State& state) {
  const std::string n = kSizes[state.range(0)];
  const ColourStats key = *file_stats(file("key.jpg"));
  const ColourStats src = *file_stats(file(n + ".jpg"));
  const Transform t = rgb_affine(channel_rules(src, key));
  std::ofstream mat(file("m.mat"));
  mat << "3 3\n";
  for (const Triple& row : t.matrix) mat << row[0] << " " << row[1] << " " << row[2] << "\n";
  mat.close();
  char offs[128];
  std::snprintf(offs, sizeof offs, "\"%f %f %f\"", t.const_[0], t.const_[1], t.const_[2]);
  run(state, "vips recomb " + file(n + ".jpg") + " " + file("r.v") + " " + file("m.mat") + " && vips linear --uchar " +
                 file("r.v") + " " + file("vout_" + n + ".jpg[Q=95]") + " \"1 1 1\" " + offs);
}

const char* kChecks[] = {"1080p.png", "4k.jpg", "8k.jpg", "16bit.png"};

void BM_CheckCold(benchmark::State& state) {
  const std::string p = file(kChecks[state.range(0)]);
  struct stat st {};
  ::stat(p.c_str(), &st);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  for (auto _ : state) {
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;  // a new file version each time
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    benchmark::DoNotOptimize(orvex_aiframe::source_check(p));
  }
}

void BM_CheckWarm(benchmark::State& state) {
  const std::string p = file(kChecks[state.range(0)]);
  orvex_aiframe::source_check(p);
  for (auto _ : state) benchmark::DoNotOptimize(orvex_aiframe::source_check(p));
}

void BM_VipsThumb(benchmark::State& state) {
  run(state, "vipsthumbnail " + file(kChecks[state.range(0)]) + " --size 256 -o " + file("thumb.png"));
}

struct IdleDriver : orvex_aiqueue::Driver {
  bool exists(const std::string&) override { return true; }
  bool has_prompt(const std::string&) override { return false; }
  std::string start_prompt(const std::string&) override { return ""; }
  std::string prompt_state(const std::string&) override { return "writing"; }
  bool send(const std::string&) override { return true; }
  std::vector<std::string> flow_state(const std::string&) override { return {"making"}; }
};

std::unique_ptr<orvex_aiqueue::RenderQueue> thousand() {
  orvex_aiqueue::QueueOptions o;
  o.log = [](const std::string&) {};
  o.clock = [] { return 100.0; };
  o.overlap = true;
  auto q = std::make_unique<orvex_aiqueue::RenderQueue>(std::make_shared<IdleDriver>(), o);
  for (int i = 0; i < 1000; ++i) q->add("cam" + std::to_string(i), "room" + std::to_string(i % 20));
  q->items[0]->state = orvex_aiqueue::FLOW;
  q->items[1]->state = orvex_aiqueue::WRITING;
  return q;
}

void BM_QueueCounts(benchmark::State& state) {
  auto q = thousand();
  for (auto _ : state) benchmark::DoNotOptimize(q->counts());
}
void BM_QueueInLine(benchmark::State& state) {
  auto q = thousand();
  for (auto _ : state) benchmark::DoNotOptimize(q->in_line());
}
void BM_QueueTick(benchmark::State& state) {
  auto q = thousand();
  for (auto _ : state) benchmark::DoNotOptimize(q->tick());
}

}  // namespace

int main(int argc, char** argv) {
  g_dir = fs::temp_directory_path() / "orx_bench_aimatch";
  fs::create_directories(g_dir);
  picture(3840, 2160, 4, false).save(QString::fromStdString(file("4k.jpg")), "JPG", 92);
  picture(7680, 4320, 5, false).save(QString::fromStdString(file("8k.jpg")), "JPG", 92);
  picture(1024, 576, 6, true).save(QString::fromStdString(file("key.jpg")), "JPG", 92);
  picture(1920, 1080, 7, true).save(QString::fromStdString(file("1080p.png")), "PNG");
  picture(3840, 2160, 8, true).convertToFormat(QImage::Format_RGBA64).save(QString::fromStdString(file("16bit.png")), "PNG");
  check_exact();

  g_vips = find_tool("vips --version", "vips");
  g_thumb = find_tool("vipsthumbnail --vips-version", "libvips");
  benchmark::RegisterBenchmark("apply_bgra/8k", BM_Apply8K)->Unit(benchmark::kMillisecond);
  for (int i = 0; i < 2; ++i) {
    benchmark::RegisterBenchmark((std::string("match_file/") + kSizes[i]).c_str(), BM_MatchFile)->Arg(i)->Unit(benchmark::kMillisecond);
    if (!g_vips.empty())
      benchmark::RegisterBenchmark((std::string("vips_match/") + kSizes[i]).c_str(), BM_VipsMatch)->Arg(i)->Unit(benchmark::kMillisecond);
  }
  for (int i = 0; i < 4; ++i) {
    const std::string n = kChecks[i];
    benchmark::RegisterBenchmark(("check_cold/" + n).c_str(), BM_CheckCold)->Arg(i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("check_warm/" + n).c_str(), BM_CheckWarm)->Arg(i)->Unit(benchmark::kMicrosecond);
    if (!g_thumb.empty())
      benchmark::RegisterBenchmark(("vipsthumbnail/" + n).c_str(), BM_VipsThumb)->Arg(i)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("queue_1000/counts", BM_QueueCounts)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("queue_1000/in_line", BM_QueueInLine)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("queue_1000/tick", BM_QueueTick)->Unit(benchmark::kMicrosecond);
  if (g_vips.empty()) std::printf("vips is not installed (libvips-tools): the colour match anchor is skipped\n");
  if (g_thumb.empty()) std::printf("vipsthumbnail is not installed (libvips-tools): the source check anchor is skipped\n");

  benchmark::Initialize(&argc, argv);
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int i = 0; i < 2; ++i) {
    const std::string n = kSizes[i];
    orx_bench::print_ratio(reporter, "match " + n + " JPEG: vips recomb+linear / ours", "vips_match/" + n + "/" + std::to_string(i),
                           "match_file/" + n + "/" + std::to_string(i));
  }
  for (int i = 0; i < 4; ++i) {
    const std::string n = kChecks[i], a = "/" + std::to_string(i);
    orx_bench::print_ratio(reporter, "check " + n + " cold: vipsthumbnail / ours", "vipsthumbnail/" + n + a, "check_cold/" + n + a);
  }
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
