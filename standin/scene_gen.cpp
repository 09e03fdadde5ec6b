#include "standin/scene_gen.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace standin {

namespace {

class Builder {
 public:
  explicit Builder(std::uint64_t seed) : rng_(seed) {}

  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::int64_t add(Mesh mesh, const Matrix3& transform) {
    const std::int64_t handle = static_cast<std::int64_t>(out.meshes.size()) + 1;
    out.triangles += mesh.triangles.size();
    out.meshes.push_back({handle, std::move(mesh), transform});
    return handle;
  }
  // Stands a mesh at (x, y, z), turned about z.
  std::int64_t place(Mesh mesh, double x, double y, double z, double turn_deg = 0.0) {
    return add(std::move(mesh), Matrix3::rotation_z(turn_deg) * Matrix3::translation({x, y, z}));
  }
  // A plane of about `triangles` triangles (a rug, a paving) lying at height z.
  std::int64_t top_up(std::size_t triangles, double length, double width, double x, double y, double z) {
    const int n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2.0)));
    const int m = std::max(1, static_cast<int>(triangles / (2 * static_cast<std::size_t>(n))));
    return place(make_plane(length, width, n, m), x, y, z);
  }

  GeneratedScene out;

 private:
  std::mt19937_64 rng_;
};

int sphere_segments(std::size_t triangles) {
  // A UV sphere of s segments has s * (s - 2) triangles (s even).
  int s = static_cast<int>(std::sqrt(static_cast<double>(triangles))) + 1;
  return s + (s % 2);
}

// Gentle hills of the site, in mm.
double terrain_z(double x, double y) { return 1500.0 * std::sin(x / 37000.0) * std::cos(y / 29000.0) + 400.0 * std::sin((x + y) / 9000.0); }

}  // namespace

GeneratedScene make_scene_a(std::uint64_t seed) {
  constexpr int OBJECTS = 300;
  constexpr std::size_t TRIANGLES = 500000;
  constexpr double HX = 6000, HY = 4500, H = 3000;
  Builder b(seed);
  // The shell: floor, ceiling and four walls, all boxes.
  b.place(make_box(2 * HY, 2 * HX, 150), 0, 0, -150);
  b.place(make_box(2 * HY, 2 * HX, 150), 0, 0, H);
  b.place(make_box(2 * HY, 150, H), -HX - 75, 0, 0);
  b.place(make_box(2 * HY, 150, H), HX + 75, 0, 0);
  b.place(make_box(150, 2 * HX, H), 0, -HY - 75, 0);
  b.place(make_box(150, 2 * HX, H), 0, HY + 75, 0);
  // The subject: a heavy sculpture on a plinth.
  b.out.subject.push_back(b.place(make_box(900, 900, 800), 1500, 500, 0));
  b.out.subject.push_back(b.place(make_sphere(500, sphere_segments(300000)), 1500, 500, 1300));
  // Furniture: boxes, cylinders and spheres of moderate weight, all but one object.
  while (static_cast<int>(b.out.meshes.size()) < OBJECTS - 1) {
    const double x = b.uniform(-HX + 400, HX - 400), y = b.uniform(-HY + 400, HY - 400), turn = b.uniform(0, 360);
    const int kind = b.pick(0, 9);
    if (kind < 4) {
      const double h = b.uniform(300, 2200);
      b.place(make_box(b.uniform(300, 1800), b.uniform(300, 1800), h), x, y, kind == 0 ? b.uniform(0, H - h) : 0.0, turn);
    } else if (kind < 7) {
      b.place(make_cylinder(b.uniform(40, 400), b.uniform(300, 2500), b.pick(24, 96)), x, y, 0.0, turn);
    } else {
      const double r = b.uniform(100, 450);
      b.place(make_sphere(r, 2 * b.pick(12, 30)), x, y, b.uniform(r, H - r), turn);
    }
  }
  // A finely meshed rug brings the count to the total.
  b.top_up(TRIANGLES > b.out.triangles ? TRIANGLES - b.out.triangles : 2, 2400, 3600, -2500, -1500, 1.0);
  b.out.eye_region = {{-HX + 300, -HY + 300, 300}, {HX - 300, HY - 300, H - 300}};
  return std::move(b.out);
}

GeneratedScene make_scene_b(std::uint64_t seed) {
  constexpr int OBJECTS = 2000;
  constexpr std::size_t TRIANGLES = 2000000;
  constexpr double HALF = 200000;
  Builder b(seed);
  // The terrain: a hilly grid of about 180,000 triangles.
  Mesh ground = make_plane(2 * HALF, 2 * HALF, 300, 300);
  for (Vec3& v : ground.vertices) v.z = terrain_z(v.x, v.y);
  b.add(std::move(ground), Matrix3::identity());
  // The subject: a building in the middle, and its neighbours around it.
  b.out.subject.push_back(b.place(make_box(30000, 40000, 18000), 0, 0, terrain_z(0, 0) - 500));
  for (int i = 0; i < 150; ++i) {
    const double x = b.uniform(-HALF * 0.8, HALF * 0.8), y = b.uniform(-HALF * 0.8, HALF * 0.8);
    if (std::fabs(x) < 40000 && std::fabs(y) < 40000) continue;
    b.place(make_box(b.uniform(8000, 40000), b.uniform(8000, 40000), b.uniform(3000, 60000)), x, y, terrain_z(x, y) - 500,
            b.uniform(0, 90));
  }
  // Five detailed statues.
  for (int i = 0; i < 5; ++i) {
    const double x = -30000.0 + 15000.0 * i, y = -30000;
    b.place(make_sphere(1200, sphere_segments(120000)), x, y, terrain_z(x, y) + 1500);
  }
  // Trees (a trunk and a crown each), cars and lamps fill the rest.
  while (static_cast<int>(b.out.meshes.size()) < OBJECTS - 1) {
    const double x = b.uniform(-HALF, HALF), y = b.uniform(-HALF, HALF), z = terrain_z(x, y);
    const int kind = b.pick(0, 9);
    if (kind < 6 && static_cast<int>(b.out.meshes.size()) < OBJECTS - 2) {
      const double h = b.uniform(2500, 8000);
      b.place(make_cylinder(b.uniform(120, 400), h, 16), x, y, z);
      b.place(make_sphere(b.uniform(1500, 4000), 2 * b.pick(16, 24)), x, y, z + h + 1000);
    } else if (kind < 8) {
      b.place(make_box(b.uniform(1700, 2000), b.uniform(4000, 5000), 1500), x, y, z, b.uniform(0, 360));
    } else {
      b.place(make_cylinder(80, b.uniform(4000, 9000), 32), x, y, z);
    }
  }
  b.top_up(TRIANGLES > b.out.triangles ? TRIANGLES - b.out.triangles : 2, 60000, 40000, 60000, 60000,
           terrain_z(60000, 60000) + 1500);
  b.out.eye_region = {{-HALF * 0.6, -HALF * 0.6, 1600}, {HALF * 0.6, HALF * 0.6, 30000}};
  return std::move(b.out);
}

}  // namespace standin
