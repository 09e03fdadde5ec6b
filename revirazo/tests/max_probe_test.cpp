// The smart camera's host side without a host: the fallbacks of the scene basics, grid sizes,
// and the first-hit query of the host probe over items with scripted grids (the far-correction
// and tie rows need answers that no mesh gives).
#include "core/orx_loader.h"
#include "revirazo/orvex_revirazo_max.h"
#include "revirazo/orvex_viewgeo_max.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <map>
#include <random>

namespace {

namespace rm = orvex_revirazo_max;
using orvex_revirazo::Vector;
using rm::HostValue;

class HostLess : public ::testing::Test {
 protected:
  void SetUp() override { orx::loader::reset_for_tests(); }
  void TearDown() override { orx::loader::reset_for_tests(); }
};

TEST_F(HostLess, ReadsFallBackAndTheUnitFactorRaises) {
  EXPECT_ANY_THROW(rm::mm_per_unit());
  const HostValue none;
  EXPECT_TRUE(rm::_visible(none));
  EXPECT_FALSE(rm::_hidden(none));
  EXPECT_FALSE(rm::is_soft(none));
  EXPECT_EQ(rm::_scene_key(), std::nullopt);
  rm::SceneItem item;
  EXPECT_EQ(rm::_faces(item), 1000);
  item.faces = 5;
  EXPECT_EQ(rm::_faces(item), 5) << "a count is read once";
  EXPECT_FALSE(rm::scene_sign());
  EXPECT_EQ(rm::list_builds(), 0);
  rm::_drop_touched();  // the watch is not on: nothing happens
  rm::free_grid_cache();
  EXPECT_TRUE(rm::GRID_CACHE_().empty());
  EXPECT_FALSE(rm::camera_class_available("Physical"));
  EXPECT_EQ(rm::current_renderer_family(), "other");
  EXPECT_EQ(rm::default_camera_class(), "Physical");
  // Without a host runtime the view readers' first look-up fails and the caller hears of it.
  EXPECT_THROW(orvex_viewgeo_max::read_camera(1), orvex_runtime::RuntimeUnavailable);
  EXPECT_THROW(orvex_viewgeo_max::soft_seen(1), orvex_runtime::RuntimeUnavailable);
}

TEST_F(HostLess, GridCells) {
  // The smallest count whose eighth part exceeds 59.5 cubed.
  const long long edge = static_cast<long long>(std::floor(59.5 * 59.5 * 59.5 * 8.0)) + 1;
  const std::vector<std::pair<long long, int>> table{{0, 6},     {-5, 6},       {1, 6},       {2197, 6},
                                                     {2198, 7},  {20000, 14},   {1000000, 50}, {edge, 60},
                                                     {edge - 1, 59}, {3000000, 60}};
  for (const auto& [faces, cells] : table) EXPECT_EQ(rm::grid_cells(faces), cells) << faces;
}

// ---------------------------------------------------------------------------------------------
// First hit over scripted grids

// Answers per node: the ray test's (count, distance in units), the segment test's.
struct Answer {
  long long ray_count = 0;
  double ray_dist = 0.0;
  long long seg_count = 0;
  double seg_dist = 0.0;
  bool normal = true;
};

struct Calls {
  std::vector<std::string> log;  // "<handle>:<test>"
  int builds = 0;
};

class ScriptedGrid : public rm::RayGrid {
 public:
  ScriptedGrid(std::map<long long, Answer>* answers, Calls* calls) : answers_(answers), calls_(calls) {}
  void initialize(int) override {}
  void add_node(const HostValue& node) override { handle_ = node.as_int(); }
  void build() override { ++calls_->builds; }
  void free() override { calls_->log.push_back(std::to_string(handle_) + ":free"); }
  long long intersect_ray(const Vector&, const Vector&) override {
    calls_->log.push_back(std::to_string(handle_) + ":ray");
    latest_ = answers_->at(handle_).ray_dist;
    return answers_->at(handle_).ray_count;
  }
  long long intersect_segment(const Vector& p1, const Vector& p2) override {
    calls_->log.push_back(std::to_string(handle_) + ":seg");
    seg_from = p1, seg_to = p2;
    latest_ = answers_->at(handle_).seg_dist;
    return answers_->at(handle_).seg_count;
  }
  long long closest_hit() override { return 1; }
  double hit_dist(long long) override { return latest_; }
  Vector hit_normal(long long) override {
    if (!answers_->at(handle_).normal) throw std::runtime_error("no normal");
    return {0, 0, 1};
  }
  Vector seg_from, seg_to;

 private:
  std::map<long long, Answer>* answers_;
  Calls* calls_;
  long long handle_ = 0;
  double latest_ = 0.0;
};

class FirstHit : public HostLess {
 protected:
  void SetUp() override {
    HostLess::SetUp();
    rm::set_grid_maker([this] {
      auto g = std::make_shared<ScriptedGrid>(&answers, &calls);
      grids.push_back(g);
      return g;
    });
  }
  // An item along +y: its box from y0 to y1 (mm), 1000 mm wide and `height` tall.
  rm::ItemPtr item(long long handle, double y0, double y1, long long faces = 100, double height = 1000.0) {
    auto it = std::make_shared<rm::SceneItem>();
    it->lo = {-500, y0, 0};
    it->hi = {500, y1, height};
    it->node = HostValue(handle);
    it->handle = handle;
    it->faces = faces;
    return it;
  }
  std::shared_ptr<rm::MaxProbe> probe(std::vector<rm::ItemPtr> list, double mm = 1.0, std::set<rm::Key> sel = {}) {
    return rm::MaxProbe::over(std::make_shared<rm::Items>(std::move(list)), mm, std::move(sel));
  }
  std::map<long long, Answer> answers;
  Calls calls;
  std::vector<std::shared_ptr<ScriptedGrid>> grids;
};

TEST_F(FirstHit, NothingForBadArgumentsAndEveryCallCounts) {
  answers[1] = {1, 100.0};
  auto p = probe({item(1, 100, 200)});
  const Vector o{0, 0, 500};
  EXPECT_FALSE(p->first(o, {0, 1, 0}, 0.0));
  EXPECT_FALSE(p->first(o, {0, 1, 0}, -5.0));
  EXPECT_FALSE(p->first(o, {0, 0, 0}, 1000.0));
  EXPECT_FALSE(p->first({NAN, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_FALSE(p->first(o, {0, INFINITY, 0}, 1000.0));
  EXPECT_FALSE(p->first(o, {0, 1, 0}, INFINITY));
  EXPECT_FALSE(probe({})->first(o, {0, 1, 0}, 1000.0));
  EXPECT_EQ(p->rays, 6);
  EXPECT_TRUE(calls.log.empty());
  EXPECT_TRUE(p->first(o, {0, 5, 0}, 1000.0));
  EXPECT_EQ(p->rays, 7);
}

TEST_F(FirstHit, HitRecordAndSelection) {
  answers[1] = {1, 150.0};
  answers[2] = {1, 2000.0};
  auto p = probe({item(1, 100, 200, 100, 3000.0), item(2, 1900, 2100)}, 1.0, {1});
  p->items->at(0)->hi.x = 3500;  // 4000 wide in x, 100 deep in y
  const Vector o{0, 0, 500};
  auto h = p->first(o, {0, 1, 0}, 5000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->key, 2) << "a selected target is passed through";
  EXPECT_FALSE(h->selected);
  h = p->first(o, {0, 1, 0}, 5000.0, true);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->key, 1);
  EXPECT_TRUE(h->selected);
  EXPECT_EQ(h->dist, 150.0);
  EXPECT_EQ(h->point, (Vector{0, 150, 500}));
  EXPECT_EQ(h->height_mm, 3000.0);
  EXPECT_EQ(h->span_mm, 4000.0);
  EXPECT_EQ(h->normal, (Vector{0, 0, 1}));
  EXPECT_EQ(p->last_item, p->items->at(0));
  answers[1].normal = false;
  h = p->first(o, {0, 1, 0}, 5000.0, true);
  ASSERT_TRUE(h);
  EXPECT_FALSE(h->normal) << "a normal that cannot be read is left out";
  EXPECT_EQ(h->span_mm, 4000.0);
}

TEST_F(FirstHit, LightBeforeHeavyAndTheNearestWins) {
  // The heavy item comes first in the index; the light one is tested first; the heavy one's
  // segment test finds the nearer hit.
  answers[1] = {1, 3000.0, 1, 3000.0};
  answers[2] = {1, 5000.0};
  auto p = probe({item(1, 2500, 6000, rm::HEAVY_GRID_FACES + 1), item(2, 4900, 5100, rm::HEAVY_GRID_FACES)});
  auto h = p->first({0, 0, 500}, {0, 1, 0}, 10000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->dist, 3000.0);
  EXPECT_EQ(h->key, 1);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"2:ray", "1:seg", "1:ray"}));
  // The heavy pre-test runs to the current limit plus 1 mm.
  EXPECT_EQ(grids[1]->seg_to.y, 5001.0);
  // A heavy item whose segment finds nothing is never ray-tested.
  calls.log.clear();
  answers[1].seg_count = 0;
  h = p->first({0, 0, 500}, {0, 1, 0}, 10000.0);
  EXPECT_EQ(h->key, 2);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"2:ray", "1:seg"}));
}

TEST_F(FirstHit, TiesGoToTheLaterCandidateAndFarCandidatesGetNoGrid) {
  answers[1] = {1, 1000.0};
  answers[2] = {1, 1000.0};
  answers[3] = {1, 4000.0};
  auto p = probe({item(1, 900, 1100), item(2, 950, 1100), item(3, 3900, 4100)});
  auto h = p->first({0, 0, 500}, {0, 1, 0}, 10000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->key, 2);
  EXPECT_EQ(calls.builds, 2) << "the box entered beyond the best hit gets no grid";
}

TEST_F(FirstHit, FarCorrectionRows) {
  const Vector o{0, 0, 500};
  const Vector d{0, 1, 0};
  // Inside the far distance the plain ray test stands.
  answers[1] = {1, 45000.0, 1, 999.0};
  auto h = probe({item(1, 40000, 50000)})->first(o, d, 300000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->dist, 45000.0);
  // Beyond it the plain answer is dropped, found or not, and the segment from 100 mm before the
  // box decides: start + its distance.
  for (long long ray_count : {1LL, 0LL}) {
    answers[2] = {ray_count, 120400.0, 1, 150.0};
    h = probe({item(2, 120000, 121000)})->first(o, d, 300000.0);
    ASSERT_TRUE(h) << ray_count;
    EXPECT_EQ(h->dist, 119900.0 + 150.0);
    EXPECT_EQ(grids.back()->seg_from.y, 119900.0);
    EXPECT_EQ(grids.back()->seg_to.y, 300001.0);
  }
  // A large box entered near the start: the segment starts at 0, not before the ray.
  answers[3] = {0, 0.0, 1, 40.0};
  auto big = item(3, 30, 60000);
  h = probe({big})->first(o, d, 300000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(grids.back()->seg_from.y, 0.0);
  EXPECT_EQ(h->dist, 40.0);
  // A box wholly within the far distance keeps the plain test's miss.
  answers[4] = {0, 0.0, 1, 40.0};
  EXPECT_FALSE(probe({item(4, 30, 100)})->first(o, d, 300000.0));
  // In inches the far distance is 1270 m and the host distances are in inches.
  answers[5] = {1, 100.0};
  h = probe({item(5, 2500, 2600)}, 25.4)->first(o, d, 300000.0);
  ASSERT_TRUE(h);
  EXPECT_DOUBLE_EQ(h->dist, 2540.0);
}

TEST_F(FirstHit, FailedBuildsAreNotRetriedUntilRelease) {
  answers[1] = {1, 100.0};
  rm::set_grid_maker([this]() -> std::shared_ptr<rm::RayGrid> {
    ++calls.builds;
    throw std::runtime_error("no grid");
  });
  auto p = probe({item(1, 50, 150)});
  EXPECT_FALSE(p->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_FALSE(p->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(calls.builds, 1);
  EXPECT_EQ(p->grid_builds, 0);
  EXPECT_GT(p->build_s, 0.0);
  p->release();
  p->first({0, 0, 500}, {0, 1, 0}, 1000.0);
  EXPECT_EQ(calls.builds, 2);
}

TEST_F(FirstHit, GridsAreReusedByItemSignatureAndFreedGridsAreNeverCalled) {
  answers[1] = {1, 100.0};
  auto it = item(1, 50, 150);
  auto p = probe({it});
  ASSERT_TRUE(p->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(p->grid_builds, 1);
  p->release();
  auto q = probe({it});
  ASSERT_TRUE(q->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(q->grid_builds, 0) << "re-attached from the cache";
  // A move below the 0.1 mm rounding keeps the grid.
  it->lo.y += 0.01;
  q->release();
  ASSERT_TRUE(q->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(q->grid_builds, 0);
  // Another scene (Save As) frees every cached grid while q's item still holds one: q builds a
  // new grid instead of calling the freed one.
  rm::free_grid_cache();
  calls.log.clear();
  ASSERT_TRUE(q->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(q->grid_builds, 1);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"1:ray"}));
  EXPECT_EQ(grids.size(), 2u);
  // A changed face count replaces the cached grid and frees the old one.
  calls.log.clear();
  auto fresh = item(1, 50, 150, 200);
  ASSERT_TRUE(probe({fresh})->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(calls.log, (std::vector<std::string>{"1:free", "1:ray"}));
  calls.log.clear();
  ASSERT_TRUE(q->first({0, 0, 500}, {0, 1, 0}, 1000.0)) << "q's slot held the grid just freed";
  EXPECT_EQ(calls.log.back(), "1:ray");
  EXPECT_EQ(grids.size(), 4u);
}

TEST_F(FirstHit, RestrictedCopiesShareGridsAndCountOneRayEach) {
  answers[1] = {1, 100.0};
  answers[2] = {1, 300.0};
  auto p = probe({item(1, 50, 150), item(2, 250, 350)}, 1.0, {1});
  ASSERT_TRUE(p->first({0, 0, 500}, {0, 1, 0}, 1000.0, true));
  const long long before = p->rays;
  auto h = p->first_on_target({0, 0, 500}, {0, 1, 0}, 1000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->key, 1);
  EXPECT_EQ(p->rays, before + 1);
  EXPECT_EQ(calls.builds, 1) << "the target copy re-uses the grid built through the probe";
  EXPECT_EQ(p->last_item, p->items->at(0));
  // first_on_target never moves last_item; first_solid does.
  ASSERT_TRUE(p->first({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(p->last_item, p->items->at(1));
  p->first_on_target({0, 0, 500}, {0, 1, 0}, 1000.0);
  EXPECT_EQ(p->last_item, p->items->at(1));
  auto none = probe({item(3, 50, 150)}, 1.0, {99});
  answers[3] = {1, 100.0};
  EXPECT_FALSE(none->first_on_target({0, 0, 500}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(none->rays, 1);
  EXPECT_TRUE(none->parts().empty());
  EXPECT_EQ(p->parts().size(), 1u);
}

// The first hit and the grid calls that lead to it, worked out from the scripted answers by
// the plain rule: every box the index reaches, sorted by (t, box); light ones in that order,
// then heavy ones; skip a box entered beyond the limit; the nearest accepted distance wins and a
// tie goes to the later box. Random scenes with tied entries and distances, heavy and selected
// items, far boxes and rays along the axes; the probe must give the same hit and the same calls.
TEST_F(FirstHit, AgreesWithTheSortedCandidateRuleOnRandomScenes) {
  std::mt19937_64 rng(35);
  std::uniform_int_distribution<int> grid(-30, 30), extent(1, 40), coin(0, 99);
  std::normal_distribution<double> dir(0, 1);
  long long next_handle = 1;
  int hits = 0, heavy_tests = 0, far_tests = 0, ties = 0;
  for (int scene = 0; scene < 60; ++scene) {
    std::vector<rm::ItemPtr> list;
    const int count = 5 + coin(rng) % 40;
    for (int k = 0; k < count; ++k) {
      // Coordinates on a 1 m lattice (often the same entry distance); some boxes far and large.
      const double scale = coin(rng) < 10 ? 2000.0 : 1000.0;
      auto it = std::make_shared<rm::SceneItem>();
      it->lo = {grid(rng) * scale, grid(rng) * scale, grid(rng) * 100.0};
      if (!list.empty() && coin(rng) < 15) it->lo = list[static_cast<std::size_t>(coin(rng)) % list.size()]->lo;
      it->hi = {it->lo.x + extent(rng) * 100.0, it->lo.y + extent(rng) * 100.0, it->lo.z + extent(rng) * 100.0};
      it->handle = next_handle++;
      it->node = HostValue(it->handle);
      it->faces = coin(rng) < 25 ? rm::HEAVY_GRID_FACES + 1 : rm::HEAVY_GRID_FACES;
      list.push_back(it);
    }
    std::set<rm::Key> sel;
    for (const auto& it : list)
      if (coin(rng) < 10) sel.insert(it->handle);
    auto p = probe(list, 1.0, sel);
    const double far = rm::FAR_START_UNITS;
    for (int r = 0; r < 40; ++r) {
      const Vector o{grid(rng) * 500.0, grid(rng) * 500.0, grid(rng) * 50.0};
      // Mostly towards a box's centre (through the crowd), some along an axis.
      const rm::SceneItem& aim = *list[static_cast<std::size_t>(coin(rng)) % list.size()];
      Vector d = orvex_revirazo::sub(orvex_revirazo::mul(orvex_revirazo::add(aim.lo, aim.hi), 0.5), o);
      d = orvex_revirazo::add(d, {dir(rng) * 300.0, dir(rng) * 300.0, 0.0});
      if (r % 7 == 0) d = {0, r % 2 ? 1.0 : -1.0, 0};
      const double max_mm = r % 3 == 0 ? 300000.0 : 80000.0;
      const bool keep = coin(rng) < 50;
      const Vector u = orvex_revirazo::unit(d);
      const auto cands = p->index->reached(o, u, max_mm);
      // Answers drawn per ray from three distances a little beyond the nearest box (many ties).
      const double base = cands.empty() ? 0.0 : std::floor(cands[0].first / 1000.0) * 1000.0 + 1000.0;
      for (const auto& [t, k] : cands) {
        const long long h = list[static_cast<std::size_t>(k)]->handle;
        answers[h] = {coin(rng) < 60 ? 1 : 0, base + 500.0 * (coin(rng) % 3), coin(rng) < 70 ? 1 : 0, 500.0 * (coin(rng) % 3)};
      }

      // The plain rule.
      std::vector<std::string> log;
      std::optional<std::pair<double, std::size_t>> best;
      double limit = max_mm;
      for (int pass = 0; pass < 2; ++pass)
        for (std::size_t n = 0; n < cands.size(); ++n) {
          const auto [t, k] = cands[n];
          const rm::SceneItem& it = *list[static_cast<std::size_t>(k)];
          const bool heavy = *it.faces > rm::HEAVY_GRID_FACES;
          if (heavy != (pass == 1) || t > limit || (!keep && sel.count(it.handle))) continue;
          const Answer& a = answers.at(it.handle);
          const std::string tag = std::to_string(it.handle);
          if (heavy) {
            log.push_back(tag + ":seg");
            ++heavy_tests;
            if (a.seg_count <= 0) continue;
          }
          log.push_back(tag + ":ray");
          std::optional<double> dist;
          if (a.ray_count > 0) dist = a.ray_dist;
          const Vector ext = orvex_revirazo::sub(it.hi, it.lo);
          if (limit > far && (!dist || *dist < 0.0 || *dist > far) && t + ext.x + ext.y + ext.z > far) {
            log.push_back(tag + ":seg");
            ++far_tests;
            dist.reset();
            if (a.seg_count > 0) dist = std::max(t - rm::FAR_LEAD_MM, 0.0) + a.seg_dist;
          }
          if (dist && *dist >= 0.0 && *dist <= limit) {
            if (best && *dist == best->first) ++ties;
            if (!best || *dist < best->first || (*dist == best->first && n > best->second)) {
              best = {*dist, n};
              limit = *dist;
            }
          }
        }

      calls.log.clear();
      const auto h = p->first(o, d, max_mm, keep);
      std::erase_if(calls.log, [](const std::string& c) { return c.ends_with(":free"); });
      ASSERT_EQ(calls.log, log) << "scene " << scene << ", ray " << r;
      ASSERT_EQ(h.has_value(), best.has_value()) << "scene " << scene << ", ray " << r;
      if (!h) continue;
      ++hits;
      EXPECT_EQ(h->dist, best->first);
      EXPECT_EQ(h->key, list[static_cast<std::size_t>(cands[best->second].second)]->handle) << "scene " << scene << ", ray " << r;
    }
  }
  // The draw must reach every branch of the rule.
  EXPECT_GT(hits, 300);
  EXPECT_GT(heavy_tests, 100);
  EXPECT_GT(far_tests, 20);
  EXPECT_GT(ties, 20);
}

TEST_F(FirstHit, ClockLagsByTheBuildTime) {
  auto p = probe({});
  p->build_s = 2.5;
  const double c = p->clock();
  const double mono = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(mono - c, 2.5, 0.05);
}

}  // namespace
