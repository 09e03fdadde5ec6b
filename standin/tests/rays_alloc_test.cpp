// The host grid's tests allocate nothing once their buffers have grown: the global allocation
// functions are counted here, for this test executable.
#include "standin/mesh_gen.h"
#include "standin/rays.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

// A sanitizer owns the allocation functions itself (its own forms pair with its own frees):
// replacing them there would mismatch every pair the replacement does not cover, in every test
// of this executable. The count runs in the ordinary build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORX_COUNT_ALLOCATIONS 0
#else
#define ORX_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<long long> allocations{0};
}  // namespace

#if ORX_COUNT_ALLOCATIONS
void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace standin {
namespace {

TEST(RayTally, NoAllocationOnceTheBufferHasGrown) {
  if (!ORX_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in a sanitizer build";
  std::vector<RayMeshInput> input;
  for (int i = 0; i < 20; ++i)
    input.push_back({i + 1, make_sphere(3, 8 + i), Matrix3::translation({10.0 * i, 0, 0})});
  const auto rays = make_bvh_rays(input);
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> y(-2, 2), z(-2, 2), dx(0.5, 1.0), dy(-0.01, 0.01);
  std::vector<std::pair<Vec3, Vec3>> tests;
  for (int r = 0; r < 500; ++r) tests.push_back({{-20, y(rng), z(rng)}, {dx(rng), dy(rng), dy(rng)}});
  RayTally tally;
  std::size_t most = 0;
  for (const auto& [o, d] : tests) rays->tally(o, d, RAY_NO_LIMIT, tally), most = std::max(most, tally.hits.size());
  ASSERT_GE(most, 20u);  // rays along the row cross many spheres

  const long long before = allocations.load();
  for (const auto& [o, d] : tests) {
    rays->tally(o, d, RAY_NO_LIMIT, tally);
    rays->tally(o, d, 150.0, tally);
    if (!tally.hits.empty()) rays->record(o, d, tally.hits[tally.closest]);
  }
  EXPECT_EQ(allocations.load(), before);
}

}  // namespace
}  // namespace standin
