// Ray probing on the seeded scenes A (interior, 300 objects, 500 k triangles) and B (exterior
// site, 2,000 objects, 2 M triangles): 1 M incoherent rays from 50 eye points through
// SceneProbe::first (box index + the stand-in's per-object triangle grids), the box index's
// share alone, and the build times; against Embree 3 on the same triangles and rays
// (rtcIntersect1, rtcCommitScene, one build thread) when Embree is installed. The nearest hits
// of both are compared (t within 1e-6 relative).
//
// Then the host probe, MaxProbe, on the stand-in's demo room and on the demo room with a
// 1 M-triangle mesh in it (the heavy path): 1 M incoherent rays from 50 eye points with native
// grids (the stand-in's structure called directly) against Embree, each the quickest of three
// runs, with the box index's share; the grid builds against Embree's commit, the same probe
// through the scripting runtime split into box index, runtime calls and kernel, and 200 camera
// view readings cold and warm. Nearest hits agree with Embree to 1e-5 relative (it works in
// floats).
//
//   ./orvex bench            (installs Embree if missing)
//   build/bench/bench_ray_probe [--benchmark_filter=...]
//   build/bench/bench_ray_probe --host_only            (the host probe's rows alone)
//   build/bench/bench_ray_probe --index_only=avx512    (the box index's walk alone: portable, avx2, avx512)
// One iteration casts 1 M rays, so its milliseconds read as nanoseconds per ray.
#include "bench/bench_support.h"
#include "bench/support/embree_probe.h"
#include "bench/support/native_grid.h"
#include "bench/support/scene_probe.h"
#include "revirazo/orvex_revirazo_max.h"
#include "revirazo/orvex_viewgeo_max.h"
#include "standin/mesh_gen.h"
#include "standin/standin.h"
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
      RTCGeometry g = orx_bench::embree_triangles(device_, in);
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


// ---------------------------------------------------------------------------------------------
// The host probe on the demo room

namespace rm = orvex_revirazo_max;

const std::string DEMO_ROOM = std::string(ORX_SOURCE_DIR) + "/app/scenes/demo_room.json";
constexpr int RT_RAYS = 100000;  // through the runtime: fewer rays, the same eye points

double seconds_of(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The quickest of three runs: the machine is shared, and a slow run says nothing of the code.
double best_seconds_of(const std::function<void()>& work) {
  double best = INFINITY;
  for (int i = 0; i < 3; ++i) best = std::min(best, seconds_of(work));
  return best;
}

void host_rows(bool heavy) {
  auto host = standin::install_fresh();
  standin::Scene& scene = host->scene();
  scene.open(DEMO_ROOM);
  if (heavy) {
    auto n = scene.add_node("Editable_mesh", "GeometryClass", "Heavy_Sculpture", standin::Matrix3::translation({1200, -800, 500}));
    scene.set_mesh(*n, standin::make_sphere(450, 1002));
  }
  const std::string name = heavy ? "demo room + 1 M mesh" : "demo room";
  // Eye points inside the room, above the floor and below the ceiling.
  const std::vector<Ray> rays = incoherent_rays({{-2800, -2300, 300}, {2800, 2300, 2500}}, heavy ? 303 : 404);

  // Native grids: the probe's own cost.
  rm::set_grid_maker(orx_bench::native_grids(host->scene_ptr()));
  rm::free_grid_cache();
  rm::MaxProbe probe;
  // What the probe sees (hidden nodes and layers that are off are left out), for Embree too.
  std::vector<std::int64_t> visible;
  for (const rm::ItemPtr& it : *probe.items) visible.push_back(it->handle);
  const std::vector<standin::RayMeshInput> meshes = standin::scene_ray_inputs(scene, visible);
  std::size_t tris = 0;
  for (const auto& m : meshes) tris += m.mesh.triangles.size();
  std::printf("\n%s: %zu visible meshes, %zu triangles\n", name.c_str(), meshes.size(), tris);
  const double build_s = seconds_of([&] {
    for (const rm::ItemPtr& it : *probe.items) probe._grid(*it);
  });
  const double native_s = best_seconds_of([&] {
    for (const Ray& r : rays) benchmark::DoNotOptimize(probe.first(r.o, r.d, MAX_MM, true));
  });
  // The box index as `first` calls it: into one kept buffer; with the widest walk the processor
  // has, and with the portable one beside it.
  std::vector<std::pair<double, int>> reached;
  std::size_t candidates = 0;
  const auto index_walk = [&] {
    candidates = 0;
    for (const Ray& r : rays) {
      probe.index->reached(r.o, r.d, MAX_MM, reached);
      candidates += reached.size();
      benchmark::DoNotOptimize(reached.data());
    }
  };
  const double index_s = best_seconds_of(index_walk);
  using Walker = rv::BoxIndex::Walker;
  const char* widest = rv::BoxIndex::use_walker(Walker::Avx512) ? "AVX-512" : rv::BoxIndex::use_walker(Walker::Avx2) ? "AVX2" : "portable";
  rv::BoxIndex::use_walker(Walker::Portable);
  const double portable_s = best_seconds_of(index_walk);
  rv::BoxIndex::use_walker(Walker::Widest);
  const double native_ns = native_s * 1e9 / RAYS, index_ns = index_s * 1e9 / RAYS;
  std::printf("  MaxProbe.first, native grids   %7.0f ns/ray (box index %.0f + grids and probe %.0f); grid builds %.1f ms\n",
              native_ns, index_ns, native_ns - index_ns, build_s * 1e3);
  std::printf("  box index: %s walk; %.2f candidates per ray; the portable walk %.0f ns/ray\n", widest,
              static_cast<double>(candidates) / RAYS, portable_s * 1e9 / RAYS);
#ifdef ORX_HAVE_EMBREE
  Embree embree(meshes);
  const double embree_s = best_seconds_of([&] {
    for (const Ray& r : rays) benchmark::DoNotOptimize(embree.first(r));
  });
  const double embree_ns = embree_s * 1e9 / RAYS;
  std::printf("  Embree rtcIntersect1          %7.0f ns/ray; rtcCommitScene %.1f ms (one thread)\n", embree_ns, embree.commit_ms);
  std::printf("  native / Embree: %.2fx Embree's rays/s (goal >= 0.5x); builds %.2fx its commit (goal <= 2x)\n",
              embree_ns / native_ns, build_s * 1e3 / std::max(embree.commit_ms, 1e-9));
  int agree = 0, differ = 0, one_side = 0, misses = 0;
  for (int i = 0; i < 200000; ++i) {
    const Ray& r = rays[static_cast<std::size_t>(i)];
    const auto ours = probe.first(r.o, r.d, MAX_MM, true);
    const Embree::Found theirs = embree.first(r);
    if (!ours && theirs.t < 0) {
      ++misses;
      continue;
    }
    if (!ours || theirs.t < 0) {
      ++one_side;
      continue;
    }
    if (std::fabs(ours->dist - theirs.t) <= 1e-5 * ours->dist) ++agree;
    else ++differ;
  }
  std::printf("  nearest hits on 200000 rays: %d agree with Embree to 1e-5 relative, %d differ, %d hit on one side only, "
              "%d miss on both\n", agree, differ, one_side, misses);
#endif
  probe.release();

  // Through the scripting runtime: the same probe with the host's grid objects.
  long long calls = 0;
  rm::set_grid_maker(orx_bench::counted_grids(rm::host_grid, &calls));
  rm::free_grid_cache();
  rm::MaxProbe via_rt;
  const double rt_build_s = seconds_of([&] {
    for (const rm::ItemPtr& it : *via_rt.items) via_rt._grid(*it);
  });
  calls = 0;
  const double rt_s = seconds_of([&] {
    for (int i = 0; i < RT_RAYS; ++i) {
      const Ray& r = rays[static_cast<std::size_t>(i)];
      benchmark::DoNotOptimize(via_rt.first(r.o, r.d, MAX_MM, true));
    }
  });
  const double rt_ns = rt_s * 1e9 / RT_RAYS;
  const double per_ray = static_cast<double>(calls) / RT_RAYS;
  std::printf("  MaxProbe.first through rt      %7.0f ns/ray = box index %.0f + kernel %.0f + rt calls %.0f "
              "(%.1f grid calls per ray, %.0f ns per call); grid builds through rt %.1f ms\n",
              rt_ns, index_ns, native_ns - index_ns, rt_ns - native_ns, per_ray,
              per_ray > 0 ? (rt_ns - native_ns) / per_ray : 0.0, rt_build_s * 1e3);
  via_rt.release();

  // 200 camera readings: cold (list, grids and readings made) and warm (signatures cached).
  rm::set_grid_maker(nullptr);
  rm::free_grid_cache();
  orvex_viewgeo_max::forget();
  std::mt19937_64 rng(heavy ? 5 : 6);
  std::uniform_real_distribution<double> x(-2800, 2800), y(-2300, 2300), z(900, 1800), yaw(0, 360), pitch(-20, 20);
  std::vector<std::int64_t> cams;
  for (int i = 0; i < 200; ++i) {
    const double a = orvex_revirazo::radians(yaw(rng)), p = orvex_revirazo::radians(pitch(rng));
    const standin::Vec3 eye{x(rng), y(rng), z(rng)};
    const standin::Vec3 at = eye + standin::Vec3{std::cos(a) * std::cos(p), std::sin(a) * std::cos(p), std::sin(p)} * 1000.0;
    cams.push_back(scene.create_node("Physical", "Bench_Cam_" + std::to_string(i), standin::Matrix3::look_at(eye, at))->handle);
  }
  const double cold_s = seconds_of([&] {
    for (auto h : cams) benchmark::DoNotOptimize(orvex_viewgeo_max::read_camera(h));
  });
  const double warm_s = seconds_of([&] {
    for (auto h : cams) benchmark::DoNotOptimize(orvex_viewgeo_max::read_camera(h));
  });
  std::printf("  200 camera readings: cold %.1f ms (%.2f ms each), warm %.2f ms (%.1f us each)\n", cold_s * 1e3,
              cold_s * 1e3 / 200, warm_s * 1e3, warm_s * 1e6 / 200);
  standin::uninstall_all();
}

// The box index's walk alone on the demo room, `passes` times over the rays with the named walk:
// a steady loop for `perf stat` / `perf record`, nothing else in the process's profile.
int index_only(const std::string& walker, int passes) {
  using Walker = rv::BoxIndex::Walker;
  const std::map<std::string, Walker> names = {{"portable", Walker::Portable}, {"avx2", Walker::Avx2}, {"avx512", Walker::Avx512}};
  const auto named = names.find(walker);
  if (named == names.end() || !rv::BoxIndex::use_walker(named->second)) {
    std::fprintf(stderr, "no walk named %s on this processor (portable, avx2, avx512)\n", walker.c_str());
    return 2;
  }
  auto host = standin::install_fresh();
  host->scene().open(DEMO_ROOM);
  rm::set_grid_maker(orx_bench::native_grids(host->scene_ptr()));
  rm::MaxProbe probe;
  const std::vector<Ray> rays = incoherent_rays({{-2800, -2300, 300}, {2800, 2300, 2500}}, 404);
  std::vector<std::pair<double, int>> reached;
  std::size_t candidates = 0;
  const double s = seconds_of([&] {
    for (int p = 0; p < passes; ++p)
      for (const Ray& r : rays) {
        probe.index->reached(r.o, r.d, MAX_MM, reached);
        candidates += reached.size();
      }
  });
  std::printf("%s walk: %.1f ns/ray over %d passes, %.2f candidates per ray\n", walker.c_str(),
              s * 1e9 / RAYS / passes, passes, static_cast<double>(candidates) / RAYS / passes);
  standin::uninstall_all();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --index_only=<walk>: the box index's walk alone (portable, avx2, avx512), for profiles.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--index_only=", 0) == 0) return index_only(std::string(argv[i]).substr(13), 5);
  // --host_only: the host probe's rows alone.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--host_only") {
      host_rows(false);
      host_rows(true);
      return 0;
    }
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
  host_rows(false);
  host_rows(true);
  return 0;
}
