// Camera thumbnail post-processing: a viewport grab written as BMP, decoded, scaled to the
// 800 px cap, written as PNG and moved over the thumbnail, for a 1920x1080 and a 3840x2160
// grab of the demo room. Anchors on the same files in the same run:
//   vipsthumbnail grab.bmp --size 800 -o t.png
//   convert grab.bmp -resize 800x t.png            (ImageMagick)
// An anchor that is not installed is skipped with a line saying so.
#include "bench/bench_support.h"
#include "scene/orvex_thumbnail.h"
#include "standin/raster.h"
#include "standin/standin.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path g_dir;

std::string grab_path(int w) { return (g_dir / ("grab_" + std::to_string(w) + ".bmp")).string(); }

// The demo room through its hero camera, as the host would grab it.
void make_grabs() {
  g_dir = fs::temp_directory_path() / ("orx_bench_thumb_" + std::to_string(::getpid()));
  fs::create_directories(g_dir);
  auto host = standin::Host::create();
  standin::Scene& s = host->scene();
  s.open(std::string(ORX_SOURCE_DIR) + "/app/scenes/demo_room.json");
  auto cam = s.node_by_name("CAM_Living_Wide");
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    standin::RenderRequest req;
    req.camera = cam ? cam->handle : 0;
    req.width = w;
    req.height = h;
    s.render_image(s, req).save(QString::fromStdString(grab_path(w)), "BMP");
  }
}

// The anchor's command when it runs on this machine, else empty.
std::string find_tool(const char* probe, const char* candidates[], std::size_t n, const char* must_say) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::string cmd = std::string(candidates[i]) + " " + probe + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) continue;
    char buf[512];
    std::string out;
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    if (::pclose(p) == 0 && out.find(must_say) != std::string::npos) return candidates[i];
  }
  return "";
}

std::string g_vips, g_convert;

void BM_Ours(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const std::string tmp_png = (g_dir / "_tmp_ours.png").string(), thumb = (g_dir / "orx_thumb_1.png").string();
  for (auto _ : state) {
    const std::string problem = orvex_thumbnail::_convert_grab(grab_path(w), tmp_png, thumb, 800);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
  }
}

void run_tool(benchmark::State& state, const std::string& cmd) {
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError(("failed: " + cmd).c_str());
}

void BM_Vips(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  run_tool(state, g_vips + " " + grab_path(w) + " --size 800 -o " + (g_dir / "t_vips.png").string());
}

void BM_Convert(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  run_tool(state, g_convert + " " + grab_path(w) + " -resize 800x " + (g_dir / "t_im.png").string());
}

}  // namespace

int main(int argc, char** argv) {
  make_grabs();
  const char* vips[] = {"vipsthumbnail"};
  const char* im[] = {"convert", "/usr/bin/convert"};  // a stand-in of the same name may come first on PATH
  g_vips = find_tool("--vips-version", vips, 1, "libvips");
  g_convert = find_tool("-version", im, 2, "Version: ImageMagick");
  benchmark::Initialize(&argc, argv);
  for (int w : {1920, 3840}) {
    benchmark::RegisterBenchmark(("ours/" + std::to_string(w)).c_str(), BM_Ours)->Arg(w)->Unit(benchmark::kMillisecond);
    if (!g_vips.empty())
      benchmark::RegisterBenchmark(("vips/" + std::to_string(w)).c_str(), BM_Vips)->Arg(w)->Unit(benchmark::kMillisecond);
    if (!g_convert.empty())
      benchmark::RegisterBenchmark(("convert/" + std::to_string(w)).c_str(), BM_Convert)->Arg(w)->Unit(benchmark::kMillisecond);
  }
  if (g_vips.empty()) std::printf("vipsthumbnail is not installed (libvips-tools): its anchor is skipped\n");
  if (g_convert.empty()) std::printf("ImageMagick's convert is not installed (imagemagick): its anchor is skipped\n");
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int w : {1920, 3840}) {
    const std::string n = std::to_string(w);
    orx_bench::print_ratio(reporter, "thumbnail " + n + " grab: vipsthumbnail / ours", "vips/" + n + "/" + n, "ours/" + n + "/" + n);
    orx_bench::print_ratio(reporter, "thumbnail " + n + " grab: convert / ours", "convert/" + n + "/" + n, "ours/" + n + "/" + n);
  }
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
