// The triangle mesh of a geometry node, in the node's own (object) space: the node's
// transform places it in the world.
#pragma once

#include "standin/math.h"

#include <array>
#include <vector>

namespace standin {

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<std::array<int, 3>> triangles;  // vertex indices, counted from 0, counter-clockwise seen from outside

  bool empty() const { return triangles.empty(); }
  bool operator==(const Mesh&) const = default;
};

}  // namespace standin
