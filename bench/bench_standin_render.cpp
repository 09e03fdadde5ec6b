// The stand-in host's pictures and rays on its demo scene (app/scenes/demo_room.json):
//   * a render of the active camera at 1920×1080 (all cores, and one core), and a viewport grab;
//   * incoherent rays from eye points inside the room through the uniform grid, against the
//     brute-force Möller–Trumbore reference on the same rays (the outside anchor);
//   * the same rays with one heavy mesh (a 300 k-triangle sphere) added to the room.
//
//   build/bench/bench_standin_render [--benchmark_filter=...]
// prints Google Benchmark's table, then ms per frame and ms per million rays with the ratio
// brute force / grid.
#include "standin/raster.h"
#include "standin/rays.h"
#include "standin/scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace {

using standin::RayMeshInput;
using standin::RayScene;
using standin::Vec3;

const std::string DEMO = std::string(ORX_SOURCE_DIR) + "/app/scenes/demo_room.json";

standin::Scene& demo() {
  static std::shared_ptr<standin::Scene> scene = [] {
    auto s = standin::Scene::create();
    standin::attach_raster(*s);
    s->open(DEMO);
    return s;
  }();
  return *scene;
}

struct Ray {
  Vec3 o, d;
};

// Incoherent rays: 50 eye points inside the room, uniformly random directions.
const std::vector<Ray>& rays() {
  static const std::vector<Ray> r = [] {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> x(-2800, 2800), y(-2300, 2300), z(200, 2600);
    std::normal_distribution<double> n(0, 1);
    std::vector<Vec3> eyes;
    for (int i = 0; i < 50; ++i) eyes.push_back({x(rng), y(rng), z(rng)});
    std::vector<Ray> out;
    for (int i = 0; i < 200000; ++i) out.push_back({eyes[static_cast<std::size_t>(i % 50)], standin::normalize(Vec3{n(rng), n(rng), n(rng)})});
    return out;
  }();
  return r;
}

std::vector<RayMeshInput> inputs(bool heavy) {
  auto in = standin::scene_ray_inputs(demo());
  if (heavy) in.push_back({999999, standin::make_sphere(600, 550), standin::Matrix3::translation({-1100, 300, 1600})});
  return in;
}

const RayScene& grid(bool heavy) {
  static std::map<bool, std::unique_ptr<RayScene>> g;
  auto& slot = g[heavy];
  if (!slot) slot = standin::make_grid_rays(inputs(heavy));
  return *slot;
}

const RayScene& brute(bool heavy) {
  static std::map<bool, std::unique_ptr<RayScene>> b;
  auto& slot = b[heavy];
  if (!slot) slot = standin::make_brute_force_rays(inputs(heavy));
  return *slot;
}

void BM_Render1080p(benchmark::State& state) {
  standin::Scene& s = demo();
  const auto cam = standin::camera_for_node(s, *s.viewport_camera(s.content().views.active));
  standin::DrawSettings d;
  d.render = true;
  const auto drawables = standin::scene_drawables(s, d);
  const standin::RasterOptions opts{static_cast<int>(state.range(0))};
  for (auto _ : state) {
    QImage img = standin::render_scene(drawables, cam, QSize(1920, 1080), opts);
    benchmark::DoNotOptimize(img);
  }
  std::size_t tris = 0;
  for (const auto& m : drawables.meshes) tris += m.mesh->triangles.size();
  state.counters["triangles"] = static_cast<double>(tris);
}

void BM_RenderRequest1080p(benchmark::State& state) {
  standin::Scene& s = demo();
  standin::RenderRequest req;
  req.camera = s.viewport_camera(s.content().views.active)->handle;
  req.width = 1920;
  req.height = 1080;
  for (auto _ : state) {
    QImage img = standin::render_request_image(s, req);
    benchmark::DoNotOptimize(img);
  }
}

void BM_ViewportGrab1000x600(benchmark::State& state) {
  standin::Scene& s = demo();
  for (auto _ : state) {
    QImage img = standin::viewport_picture(s, s.content().views.active, QSize(1000, 600));
    benchmark::DoNotOptimize(img);
  }
}

void run_rays(benchmark::State& state, const RayScene& scene, std::size_t count) {
  const auto& r = rays();
  std::size_t hits = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) hits += scene.intersect(r[i].o, r[i].d).has_value();
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_Rays_Grid(benchmark::State& state) { run_rays(state, grid(state.range(0)), 200000); }
void BM_Rays_Anchor_BruteForce(benchmark::State& state) { run_rays(state, brute(state.range(0)), state.range(0) ? 200 : 5000); }

void BM_GridBuild(benchmark::State& state) {
  const auto in = inputs(state.range(0));
  for (auto _ : state) {
    auto g = standin::make_grid_rays(in);
    benchmark::DoNotOptimize(g);
  }
}

BENCHMARK(BM_Render1080p)->Arg(0)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderRequest1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewportGrab1000x600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rays_Grid)->Arg(0)->Arg(1)->ArgName("heavy")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rays_Anchor_BruteForce)->Arg(0)->Arg(1)->ArgName("heavy")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridBuild)->Arg(0)->Arg(1)->ArgName("heavy")->Unit(benchmark::kMillisecond);

// Keeps each run's time per item (ns) and real time (ms) by name for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms, ns_per_item;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      ms[r.benchmark_name()] = r.GetAdjustedRealTime();
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end() && it->second.value > 0) ns_per_item[r.benchmark_name()] = 1e9 / it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);

  std::printf("\ndemo scene: %zu triangles in %zu meshes\n", grid(false).triangle_count(), inputs(false).size());
  auto frame = [&](const char* what, const std::string& name) {
    if (auto it = r.ms.find(name); it != r.ms.end()) std::printf("%-40s %8.1f ms per frame\n", what, it->second);
  };
  frame("render 1920x1080, all cores", "BM_Render1080p/threads:0/real_time");
  frame("render 1920x1080, one core", "BM_Render1080p/threads:1/real_time");
  frame("render request 1920x1080 (with set-up)", "BM_RenderRequest1080p/real_time");
  frame("viewport grab 1000x600", "BM_ViewportGrab1000x600/real_time");
  for (int heavy : {0, 1}) {
    const std::string g = "BM_Rays_Grid/heavy:" + std::to_string(heavy);
    const std::string b = "BM_Rays_Anchor_BruteForce/heavy:" + std::to_string(heavy);
    const auto gi = r.ns_per_item.find(g), bi = r.ns_per_item.find(b);
    if (gi == r.ns_per_item.end() || bi == r.ns_per_item.end()) continue;
    // ns per ray is ms per million rays.
    std::printf("%-40s grid %9.1f ms/Mray  brute force %11.1f ms/Mray  ratio %8.1fx\n",
                heavy ? "rays, room + 300k-triangle sphere" : "rays, demo room", gi->second, bi->second,
                bi->second / gi->second);
  }
  benchmark::Shutdown();
  return 0;
}
