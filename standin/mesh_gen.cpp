#include "standin/mesh_gen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace standin {

namespace {

using Tri = std::array<int, 3>;

// A quad a-b-c-d (counter-clockwise seen from the side it faces) as two triangles.
void quad(Mesh& m, int a, int b, int c, int d) {
  m.triangles.push_back(Tri{a, b, c});
  m.triangles.push_back(Tri{a, c, d});
}

int add(Mesh& m, const Vec3& v) {
  m.vertices.push_back(v);
  return static_cast<int>(m.vertices.size()) - 1;
}

void flip_all(Mesh& m) {
  for (auto& t : m.triangles) std::swap(t[1], t[2]);
}

}  // namespace

Mesh make_box(double length, double width, double height) {
  Mesh m;
  const double x = width / 2.0, y = length / 2.0, h = height;
  // Bottom four (0..3) then top four (4..7), counter-clockwise seen from above.
  const Vec3 corners[8] = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0},
                           {-x, -y, h}, {x, -y, h}, {x, y, h}, {-x, y, h}};
  // Each face gets its own four vertices, so that per-vertex data (if any is added) stays flat.
  const int faces[6][4] = {
      {0, 3, 2, 1},  // bottom (-z)
      {4, 5, 6, 7},  // top (+z)
      {0, 1, 5, 4},  // front (-y)
      {1, 2, 6, 5},  // right (+x)
      {2, 3, 7, 6},  // back (+y)
      {3, 0, 4, 7},  // left (-x)
  };
  for (const auto& f : faces) {
    const int a = add(m, corners[f[0]]), b = add(m, corners[f[1]]), c = add(m, corners[f[2]]),
              d = add(m, corners[f[3]]);
    quad(m, a, b, c, d);
  }
  // Negative sizes mirror the box; an odd number of mirrors turns the faces inside out.
  const int negatives = (length < 0) + (width < 0) + (height < 0);
  if (negatives % 2 == 1) flip_all(m);
  return m;
}

Mesh make_plane(double length, double width, int length_segs, int width_segs) {
  Mesh m;
  const int nx = std::max(1, width_segs), ny = std::max(1, length_segs);
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      add(m, {-width / 2.0 + width * i / nx, -length / 2.0 + length * j / ny, 0.0});
  auto at = [&](int i, int j) { return j * (nx + 1) + i; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) quad(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
  if ((length < 0) != (width < 0)) flip_all(m);
  return m;
}

Mesh make_sphere(double radius, int segments) {
  Mesh m;
  const int around = std::max(4, segments);
  const int rings = std::max(2, around / 2);
  const double pi = std::numbers::pi;
  const int top = add(m, {0, 0, radius});
  // Rings 1..rings-1 from the top down, `around` vertices each.
  for (int r = 1; r < rings; ++r) {
    const double phi = pi * r / rings;  // from the +z pole
    for (int s = 0; s < around; ++s) {
      const double theta = 2.0 * pi * s / around;
      add(m, {radius * std::sin(phi) * std::cos(theta), radius * std::sin(phi) * std::sin(theta), radius * std::cos(phi)});
    }
  }
  const int bottom = add(m, {0, 0, -radius});
  auto ring = [&](int r, int s) { return 1 + (r - 1) * around + (s % around); };
  for (int s = 0; s < around; ++s) m.triangles.push_back(Tri{top, ring(1, s), ring(1, s + 1)});
  for (int r = 1; r < rings - 1; ++r)
    for (int s = 0; s < around; ++s) quad(m, ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), ring(r, s + 1));
  for (int s = 0; s < around; ++s) m.triangles.push_back(Tri{bottom, ring(rings - 1, s + 1), ring(rings - 1, s)});
  if (radius < 0) flip_all(m);
  return m;
}

Mesh make_cylinder(double radius, double height, int sides) {
  Mesh m;
  const int n = std::max(3, sides);
  const double pi = std::numbers::pi;
  // Side vertices: bottom ring 0..n-1, top ring n..2n-1; caps get their own rings and centres.
  for (int z = 0; z < 2; ++z)
    for (int s = 0; s < n; ++s) {
      const double t = 2.0 * pi * s / n;
      add(m, {radius * std::cos(t), radius * std::sin(t), z * height});
    }
  for (int s = 0; s < n; ++s) quad(m, s, (s + 1) % n, n + (s + 1) % n, n + s);
  const int bc = add(m, {0, 0, 0});
  const int tc = add(m, {0, 0, height});
  const int bring = static_cast<int>(m.vertices.size());
  for (int s = 0; s < n; ++s) add(m, m.vertices[static_cast<std::size_t>(s)]);
  const int tring = static_cast<int>(m.vertices.size());
  for (int s = 0; s < n; ++s) add(m, m.vertices[static_cast<std::size_t>(n + s)]);
  for (int s = 0; s < n; ++s) {
    m.triangles.push_back(Tri{bc, bring + (s + 1) % n, bring + s});
    m.triangles.push_back(Tri{tc, tring + s, tring + (s + 1) % n});
  }
  // A negative radius turns the ring half a turn (no mirror); a negative height mirrors.
  if (height < 0) flip_all(m);
  return m;
}

std::optional<Bounds> mesh_bounds(const Mesh& mesh, const Matrix3& transform) {
  if (mesh.triangles.empty()) return std::nullopt;
  std::optional<Bounds> b;
  for (const auto& t : mesh.triangles)
    for (int i : t) {
      if (i < 0 || static_cast<std::size_t>(i) >= mesh.vertices.size()) continue;
      const Vec3 p = transform.apply_point(mesh.vertices[static_cast<std::size_t>(i)]);
      if (!b) b = Bounds{p, p};
      else b = Bounds{min_of(b->min, p), max_of(b->max, p)};
    }
  return b;
}

Mesh transformed(const Mesh& mesh, const Matrix3& transform) {
  Mesh out;
  out.vertices.reserve(mesh.vertices.size());
  for (const Vec3& v : mesh.vertices) out.vertices.push_back(transform.apply_point(v));
  out.triangles = mesh.triangles;
  if (transform.determinant() < 0) flip_all(out);
  return out;
}

void append(Mesh& into, const Mesh& part) {
  const int base = static_cast<int>(into.vertices.size());
  into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
  into.triangles.reserve(into.triangles.size() + part.triangles.size());
  for (const auto& t : part.triangles) into.triangles.push_back(Tri{t[0] + base, t[1] + base, t[2] + base});
}

Vec3 face_normal(const Mesh& mesh, std::size_t i) {
  const auto& t = mesh.triangles.at(i);
  const Vec3& a = mesh.vertices.at(static_cast<std::size_t>(t[0]));
  const Vec3& b = mesh.vertices.at(static_cast<std::size_t>(t[1]));
  const Vec3& c = mesh.vertices.at(static_cast<std::size_t>(t[2]));
  return normalize(cross(b - a, c - a));
}

}  // namespace standin
