// The grouped camera list: `add_camera_card` for every camera of a scene whose cameras sit in
// 20 groups (the chunked full load: painting off, cards appended), then `sync_group_headers`,
// which creates the 20 headers and puts each in front of its group's first card; at 200 and
// 1,000 cameras. The outside anchor is bare Qt in the same run: as many QFrames, each with the
// children a list card shows (thumbnail, name, meta line, batch box, more button), plus 20
// header frames, inserted into the same kind of scroll area. Layout requests are delivered
// inside the timed part on both sides.
//
//   build/bench/bench_list_groups [--benchmark_filter=...]
// prints Google Benchmark's table, then ours / anchor (target: at most 2x) and the longest
// single header sync, which blocks the event loop.
#include "bench/bench_support.h"
#include "bench/support/list_dialog.h"

#include "core/orx_json.h"
#include "dialog/orvex_host.h"
#include "i18n/orvex_i18n.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGroups = 20;

using BenchDialog = orx_bench::ListDialog;

std::vector<orx::Json> records(int n) {
  std::vector<orx::Json> out;
  for (int i = 0; i < n; ++i)
    out.push_back({{"handle", 1000 + i},
                   {"name", "Camera " + std::to_string(i + 1)},
                   {"aspect", "16:9"},
                   {"class", "Physical"},
                   {"group", "Group " + std::to_string(i * kGroups / n + 1)},
                   {"checked", i % 3 != 0}});
  return out;
}

std::map<int, double> g_longest_sync_ms;

void BM_Ours(benchmark::State& state) {
  const int n = int(state.range(0));
  const auto cams = records(n);
  double longest = 0;
  for (auto _ : state) {
    BenchDialog dialog;
    dialog.show();
    dialog._all_cameras = cams;
    dialog.rebuild_card_area("list");
    dialog._camera_list_loading = true;
    dialog.set_card_area_updates_enabled(false);
    for (const auto& cam : cams)
      dialog._camera_cards.set(*orvex_host::handle_of(cam), dialog.add_camera_card(cam, QString(), "list"));
    dialog.set_card_area_updates_enabled(true);
    dialog._camera_list_loading = false;
    QElapsedTimer sync;
    sync.start();
    dialog.sync_group_headers();
    longest = std::max(longest, sync.nsecsElapsed() / 1e6);
    dialog.add_list_stretch("list");
    QApplication::processEvents();
    state.PauseTiming();
    dialog.hide();
    state.ResumeTiming();
  }
  g_longest_sync_ms[n] = longest;
}

void BM_Anchor(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) orx_bench::bare_list(n + kGroups, nullptr);
}

BENCHMARK(BM_Ours)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Anchor)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  orvex_i18n::set_lang("en");
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nGrouped camera list, %d groups: ours / anchor (target at most 2x):\n", kGroups);
  for (int n : {200, 1000}) {
    const auto a = reporter.ms.find("BM_Anchor/" + std::to_string(n) + "/iterations:3");
    const auto o = reporter.ms.find("BM_Ours/" + std::to_string(n) + "/iterations:3");
    if (a == reporter.ms.end() || o == reporter.ms.end() || a->second <= 0) continue;
    std::printf("%5d cameras: anchor %8.2f ms  ours %8.2f ms  ratio %5.2fx  longest sync %7.2f ms\n", n, a->second,
                o->second, o->second / a->second, g_longest_sync_ms[n]);
  }
  benchmark::Shutdown();
  return 0;
}
