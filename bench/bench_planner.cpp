// The shot planner on stand-in scenes with the real clock: the demo room's sofa, coffee table
// and bookshelf, scene A's sculpture and scene B's building (mode "auto").
//
//   * plans per second, measured fresh and on a taken-over snapshot;
//   * rays per plan by phase (measuring, each shot kind, the tight pass, alternatives, more)
//     and evaluations per search;
//   * the score the time budget costs: each shot against the same plan on a frozen clock;
//   * the ray anchor: the same plans through Embree 3 (EmbreeProbe, when built with it), with
//     the ns/ray ratio and the planner's own overhead;
//   * a quality table for the demo room and scene B: each shot's regret against an
//     exhaustive 5-degree sweep under the planner's own placement and score, and its
//     viewpoint entropy (VMV 2001) and subject area share in an object-ID render, against
//     the sweep's best and median. Reported only: the score is no published criterion.
//
//   ./orvex bench            (installs Embree if missing)
//   build/bench/bench_planner [--benchmark_filter=...]
#include "bench/bench_support.h"
#include "bench/support/embree_probe.h"
#include "bench/support/plan_fixture.h"
#include "bench/support/scene_probe.h"
#include "revirazo/orvex_revirazo_planner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

namespace rv = orvex_revirazo;
using orx_bench::PlanSubject;

double now_s() { return rv::monotonic_seconds(); }

struct Case {
  PlanSubject subject;
  std::unique_ptr<orx_bench::SceneProbe> probe;
  std::vector<rv::Sample> samples;
  std::optional<rv::PlanBase> base;
  double build_ms = 0.0;
#ifdef ORX_HAVE_EMBREE
  std::unique_ptr<orx_bench::EmbreeProbe> embree;
#endif
  orx::Json opts() const { return {{"mode", subject.mode}}; }
};

std::vector<Case>& cases() {
  static std::vector<Case> all;
  return all;
}

void build_cases() {
  orx_bench::open_demo();
  for (PlanSubject s : {orx_bench::demo_subject("Sofa"), orx_bench::demo_subject("CoffeeTable"),
                        orx_bench::demo_subject("Bookshelf"), orx_bench::scene_a_subject(),
                        orx_bench::scene_b_subject()}) {
    Case c;
    c.subject = s;
    const auto t0 = std::chrono::steady_clock::now();
    c.probe = std::make_unique<orx_bench::SceneProbe>(*s.meshes, s.handles);
    c.build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    c.samples = rv::surface_samples(*c.probe, s.bmin, s.bmax);
    rv::Planner p(*c.probe, s.bmin, s.bmax, c.samples, c.opts());
    p.plan();
    c.base = p.base();
#ifdef ORX_HAVE_EMBREE
    c.embree = std::make_unique<orx_bench::EmbreeProbe>(*s.meshes, s.handles);
#endif
    cases().push_back(std::move(c));
  }
}

void plan_bench(benchmark::State& state, std::size_t i, bool reused, bool embree) {
  Case& c = cases()[i];
  rv::Probe* probe = c.probe.get();
#ifdef ORX_HAVE_EMBREE
  if (embree) probe = c.embree.get();
#endif
  long long rays = 0, plans = 0;
  for (auto _ : state) {
    rv::Planner p(*probe, c.subject.bmin, c.subject.bmax, c.samples, c.opts());
    const rv::PlanResult r = reused ? p.plan(c.base) : p.plan();
    rays += r.rays;
    ++plans;
  }
  state.counters["rays/plan"] = static_cast<double>(rays) / static_cast<double>(std::max(1LL, plans));
  state.counters["plans/s"] = benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kIsRate);
}

// Counts the evaluations of each search.
class CountingPlanner : public rv::Planner {
 public:
  using rv::Planner::Planner;
  std::map<std::string, int> evals;
  std::optional<rv::PlannedShot> _evaluate(const rv::ShotSpec& sh, double az, const std::vector<double>& used) override {
    ++evals[sh.name];
    return rv::Planner::_evaluate(sh, az, used);
  }
};

void phase_table() {
  std::printf("\nRays per plan by phase (real clock; one plan each), evaluations per search:\n");
  for (Case& c : cases()) {
    CountingPlanner p(*c.probe, c.subject.bmin, c.subject.bmax, c.samples, c.opts());
    std::vector<std::pair<std::string, long long>> phases;
    p.begin();
    bool done = false;
    while (!done) {
      const std::string what = p._queue.empty() ? "?" : p._queue.front().spec ? p._queue.front().tag + ":" + p._queue.front().spec->name : p._queue.front().tag;
      const long long r0 = c.probe->rays;
      done = p.step();
      if (c.probe->rays != r0 || what == "measure") phases.emplace_back(what, c.probe->rays - r0);
    }
    long long r0 = c.probe->rays;
    p.alternatives();
    phases.emplace_back("alternatives", c.probe->rays - r0);
    r0 = c.probe->rays;
    p._more.reset();
    p.more();
    phases.emplace_back("more", c.probe->rays - r0);
    std::printf("  %-20s mode %-8s total %6lld:", c.subject.name.c_str(), p.result->mode.c_str(), p.result->rays);
    for (const auto& [what, n] : phases) std::printf(" %s %lld", what.c_str(), n);
    std::printf("\n  %-20s evaluations:", "");
    for (const auto& [name, n] : p.evals) std::printf(" %s %d", name.c_str(), n);
    std::printf("\n  %-20s rejects: %s\n", "", orx::dumps(p.result->rejects).c_str());
  }
}

void budget_table() {
  std::printf("\nScore the budget costs (real clock minus a frozen clock, per shot; + means the budget cut nothing):\n");
  for (Case& c : cases()) {
    rv::Planner real(*c.probe, c.subject.bmin, c.subject.bmax, c.samples, c.opts());
    rv::Planner frozen(*c.probe, c.subject.bmin, c.subject.bmax, c.samples, c.opts(), [] { return 0.0; });
    const rv::PlanResult a = real.plan(), b = frozen.plan();
    std::printf("  %-20s real %5lld ms %6lld rays | frozen %5lld rays |", c.subject.name.c_str(), a.ms, a.rays, b.rays);
    for (const std::string& name : b.order) {
      const rv::PlannedShot* x = a.shots.shot(name);
      const rv::PlannedShot* y = b.shots.shot(name);
      if (x && y)
        std::printf(" %s %+.3f", name.c_str(), *x->score - *y->score);
      else
        std::printf(" %s %s/%s", name.c_str(), x ? "ok" : "none", y ? "ok" : "none");
    }
    std::printf("\n");
  }
}

// Every ray of a plan, to replay through both probes.
struct LoggedRay {
  rv::Vector o, d;
  double max_mm;
  int kind;  // 0 first, 1 first keep_target, 2 first_on_target
};

class LoggingProbe : public rv::Probe {
 public:
  explicit LoggingProbe(rv::Probe& inner) : inner_(inner) {}
  std::vector<LoggedRay> log;
  std::optional<rv::Hit> first(const rv::Vector& o, const rv::Vector& d, double max_mm, bool keep) override {
    ++rays;
    log.push_back({o, d, max_mm, keep ? 1 : 0});
    return inner_.first(o, d, max_mm, keep);
  }
  bool offers_first_on_target() const override { return inner_.offers_first_on_target(); }
  std::optional<rv::Hit> first_on_target(const rv::Vector& o, const rv::Vector& d, double max_mm) override {
    ++rays;
    log.push_back({o, d, max_mm, 2});
    return inner_.first_on_target(o, d, max_mm);
  }

 private:
  rv::Probe& inner_;
};

double replay_ns(rv::Probe& probe, const std::vector<LoggedRay>& log) {
  const int reps = std::max<int>(1, static_cast<int>(200000 / std::max<std::size_t>(1, log.size())));
  const double t0 = now_s();
  std::size_t hits = 0;
  for (int r = 0; r < reps; ++r)
    for (const LoggedRay& l : log) {
      const auto h = l.kind == 2 ? probe.first_on_target(l.o, l.d, l.max_mm) : probe.first(l.o, l.d, l.max_mm, l.kind == 1);
      hits += h.has_value();
    }
  benchmark::DoNotOptimize(hits);
  return (now_s() - t0) * 1e9 / (static_cast<double>(reps) * static_cast<double>(log.size()));
}

void embree_table() {
#ifdef ORX_HAVE_EMBREE
  std::printf("\nRay anchor (frozen clock, so both probes plan alike): ns/ray of the plan's own rays, replayed;\n"
              "planner overhead = plan time - rays x ns/ray:\n");
  for (Case& c : cases()) {
    LoggingProbe logging(*c.probe);
    rv::Planner p(logging, c.subject.bmin, c.subject.bmax, c.samples, c.opts(), [] { return 0.0; });
    const std::string ours = orx::dumps(rv::to_json(p.plan())["shots"]);
    double t0 = now_s();
    rv::Planner q(*c.probe, c.subject.bmin, c.subject.bmax, c.samples, c.opts(), [] { return 0.0; });
    q.plan();
    const double plan_ours = (now_s() - t0) * 1000.0;
    t0 = now_s();
    rv::Planner e(*c.embree, c.subject.bmin, c.subject.bmax, c.samples, c.opts(), [] { return 0.0; });
    const rv::PlanResult re = e.plan();
    const double plan_embree = (now_s() - t0) * 1000.0;
    const double ns_ours = replay_ns(*c.probe, logging.log), ns_embree = replay_ns(*c.embree, logging.log);
    const double rays = static_cast<double>(logging.log.size());
    std::printf("  %-20s %6.0f rays: ours %6.0f ns/ray, Embree %5.0f ns/ray (%.1fx); plan %7.2f ms vs %7.2f ms; "
                "overhead %6.2f ms; same shots on Embree: %s; builds %.0f ms vs %.0f ms\n",
                c.subject.name.c_str(), rays, ns_ours, ns_embree, ns_ours / ns_embree, plan_ours, plan_embree,
                plan_embree - rays * ns_embree * 1e-6, ours == orx::dumps(rv::to_json(re)["shots"]) ? "yes" : "no",
                c.build_ms, c.embree->build_ms);
  }
#else
  std::printf("\nEmbree 3 was not found when this was built: no ray anchor (./orvex bench installs it).\n");
#endif
}

struct View {
  double entropy = 0.0, share = 0.0;
};

View view_of(const Case& c, const rv::PlannedShot& shot) {
  const std::map<std::int64_t, long long> px = orx_bench::object_pixels(*c.subject.meshes, shot, 128);
  long long total = 0, subject = 0;
  for (const auto& [node, n] : px) {
    total += n;
    if (std::find(c.subject.handles.begin(), c.subject.handles.end(), node) != c.subject.handles.end()) subject += n;
  }
  View v;
  for (const auto& [node, n] : px) {
    const double p = static_cast<double>(n) / static_cast<double>(total);
    if (p > 0) v.entropy -= p * std::log2(p);
  }
  v.share = static_cast<double>(subject) / static_cast<double>(total);
  return v;
}

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void quality_table() {
  std::printf("\nQuality (frozen clock): regret = sweep best - shot score over a 5-degree sweep; entropy (bits) and\n"
              "subject area share of an object-ID render: shot / sweep best / sweep median. Report only.\n");
  for (Case& c : cases()) {
    if (c.subject.name.find("demo") == std::string::npos && c.subject.name.find("scene B") == std::string::npos) continue;
    rv::Planner p(*c.probe, c.subject.bmin, c.subject.bmax, c.samples, c.opts(), [] { return 0.0; });
    const rv::PlanResult r = p.plan();
    std::printf("  %s (%s)\n", c.subject.name.c_str(), r.mode.c_str());
    for (const rv::ShotSpec& spec : p.env.shots_spec) {
      const rv::PlannedShot* shot = r.shots.shot(spec.name);
      std::vector<rv::PlannedShot> sweep;
      for (int az = -180; az < 180; az += 5)
        if (auto s = p._evaluate(spec, az, {}); s && !s->low_vis) sweep.push_back(*s);
      if (!shot || sweep.empty()) {
        std::printf("    %-8s %s; sweep found %zu\n", spec.name.c_str(), shot ? "placed" : "no position", sweep.size());
        continue;
      }
      const auto best = std::max_element(sweep.begin(), sweep.end(),
                                         [](const auto& a, const auto& b) { return *a.score < *b.score; });
      std::vector<double> ent, share;
      for (const rv::PlannedShot& s : sweep) {
        const View v = view_of(c, s);
        ent.push_back(v.entropy);
        share.push_back(v.share);
      }
      const View vs = view_of(c, *shot), vb = view_of(c, *best);
      std::printf("    %-8s az %6.1f score %.3f | sweep best %.3f at %6.1f, regret %+.3f | entropy %.2f / %.2f / %.2f | "
                  "share %.2f / %.2f / %.2f\n",
                  spec.name.c_str(), *shot->az, *shot->score, *best->score, *best->az, *best->score - *shot->score,
                  vs.entropy, vb.entropy, median(ent), vs.share, vb.share, median(share));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  build_cases();
  for (const Case& c : cases())
    std::printf("%s: box %.0f x %.0f x %.0f mm, %zu samples, probe build %.0f ms\n", c.subject.name.c_str(),
                c.subject.bmax.x - c.subject.bmin.x, c.subject.bmax.y - c.subject.bmin.y, c.subject.bmax.z - c.subject.bmin.z,
                c.samples.size(), c.build_ms);
  for (std::size_t i = 0; i < cases().size(); ++i) {
    const std::string& n = cases()[i].subject.name;
    benchmark::RegisterBenchmark(("plan_fresh/" + n).c_str(), [i](benchmark::State& s) { plan_bench(s, i, false, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("plan_reused/" + n).c_str(), [i](benchmark::State& s) { plan_bench(s, i, true, false); })
        ->Unit(benchmark::kMillisecond);
#ifdef ORX_HAVE_EMBREE
    benchmark::RegisterBenchmark(("plan_embree/" + n).c_str(), [i](benchmark::State& s) { plan_bench(s, i, false, true); })
        ->Unit(benchmark::kMillisecond);
#endif
  }
  benchmark::Initialize(&argc, argv);
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  phase_table();
  budget_table();
  embree_table();
  quality_table();
  return 0;
}
