// The seeded benchmark scenes: their size, and the same scene for the same seed.
#include "standin/scene_gen.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

TEST(SceneGen, ScenesHaveTheirSizeAndRepeat) {
  struct Case {
    GeneratedScene (*make)(std::uint64_t);
    std::size_t objects, triangles;
  } cases[] = {{make_scene_a, 300, 500000}, {make_scene_b, 2000, 2000000}};
  for (const Case& c : cases) {
    const GeneratedScene s = c.make(7);
    EXPECT_EQ(s.meshes.size(), c.objects);
    EXPECT_NEAR(static_cast<double>(s.triangles), static_cast<double>(c.triangles), c.triangles * 0.01);
    std::size_t counted = 0;
    for (std::size_t i = 0; i < s.meshes.size(); ++i) {
      EXPECT_EQ(s.meshes[i].node, static_cast<std::int64_t>(i) + 1);
      counted += s.meshes[i].mesh.triangles.size();
    }
    EXPECT_EQ(counted, s.triangles);
    EXPECT_FALSE(s.subject.empty());
    const GeneratedScene again = c.make(7);
    EXPECT_EQ(again.meshes.back().mesh, s.meshes.back().mesh);
    EXPECT_EQ(again.meshes[100].transform, s.meshes[100].transform);
    EXPECT_NE(c.make(8).meshes[100].transform, s.meshes[100].transform);
  }
  // Scene A holds one mesh of about 300,000 triangles.
  std::size_t heaviest = 0;
  for (const RayMeshInput& m : make_scene_a(1).meshes) heaviest = std::max(heaviest, m.mesh.triangles.size());
  EXPECT_NEAR(static_cast<double>(heaviest), 300000.0, 3000.0);
}

}  // namespace
}  // namespace standin
