// The planner's outside ray anchor: a Probe over the same world triangles in Embree 3 scenes
// (rtcIntersect1, one thread). Three scenes answer the three kinds of query: everything
// (`keep_target`), everything but the subject (plain `first`), the subject alone
// (`first_on_target`). Distances and normals are worked out again in double precision on the
// triangle Embree found, as the stand-in's grids report them, so that plans can be compared.
// Only for benchmarks built with ORX_HAVE_EMBREE.
#pragma once

#ifdef ORX_HAVE_EMBREE

#include "revirazo/orvex_revirazo.h"
#include "standin/mesh_gen.h"
#include "standin/rays.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace orx_bench {

// A committed Embree triangle geometry holding one stand-in mesh in world space. The caller
// attaches it and releases its own reference.
inline RTCGeometry embree_triangles(RTCDevice device, const standin::RayMeshInput& in) {
  RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                        3 * sizeof(float), in.mesh.vertices.size()));
  for (std::size_t i = 0; i < in.mesh.vertices.size(); ++i) {
    const standin::Vec3 p = in.transform.apply_point(in.mesh.vertices[i]);
    v[3 * i] = static_cast<float>(p.x), v[3 * i + 1] = static_cast<float>(p.y), v[3 * i + 2] = static_cast<float>(p.z);
  }
  auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                           3 * sizeof(unsigned), in.mesh.triangles.size()));
  for (std::size_t i = 0; i < in.mesh.triangles.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) t[3 * i + k] = static_cast<unsigned>(in.mesh.triangles[i][k]);
  rtcCommitGeometry(g);
  return g;
}

class EmbreeProbe : public orvex_revirazo::Probe {
 public:
  EmbreeProbe(const std::vector<standin::RayMeshInput>& meshes, const std::vector<std::int64_t>& selected) {
    device_ = rtcNewDevice("threads=1");
    if (!device_) throw std::runtime_error("Embree: no device");
    const std::unordered_set<std::int64_t> targets(selected.begin(), selected.end());
    const auto t0 = std::chrono::steady_clock::now();
    for (Scene& s : scenes_) s.scene = rtcNewScene(device_);
    for (const standin::RayMeshInput& in : meshes) {
      if (in.mesh.triangles.empty()) continue;
      const std::optional<standin::Bounds> b = standin::mesh_bounds(in.mesh, in.transform);
      Object obj{&in, b ? b->max.z - b->min.z : 0.0, b ? std::max(b->max.x - b->min.x, b->max.y - b->min.y) : 0.0,
                 targets.count(in.node) > 0};
      objects_.push_back(obj);
      const std::size_t id = objects_.size() - 1;
      attach(scenes_[ALL], in, id);
      attach(scenes_[obj.selected ? TARGETS : OTHERS], in, id);
    }
    for (Scene& s : scenes_) rtcCommitScene(s.scene);
    build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  ~EmbreeProbe() override {
    for (Scene& s : scenes_) rtcReleaseScene(s.scene);
    rtcReleaseDevice(device_);
  }
  EmbreeProbe(const EmbreeProbe&) = delete;
  EmbreeProbe& operator=(const EmbreeProbe&) = delete;

  std::optional<orvex_revirazo::Hit> first(const orvex_revirazo::Vector& o, const orvex_revirazo::Vector& d,
                                           double max_mm, bool keep_target = false) override {
    return cast(scenes_[keep_target ? ALL : OTHERS], o, d, max_mm);
  }
  bool offers_first_on_target() const override { return true; }
  std::optional<orvex_revirazo::Hit> first_on_target(const orvex_revirazo::Vector& o, const orvex_revirazo::Vector& d,
                                                     double max_mm) override {
    return cast(scenes_[TARGETS], o, d, max_mm);
  }

  double build_ms = 0.0;

 private:
  enum { ALL, OTHERS, TARGETS };
  struct Object {
    const standin::RayMeshInput* in;
    double height_mm, span_mm;
    bool selected;
  };
  struct Scene {
    RTCScene scene = nullptr;
    std::vector<std::size_t> objects;  // by geometry id
  };

  void attach(Scene& s, const standin::RayMeshInput& in, std::size_t object) {
    RTCGeometry g = embree_triangles(device_, in);
    const unsigned id = rtcAttachGeometry(s.scene, g);
    if (s.objects.size() <= id) s.objects.resize(id + 1);
    s.objects[id] = object;
    rtcReleaseGeometry(g);
  }

  std::optional<orvex_revirazo::Hit> cast(const Scene& s, const orvex_revirazo::Vector& o,
                                          const orvex_revirazo::Vector& dir, double max_mm) {
    ++rays;
    const orvex_revirazo::Vector d = orvex_revirazo::unit(dir);
    if (!(max_mm > 0.0) || orvex_revirazo::length(d) < 0.5) return std::nullopt;
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh{};
    rh.ray.org_x = static_cast<float>(o.x), rh.ray.org_y = static_cast<float>(o.y), rh.ray.org_z = static_cast<float>(o.z);
    rh.ray.dir_x = static_cast<float>(d.x), rh.ray.dir_y = static_cast<float>(d.y), rh.ray.dir_z = static_cast<float>(d.z);
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = static_cast<float>(std::min(max_mm, 1e30));
    rh.ray.mask = 0xffffffffu;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(s.scene, &ctx, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return std::nullopt;
    const Object& obj = objects_[s.objects[rh.hit.geomID]];
    const auto& tri = obj.in->mesh.triangles[rh.hit.primID];
    auto corner = [&](std::size_t k) { return obj.in->transform.apply_point(obj.in->mesh.vertices[static_cast<std::size_t>(tri[k])]); };
    const standin::Vec3 a = corner(0), b = corner(1), c = corner(2);
    const std::optional<double> t = standin::ray_triangle({o.x, o.y, o.z}, {d.x, d.y, d.z}, a, b, c);
    const double dist = t ? *t : static_cast<double>(rh.ray.tfar);
    if (dist > max_mm) return std::nullopt;
    const standin::Vec3 n = standin::normalize(standin::cross(b - a, c - a));
    return orvex_revirazo::Hit{dist, orvex_revirazo::add(o, orvex_revirazo::mul(d, dist)), orvex_revirazo::Vector{n.x, n.y, n.z},
                               obj.height_mm, obj.selected, true, obj.span_mm, obj.in->node};
  }

  RTCDevice device_ = nullptr;
  std::array<Scene, 3> scenes_{};
  std::vector<Object> objects_;
};

}  // namespace orx_bench

#endif  // ORX_HAVE_EMBREE
