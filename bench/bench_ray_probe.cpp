// Ray probing on the seeded scenes A (interior, 300 objects, 500 k triangles) and B (exterior
// site, 2,000 objects, 2 M triangles): 1 M incoherent rays from 50 eye points through
// SceneProbe::first (box index + the stand-in's per-object triangle grids), the box index's
// share alone, and the build times; against Embree 3 on the same triangles and rays
// (rtcIntersect1, rtcCommitScene, one build thread) when Embree is installed. The nearest hits
// of both are compared (t within 1e-6 relative).
//
//   ./orvex bench            (installs Embree if missing)
//   build/bench/bench_ray_probe [--benchmark_filter=...]
// One iteration casts 1 M rays, so its milliseconds read as nanoseconds per ray.
#include "bench/bench_support.h"
#include "bench/support/scene_probe.h"
#include "standin/scene_gen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#ifdef ORX_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

namespace rv = orvex_revirazo;

constexpr int RAYS = 1000000;
constexpr double MAX_MM = 1e6;

struct Ray {
  rv::Vector o, d;
};

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

#ifdef ORX_HAVE_EMBREE
class Embree {
 public:
  explicit Embree(const std::vector<standin::RayMeshInput>& meshes) {
    device_ = rtcNewDevice("threads=1");
    scene_ = rtcNewScene(device_);
    for (const standin::RayMeshInput& in : meshes) {
      if (in.mesh.triangles.empty()) continue;
      RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
      auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                            3 * sizeof(float), in.mesh.vertices.size()));
      for (std::size_t i = 0; i < in.mesh.vertices.size(); ++i) {
        const standin::Vec3 p = in.transform.apply_point(in.mesh.vertices[i]);
        v[3 * i] = static_cast<float>(p.x), v[3 * i + 1] = static_cast<float>(p.y), v[3 * i + 2] = static_cast<float>(p.z);
      }
      auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                               3 * sizeof(unsigned), in.mesh.triangles.size()));
      for (std::size_t i = 0; i < in.mesh.triangles.size(); ++i)
        for (int k = 0; k < 3; ++k) t[3 * i + static_cast<std::size_t>(k)] = static_cast<unsigned>(in.mesh.triangles[i][static_cast<std::size_t>(k)]);
      rtcCommitGeometry(g);
      const unsigned id = rtcAttachGeometry(scene_, g);
      if (meshes_.size() <= id) meshes_.resize(id + 1);
      meshes_[id] = &in;
      rtcReleaseGeometry(g);
    }
    const auto t0 = std::chrono::steady_clock::now();
    rtcCommitScene(scene_);
    commit_ms = ms_since(t0);
  }
  ~Embree() {
    rtcReleaseScene(scene_);
    rtcReleaseDevice(device_);
  }
  struct Found {
    double t = -1.0;  // single precision; negative for none
    const standin::RayMeshInput* mesh = nullptr;
    unsigned triangle = 0;
  };
  Found first(const Ray& r) const {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh{};
    rh.ray.org_x = static_cast<float>(r.o.x), rh.ray.org_y = static_cast<float>(r.o.y), rh.ray.org_z = static_cast<float>(r.o.z);
    rh.ray.dir_x = static_cast<float>(r.d.x), rh.ray.dir_y = static_cast<float>(r.d.y), rh.ray.dir_z = static_cast<float>(r.d.z);
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = static_cast<float>(MAX_MM);
    rh.ray.mask = 0xffffffffu;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &ctx, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return {};
    return {rh.ray.tfar, meshes_[rh.hit.geomID], rh.hit.primID};
  }
  // The distance to the triangle Embree found, worked out again in double precision.
  static std::optional<double> exact(const Ray& r, const Found& f) {
    const auto& tri = f.mesh->mesh.triangles[f.triangle];
    auto corner = [&](int k) { return f.mesh->transform.apply_point(f.mesh->mesh.vertices[static_cast<std::size_t>(tri[static_cast<std::size_t>(k)])]); };
    return standin::ray_triangle({r.o.x, r.o.y, r.o.z}, {r.d.x, r.d.y, r.d.z}, corner(0), corner(1), corner(2));
  }
  double commit_ms = 0.0;

 private:
  RTCDevice device_;
  RTCScene scene_;
  std::vector<const standin::RayMeshInput*> meshes_;  // by geometry id
};
#endif

struct Fixture {
  std::string name;
  standin::GeneratedScene scene;
  std::unique_ptr<orx_bench::SceneProbe> probe;
  std::vector<Ray> rays;
#ifdef ORX_HAVE_EMBREE
  std::unique_ptr<Embree> embree;
#endif
};

// 50 eye points in the scene's free space, uniformly random directions.
std::vector<Ray> incoherent_rays(const standin::Bounds& region, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> x(region.min.x, region.max.x), y(region.min.y, region.max.y),
      z(region.min.z, region.max.z);
  std::normal_distribution<double> n(0, 1);
  std::vector<rv::Vector> eyes;
  for (int i = 0; i < 50; ++i) eyes.push_back({x(rng), y(rng), z(rng)});
  std::vector<Ray> out;
  out.reserve(RAYS);
  for (int i = 0; i < RAYS; ++i) out.push_back({eyes[static_cast<std::size_t>(i % 50)], rv::unit({n(rng), n(rng), n(rng)})});
  return out;
}

Fixture& fixture(char which) {
  static std::map<char, Fixture> all;
  Fixture& f = all[which];
  if (f.probe) return f;
  f.name = std::string("scene ") + which;
  f.scene = which == 'A' ? standin::make_scene_a() : standin::make_scene_b();
  f.probe = std::make_unique<orx_bench::SceneProbe>(f.scene.meshes, f.scene.subject);
  f.rays = incoherent_rays(f.scene.eye_region, which == 'A' ? 101 : 202);
#ifdef ORX_HAVE_EMBREE
  f.embree = std::make_unique<Embree>(f.scene.meshes);
#endif
  return f;
}

void BM_First(benchmark::State& state, char which) {
  Fixture& f = fixture(which);
  for (auto _ : state)
    for (const Ray& r : f.rays) benchmark::DoNotOptimize(f.probe->first(r.o, r.d, MAX_MM, true));
}

void BM_BoxIndex(benchmark::State& state, char which) {
  Fixture& f = fixture(which);
  for (auto _ : state)
    for (const Ray& r : f.rays) benchmark::DoNotOptimize(f.probe->index().reached(r.o, r.d, MAX_MM));
}

#ifdef ORX_HAVE_EMBREE
void BM_Embree(benchmark::State& state, char which) {
  Fixture& f = fixture(which);
  for (auto _ : state)
    for (const Ray& r : f.rays) benchmark::DoNotOptimize(f.embree->first(r));
}
#endif

// Nearest hits of the probe and of Embree on the first `count` rays. Embree intersects in single
// precision, so its distance is also worked out again in double precision on the triangle it
// found: that one must agree with ours to 1e-6 relative.
void compare_hits(Fixture& f, int count) {
#ifdef ORX_HAVE_EMBREE
  int both_miss = 0, one_side = 0, float_close = 0, exact_close = 0, differ = 0;
  double worst_float = 0.0;
  for (int i = 0; i < count; ++i) {
    const Ray& r = f.rays[static_cast<std::size_t>(i)];
    const auto ours = f.probe->first(r.o, r.d, MAX_MM, true);
    const Embree::Found theirs = f.embree->first(r);
    if (!ours && theirs.t < 0) {
      ++both_miss;
      continue;
    }
    if (!ours || theirs.t < 0) {
      ++one_side;
      continue;
    }
    const double rel = std::fabs(ours->dist - theirs.t) / std::max(ours->dist, 1e-9);
    worst_float = std::max(worst_float, rel);
    float_close += rel <= 1e-6;
    const std::optional<double> t = Embree::exact(r, theirs);
    if (t && std::fabs(ours->dist - *t) <= 1e-6 * ours->dist) ++exact_close;
    else ++differ;
  }
  std::printf("%s: nearest hits on %d rays: %d miss on both; %d hit on one side only; of the hits, %d agree with "
              "Embree's triangle to 1e-6 relative in double precision, %d do not; Embree's own single-precision t "
              "within 1e-6 relative for %d (largest difference %.1e)\n",
              f.name.c_str(), count, both_miss, one_side, exact_close, differ, float_close, worst_float);
#else
  (void)f, (void)count;
#endif
}

// The box index of a scene with the default big_mm, for comparison.
const rv::BoxIndex& default_index(Fixture& f) {
  static std::map<std::string, std::unique_ptr<rv::BoxIndex>> all;
  auto& slot = all[f.name];
  if (!slot) {
    std::vector<rv::Box> boxes;
    for (const auto& b : f.probe->index().boxes) boxes.push_back({{b[0], b[1], b[2]}, {b[3], b[4], b[5]}});
    slot = std::make_unique<rv::BoxIndex>(boxes);
  }
  return *slot;
}

void BM_BoxIndexDefault(benchmark::State& state, char which) {
  Fixture& f = fixture(which);
  const rv::BoxIndex& index = default_index(f);
  for (auto _ : state)
    for (const Ray& r : f.rays) benchmark::DoNotOptimize(index.reached(r.o, r.d, MAX_MM));
}

}  // namespace

int main(int argc, char** argv) {
  for (char which : {'A', 'B'}) {
    Fixture& f = fixture(which);
    std::printf("%s: %zu objects, %zu triangles; probe build %.1f ms (grids %.1f ms, box index %.2f ms); "
                "%zu boxes outside the tree (%zu with the default big_mm)",
                f.name.c_str(), f.scene.meshes.size(), f.scene.triangles, f.probe->grid_build_ms + f.probe->index_build_ms,
                f.probe->grid_build_ms, f.probe->index_build_ms, f.probe->index().big.size(), default_index(f).big.size());
#ifdef ORX_HAVE_EMBREE
    std::printf("; Embree rtcCommitScene %.1f ms (one thread)", f.embree->commit_ms);
#endif
    std::printf("\n");
    benchmark::RegisterBenchmark(("first/" + f.name).c_str(), BM_First, which)->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("box_index/" + f.name).c_str(), BM_BoxIndex, which)->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("box_index_default_big/" + f.name).c_str(), BM_BoxIndexDefault, which)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
#ifdef ORX_HAVE_EMBREE
    benchmark::RegisterBenchmark(("embree/" + f.name).c_str(), BM_Embree, which)->Iterations(2)->Unit(benchmark::kMillisecond);
#endif
  }
  benchmark::Initialize(&argc, argv);
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nOne iteration is %d rays: ns per ray = ms per iteration.\n", RAYS);
  for (char which : {'A', 'B'}) {
    Fixture& f = fixture(which);
    const auto first = reporter.ms.find("first/" + f.name + "/iterations:2");
    const auto index = reporter.ms.find("box_index/" + f.name + "/iterations:2");
    if (first == reporter.ms.end() || index == reporter.ms.end()) continue;
    std::printf("%s: first %.0f ns/ray = box index %.0f + triangle grids %.0f", f.name.c_str(), first->second,
                index->second, first->second - index->second);
#ifdef ORX_HAVE_EMBREE
    const auto embree = reporter.ms.find("embree/" + f.name + "/iterations:2");
    if (embree != reporter.ms.end())
      std::printf("; Embree %.0f ns/ray; ours / Embree %.1fx per ray; build %.1fx", embree->second,
                  first->second / embree->second,
                  (f.probe->grid_build_ms + f.probe->index_build_ms) / std::max(f.embree->commit_ms, 1e-9));
#endif
    std::printf("\n");
    orx_bench::print_ratio(reporter, f.name + ": Embree / first", "embree/" + f.name + "/iterations:2",
                           "first/" + f.name + "/iterations:2");
  }
#ifndef ORX_HAVE_EMBREE
  std::printf("Embree 3 was not found when this was built: no anchor (./orvex bench installs it).\n");
#endif
  for (char which : {'A', 'B'}) compare_hits(fixture(which), 200000);
  return 0;
}
