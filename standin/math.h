// Small vector and matrix types of the stand-in host.
//
// They follow the host's conventions: a point is a row vector and a transform is a 4x3 matrix
// whose rows 1 to 3 are the local x, y and z axes in world space and whose row 4 is the
// position. A point p goes to p.x * row1 + p.y * row2 + p.z * row3 + row4, and `a * b` means
// "first a, then b". A camera looks along minus its third row; its second row is up.
#pragma once

#include <array>
#include <cmath>

namespace standin {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;

  constexpr Vec3() = default;
  constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
  constexpr Vec3 operator/(double k) const { return {x / k, y / k, z / k}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  constexpr bool operator==(const Vec3&) const = default;

  constexpr double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

inline constexpr Vec3 operator*(double k, const Vec3& v) { return v * k; }
inline constexpr double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3& v) { return std::sqrt(dot(v, v)); }
// The unit vector along v; the zero vector stays zero.
inline Vec3 normalize(const Vec3& v) {
  const double l = length(v);
  return l > 0.0 ? v / l : Vec3{};
}
inline Vec3 min_of(const Vec3& a, const Vec3& b) {
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
inline Vec3 max_of(const Vec3& a, const Vec3& b) {
  return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

struct Matrix3 {
  std::array<Vec3, 4> rows{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, 0}};

  constexpr Matrix3() = default;
  constexpr Matrix3(const Vec3& r1, const Vec3& r2, const Vec3& r3, const Vec3& r4) : rows{r1, r2, r3, r4} {}

  static constexpr Matrix3 identity() { return {}; }
  static constexpr Matrix3 translation(const Vec3& p) { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, p}; }
  static Matrix3 rotation_x(double deg) { return rotation_about(0, deg); }
  static Matrix3 rotation_y(double deg) { return rotation_about(1, deg); }
  static Matrix3 rotation_z(double deg) { return rotation_about(2, deg); }
  // The transform of a viewer at `eye` looking at `target`: row3 points back from the target,
  // row1 to the right, row2 up (as close to `up` as the direction allows).
  static Matrix3 look_at(const Vec3& eye, const Vec3& target, const Vec3& up = {0, 0, 1}) {
    Vec3 back = normalize(eye - target);
    Vec3 right = normalize(cross(up, back));
    if (length(right) == 0.0) right = normalize(cross(Vec3{0, 1, 0}, back));  // looking straight up or down
    return {right, cross(back, right), back, eye};
  }

  Vec3& operator[](int i) { return rows[static_cast<std::size_t>(i)]; }
  const Vec3& operator[](int i) const { return rows[static_cast<std::size_t>(i)]; }
  const Vec3& position() const { return rows[3]; }

  // Direction (no translation) and point transforms.
  constexpr Vec3 apply_vector(const Vec3& v) const { return rows[0] * v.x + rows[1] * v.y + rows[2] * v.z; }
  constexpr Vec3 apply_point(const Vec3& p) const { return apply_vector(p) + rows[3]; }

  // First this, then `b`.
  constexpr Matrix3 operator*(const Matrix3& b) const {
    return {b.apply_vector(rows[0]), b.apply_vector(rows[1]), b.apply_vector(rows[2]), b.apply_point(rows[3])};
  }
  constexpr bool operator==(const Matrix3&) const = default;

  double determinant() const { return dot(rows[0], cross(rows[1], rows[2])); }

  // The inverse of the affine transform; a singular matrix gives the identity.
  Matrix3 inverse() const {
    const double det = determinant();
    if (det == 0.0 || !std::isfinite(det)) return identity();
    // Columns of the inverse 3x3 are the cross products of the rows, over the determinant.
    const Vec3 c0 = cross(rows[1], rows[2]) / det;
    const Vec3 c1 = cross(rows[2], rows[0]) / det;
    const Vec3 c2 = cross(rows[0], rows[1]) / det;
    Matrix3 inv({c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}, {});
    inv.rows[3] = -inv.apply_vector(rows[3]);
    return inv;
  }

  // The 12 numbers row by row.
  std::array<double, 12> numbers() const {
    return {rows[0].x, rows[0].y, rows[0].z, rows[1].x, rows[1].y, rows[1].z,
            rows[2].x, rows[2].y, rows[2].z, rows[3].x, rows[3].y, rows[3].z};
  }
  static Matrix3 from_numbers(const std::array<double, 12>& n) {
    return {{n[0], n[1], n[2]}, {n[3], n[4], n[5]}, {n[6], n[7], n[8]}, {n[9], n[10], n[11]}};
  }

 private:
  static Matrix3 rotation_about(int axis, double deg) {
    const double r = deg * 3.14159265358979323846 / 180.0, c = std::cos(r), s = std::sin(r);
    switch (axis) {
      case 0: return {{1, 0, 0}, {0, c, s}, {0, -s, c}, {}};
      case 1: return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {}};
      default: return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}, {}};
    }
  }
};

// Whether every component of two matrices differs by at most `eps`.
inline bool near(const Matrix3& a, const Matrix3& b, double eps = 1e-9) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i].x - b[i].x) > eps || std::fabs(a[i].y - b[i].y) > eps || std::fabs(a[i].z - b[i].z) > eps)
      return false;
  return true;
}

}  // namespace standin
