// Triangle meshes of the host's primitive objects (Box, Plane, Sphere, Cylinder), built in the
// object's own space with the host's pivot conventions, plus small helpers over meshes.
//
// Conventions, as the host has them: Box and Cylinder stand on their pivot (the base centre,
// z from 0 up to the height); Plane lies in the XY plane around its pivot and faces +Z; Sphere
// is centred on its pivot. Box/Plane `length` runs along Y and `width` along X. Triangles wind
// counter-clockwise seen from outside.
#pragma once

#include "standin/math.h"
#include "standin/mesh.h"

#include <optional>

namespace standin {

// Length (Y) × width (X) × height (Z). A negative height builds downwards (faces still out).
Mesh make_box(double length, double width, double height);
// One quad split into segments along each side (at least 1).
Mesh make_plane(double length, double width, int length_segs = 1, int width_segs = 1);
// UV sphere: `segments` around (at least 4), half as many rings from pole to pole (at least 2).
Mesh make_sphere(double radius, int segments = 32);
// Closed cylinder with `sides` around (at least 3) and capped ends.
Mesh make_cylinder(double radius, double height, int sides = 24);

// Axis-aligned bounds of a set of points.
struct Bounds {
  Vec3 min, max;
  bool operator==(const Bounds&) const = default;
};

// Bounds of the mesh's vertices after `transform`; none for a mesh without triangles.
std::optional<Bounds> mesh_bounds(const Mesh& mesh, const Matrix3& transform = {});
// The mesh with every vertex moved by `transform` (a mirroring transform flips the winding so
// that the faces still point out).
Mesh transformed(const Mesh& mesh, const Matrix3& transform);
// Adds `part` to `into` (vertex indices shifted).
void append(Mesh& into, const Mesh& part);
// The unit normal of triangle i from its winding; zero for a degenerate triangle.
// std::out_of_range for a triangle or vertex index outside the mesh.
Vec3 face_normal(const Mesh& mesh, std::size_t i);

}  // namespace standin
