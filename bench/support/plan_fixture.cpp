#include "bench/support/plan_fixture.h"

#include "standin/mesh_gen.h"
#include "standin/scene.h"
#include "standin/scene_gen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace orx_bench {

namespace rv = orvex_revirazo;

namespace {

std::shared_ptr<standin::Scene>& demo_slot() {
  static std::shared_ptr<standin::Scene> scene;
  return scene;
}

standin::Scene& demo_scene() {
  if (!demo_slot()) throw std::logic_error("open_demo() first");
  return *demo_slot();
}

void descendants(const standin::Scene& s, const standin::Node& n, std::vector<std::int64_t>& out) {
  out.push_back(n.handle);
  for (const auto& c : s.children(n)) descendants(s, *c, out);
}

PlanSubject boxed(std::string name, std::string mode, const std::vector<standin::RayMeshInput>& meshes,
                  std::vector<std::int64_t> handles) {
  PlanSubject out{std::move(name), std::move(mode), &meshes, std::move(handles), {}, {}};
  bool first = true;
  for (const standin::RayMeshInput& m : meshes) {
    if (std::find(out.handles.begin(), out.handles.end(), m.node) == out.handles.end()) continue;
    const std::optional<standin::Bounds> b = standin::mesh_bounds(m.mesh, m.transform);
    if (!b) continue;
    const rv::Vector lo{b->min.x, b->min.y, b->min.z}, hi{b->max.x, b->max.y, b->max.z};
    out.bmin = first ? lo : rv::Vector{std::min(out.bmin.x, lo.x), std::min(out.bmin.y, lo.y), std::min(out.bmin.z, lo.z)};
    out.bmax = first ? hi : rv::Vector{std::max(out.bmax.x, hi.x), std::max(out.bmax.y, hi.y), std::max(out.bmax.z, hi.z)};
    first = false;
  }
  return out;
}

}  // namespace

void open_demo(const std::string& path) {
  if (demo_slot()) return;
  auto s = standin::Scene::create();
  standin::attach_raster(*s);
  s->open(path);
  demo_slot() = s;
}

const std::vector<standin::RayMeshInput>& demo_meshes() {
  static const std::vector<standin::RayMeshInput> m = standin::scene_ray_inputs(demo_scene());
  return m;
}

standin::RasterScene demo_drawables() {
  standin::DrawSettings d;
  d.render = true;
  return standin::scene_drawables(demo_scene(), d);
}

PlanSubject demo_subject(const std::string& group) {
  const standin::Scene& s = demo_scene();
  std::vector<std::int64_t> handles;
  if (const auto node = s.node_by_name(group, true)) descendants(s, *node, handles);
  return boxed("demo " + group, "interior", demo_meshes(), handles);
}

PlanSubject scene_a_subject() {
  static const standin::GeneratedScene a = standin::make_scene_a();
  return boxed("scene A sculpture", "interior", a.meshes, a.subject);
}

PlanSubject scene_b_subject() {
  static const standin::GeneratedScene b = standin::make_scene_b();
  return boxed("scene B building", "auto", b.meshes, b.subject);
}

standin::RasterCamera raster_camera(const rv::PlannedShot& shot) {
  const rv::CameraFrame f = rv::camera_frame(shot);
  const rv::Vector back = rv::unit(rv::sub(f.eye, f.target));
  const rv::Vector right = rv::unit(rv::cross(f.up, back));
  standin::RasterCamera cam;
  cam.transform = standin::Matrix3({right.x, right.y, right.z}, {f.up.x, f.up.y, f.up.z}, {back.x, back.y, back.z},
                                   {f.eye.x, f.eye.y, f.eye.z});
  cam.fov = f.fov_h_deg;
  // The shot's shift is in half frame heights, positive moving the frame down; the
  // rasteriser's is a share of the frame's width, positive moving it up.
  cam.shift_y = -f.shift / (2.0 * f.aspect);
  if (f.clip_mm) cam.near_clip = *f.clip_mm;
  return cam;
}

QSize frame_size(const rv::PlannedShot& shot, int width) {
  return {width, std::max(1, static_cast<int>(std::lround(width / shot.aspect)))};
}

std::map<std::int64_t, long long> object_pixels(const std::vector<standin::RayMeshInput>& meshes,
                                                const rv::PlannedShot& shot, int width) {
  // Each node drawn flat in a colour of its own: full ambient light, no sun.
  standin::RasterScene scene;
  scene.lighting.ambient = 1.0;
  scene.lighting.sun = 0.0;
  std::map<QRgb, std::int64_t> by_colour;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const QRgb id = 0xff000000u | static_cast<QRgb>(i + 1);
    scene.meshes.push_back({meshes[i].node, &meshes[i].mesh, meshes[i].transform, id});
    by_colour[id] = meshes[i].node;
  }
  const QImage img = standin::render_scene(scene, raster_camera(shot), frame_size(shot, width), {1});
  std::map<std::int64_t, long long> out;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const auto it = by_colour.find(row[x] | 0xff000000u);
      ++out[it == by_colour.end() ? 0 : it->second];
    }
  }
  return out;
}

}  // namespace orx_bench
