// The subject of a plan: the selected visible geometry (groups opened, site parts left out),
// its bounds in millimetres and points with normals on its surfaces.
#include "core/orx_numbers.h"
#include "revirazo/orvex_revirazo_max_p.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;
using orvex_revirazo::Sample;

namespace {

void add_node(const HostValue& node, std::vector<HostValue>& out, std::set<Key>& seen, const HostValue& geometry,
              const HostValue& target) {
  try {
    const Key handle = whole(rt.call("getHandleByAnim", node), "handle");
    if (seen.count(handle)) return;
    if (rt.call("superClassOf", node) == geometry && !(rt.call("classOf", node) == target) && _visible(node)) {
      seen.insert(handle);
      out.push_back(node);
    }
    for (const HostValue& child : items_of(node.get("children")))
      if (rt.call("isGroupMember", child).as_bool()) add_node(child, out, seen, geometry, target);
  } catch (...) {
    // The rest of this node is skipped; the caller goes on with its next node.
  }
}

}  // namespace

std::vector<HostValue> selected_targets() {
  std::vector<HostValue> out;
  std::set<Key> seen;
  const std::vector<HostValue> sel = items_of(rt.get("selection"));
  const HostValue geometry = rt.get("GeometryClass"), target = rt.get("TargetObject");
  for (const HostValue& node : sel) add_node(node, out, seen, geometry, target);
  return without_site(out);
}

std::vector<HostValue> without_site(const std::vector<HostValue>& nodes) {
  orx::Json& last = LAST_SITE_();
  last = orx::Json::object();
  if (nodes.size() < 2) return nodes;
  std::vector<Key> handles;
  std::set<Key> site;
  long long rays = 0;
  try {
    for (const HostValue& n : nodes) handles.push_back(whole(rt.call("getHandleByAnim", n), "handle"));
    MaxProbe probe(handles, nodes);
    try {
      site = orvex_revirazo::site_parts(probe, probe.parts());
    } catch (...) {
      probe.release();
      throw;
    }
    probe.release();
    rays = probe.rays;
  } catch (...) {
    return nodes;
  }
  if (site.empty()) return nodes;
  last["left_out"] = static_cast<long long>(site.size());
  last["rays"] = rays;
  std::vector<HostValue> out;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!site.count(handles[i])) out.push_back(nodes[i]);
  return out;
}

std::pair<Vector, Vector> selection_bounds(const std::vector<HostValue>& nodes, double mm) {
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (const HostValue& n : nodes) {
    const Vector a = vec_mul(n.get("min"), 1.0), b = vec_mul(n.get("max"), 1.0);
    for (int k = 0; k < 3; ++k) {
      const double v = a[k] * mm;
      if (v < lo[k]) lo[k] = v;
    }
    for (int k = 0; k < 3; ++k) {
      const double v = b[k] * mm;
      if (v > hi[k]) hi[k] = v;
    }
  }
  return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
}

std::vector<Sample> selection_samples(const std::vector<HostValue>& nodes, double mm, double pool,
                                      std::optional<double> keep, std::int64_t seed, Probe* probe) {
  std::optional<long long> keep_n;
  if (keep) keep_n = whole(*keep, "keep");
  if (probe) {
    long long total = 0;
    std::set<std::string> classes;
    for (const HostValue& n : nodes) {
      try {
        total += whole(rt.call("getPolygonCount", n).as_array().at(0), "polygon count");
        classes.insert(rt.call("classOf", n).text());
      } catch (...) {
      }
    }
    orx::Json& last = LAST_SAMPLES_();
    last = orx::Json::object();
    last["faces"] = total;
    last["method"] = "faces";
    last["classes"] = orx::Json::array();
    for (const std::string& c : classes) last["classes"].push_back(c);
    const bool unusual = std::any_of(classes.begin(), classes.end(), [](const std::string& c) {
      return std::find(PLAIN_MESH_CLASSES.begin(), PLAIN_MESH_CLASSES.end(), c) == PLAIN_MESH_CLASSES.end();
    });
    if (keep_n && *keep_n <= 0) return {};
    if (total > HEAVY_SELECTION_FACES || (unusual && total > UNUSUAL_HEAVY_FACES)) {
      const auto [bmin, bmax] = selection_bounds(nodes, mm);
      std::vector<Sample> found = orvex_revirazo::surface_samples(*probe, bmin, bmax, 96, 300, seed);
      if (!found.empty()) {
        last["method"] = "rays";
        return found;
      }
    }
  }
  if (keep_n && *keep_n <= 0) return {};

  orvex_revirazo::Random rng(seed);
  struct Mesh {
    HostValue mesh;
    long long nf;
  };
  std::vector<Mesh> meshes;
  long long total = 0;
  for (const HostValue& n : nodes) {
    try {
      HostValue m = rt.call("snapshotAsMesh", n);
      const long long nf = whole(rt.call("getNumFaces", m), "face count");
      if (nf > 0) {
        meshes.push_back({m, nf});
        total += nf;
      }
    } catch (...) {
    }
  }
  struct Candidate {
    double area;
    Vector point, normal;
  };
  std::vector<Candidate> cands;
  for (const Mesh& m : meshes) {
    long long want = whole(orvex_revirazo::round_half_even(pool * static_cast<double>(m.nf) / static_cast<double>(total), 0), "sample count");
    want = std::min(std::max(want, 8LL), m.nf);
    std::vector<long long> faces;
    if (want < m.nf) {
      // Distinct triangle numbers, uniformly and without replacement, in the order drawn.
      std::unordered_set<long long> taken;
      while (static_cast<long long>(faces.size()) < want) {
        const long long i = 1 + static_cast<long long>(rng.random() * static_cast<double>(m.nf));
        if (i <= m.nf && taken.insert(i).second) faces.push_back(i);
      }
    } else {
      for (long long i = 1; i <= m.nf; ++i) faces.push_back(i);
    }
    for (long long i : faces) {
      try {
        const HostValue f = rt.call("getFace", m.mesh, i);
        Vector c[3];
        const char* axes[3] = {"x", "y", "z"};
        for (int k = 0; k < 3; ++k)
          c[k] = vec_mul(rt.call("getVert", m.mesh, whole(f.get(axes[k]), "vertex number")), 1.0);
        const Vector nrm = vec_mul(rt.call("getFaceNormal", m.mesh, i), 1.0);
        using namespace orvex_revirazo;
        const Vector e = sub(c[1], c[0]), g = sub(c[2], c[0]);
        const double area = 0.5 * length(cross(e, g)) * mm * mm;
        const Vector p{(c[0].x + c[1].x + c[2].x) / 3.0 * mm, (c[0].y + c[1].y + c[2].y) / 3.0 * mm,
                       (c[0].z + c[1].z + c[2].z) / 3.0 * mm};
        cands.push_back({area, p, unit(nrm)});
      } catch (...) {
      }
    }
    try {
      rt.call("free", m.mesh);
    } catch (...) {
    }
  }
  std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.area > b.area; });
  std::vector<Sample> out;
  for (const Candidate& c : cands) {
    if (keep_n && static_cast<long long>(out.size()) >= *keep_n) break;
    out.push_back({c.point, c.normal});
  }
  return out;
}

}  // namespace orvex_revirazo_max
