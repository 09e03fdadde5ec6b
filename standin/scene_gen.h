// Seeded scenes for ray benchmarks, in millimetres: an interior (scene A) and an exterior site
// (scene B), each a list of world meshes as the ray tests take them. The same seed gives the
// same scene.
#pragma once

#include "standin/rays.h"

#include <cstdint>
#include <vector>

namespace standin {

struct GeneratedScene {
  std::vector<RayMeshInput> meshes;    // node handles count from 1
  std::vector<std::int64_t> subject;   // the handles of a subject to select
  Bounds eye_region;                   // free space where viewers may stand
  std::size_t triangles = 0;
};

// Scene A: a furnished room 12 × 9 × 3 m with 300 objects and 500,000 triangles, one of them
// a sculpture of about 300,000 triangles (the subject, with its plinth).
GeneratedScene make_scene_a(std::uint64_t seed = 1);

// Scene B: an exterior site 400 m across with 2,000 objects and 2,000,000 triangles: a hilly
// terrain, buildings, trees, cars, lamps and a few detailed statues; the subject is a building.
GeneratedScene make_scene_b(std::uint64_t seed = 2);

}  // namespace standin
