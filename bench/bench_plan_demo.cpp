// Plans the demo room's sofa through the stand-in's rays and writes one picture per planned
// shot (and per alternative), each rendered by the stand-in rasteriser from the shot's camera
// frame, to look at.
//
//   build/bench/bench_plan_demo [folder]      (default: plan_demo in the current folder)
#include "bench/support/plan_fixture.h"
#include "bench/support/scene_probe.h"
#include "revirazo/orvex_revirazo_planner.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <string>

namespace rv = orvex_revirazo;

namespace {

bool write_shot(const standin::RasterScene& scene, const rv::PlannedShot& shot, const QString& path) {
  QImage img = standin::render_scene(scene, orx_bench::raster_camera(shot), orx_bench::frame_size(shot, 960));
  return img.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plan_demo");
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot make the folder %s\n", folder.toLocal8Bit().constData());
    return 1;
  }
  orx_bench::open_demo();
  const orx_bench::PlanSubject sofa = orx_bench::demo_subject("Sofa");
  orx_bench::SceneProbe probe(*sofa.meshes, sofa.handles);
  const std::vector<rv::Sample> samples = rv::surface_samples(probe, sofa.bmin, sofa.bmax);
  rv::Planner planner(probe, sofa.bmin, sofa.bmax, samples);
  const rv::PlanResult plan = planner.plan();
  std::printf("%s\n", orx::dumps(rv::to_json(plan), {.indent = 1}).c_str());
  const standin::RasterScene scene = orx_bench::demo_drawables();
  int failed = 0;
  for (const rv::ShotEntry& e : plan.shots.entries) {
    if (!e.shot) {
      std::printf("%-10s no position\n", e.name.c_str());
      continue;
    }
    const QString path = folder + "/" + QString::fromStdString(e.name) + ".png";
    const bool ok = write_shot(scene, *e.shot, path);
    failed += !ok;
    std::printf("%-10s az %6.1f lens %4.0f mm score %.3f -> %s%s\n", e.name.c_str(), *e.shot->az, e.shot->lens_mm,
                *e.shot->score, path.toLocal8Bit().constData(), ok ? "" : " (not written)");
  }
  const rv::AlternativesResult alts = planner.alternatives();
  int n = 0;
  for (const rv::PlannedShot& a : alts.alts) {
    const QString path = folder + QString("/alt%1_%2_%3.png").arg(++n).arg(QString::fromStdString(*a.of), QString::fromStdString(*a.alt));
    const bool ok = write_shot(scene, a, path);
    failed += !ok;
    std::printf("alt %-6s of %-8s az %6.1f score %.3f -> %s\n", a.alt->c_str(), a.of->c_str(), *a.az, *a.score,
                path.toLocal8Bit().constData());
  }
  return failed ? 1 : 0;
}
