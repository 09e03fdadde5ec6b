// The camera list refresh: a full rebuild of N cameras (50, 200, 500, 1,000), each with a
// cached 800 x 450 thumbnail in the scene cache and a data record, through the list controller's
// refresh, its chunk steps and its end step, on an offscreen dialog. The steps run one after
// the other without the 10 ms pacing (its floor, ceil(N/5) x 10 ms, is printed beside), so the
// time is the work alone. Also timed: the longest single step (it blocks the event loop; target
// at most 30 ms), memory per card, the controllers' part of an idle tick at 1,000 cameras
// (target at most 1 ms) and a search refresh at 1,000.
//
// The outside anchor is bare Qt in the same run: as many QFrames, each with the children a list
// card shows and the same picture pre-decoded at card size, in the same kind of scroll area; the
// ratio ours / anchor is printed (target at most 2x; ours also decodes every card's file). Images handed over as
// thumbnails
// (`adopt_image`, 1080p and 4K sources) run against `vips thumbnail --size 800` when vips is
// installed (`./orvex bench` installs it).
//
//   build/bench/bench_camera_list [--benchmark_filter=...]
#include "bench/bench_support.h"
#include "bench/support/list_dialog.h"

#include "core/orx_json.h"
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_host.h"
#include "i18n/orvex_i18n.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

using orvex_controllers::CameraListController;
using orvex_controllers::ThumbnailController;
using orx::Json;

// The list dialog with the controllers' refresh, each step and the end step timed.
class BenchDialog : public orx_bench::ListDialog {
 public:
  // Each chunk step timed on its own: the longest blocks the event loop longest.
  void _process_camera_chunk() override {
    QElapsedTimer t;
    t.start();
    LegacyWidgetView::_process_camera_chunk();
    const double ms = t.nsecsElapsed() / 1e6;
    if (ms > longest_step_ms) {
      longest_step_ms = ms;
      longest_step_is_last = !_camera_list_loading;
    }
    if (first_card_ms < 0 && !_camera_cards.empty()) first_card_ms = since_start.nsecsElapsed() / 1e6;
  }
  // The end step timed apart, and its accessibility sweep apart again.
  void _finish_refresh_cameras(const std::vector<Json>& cams, std::optional<orvex_host::Handle> old_selected,
                               const std::set<orvex_host::Handle>& new_handles, bool incremental,
                               bool publish_status) override {
    QElapsedTimer t;
    t.start();
    CameraListController::finish_refresh(*this, cams, old_selected, new_handles, incremental, publish_status);
    end_ms = t.nsecsElapsed() / 1e6;
    t.restart();
    orvex_widgets::sync_dialog_accessibility(*this, [](std::string_view key) { return orvex_i18n::t(key); });
    a11y_ms = t.nsecsElapsed() / 1e6;
  }
  void refresh_cameras(bool force_rebuild) override { CameraListController::refresh(*this, force_rebuild); }
  void _sync_active_camera_indicator() override { ThumbnailController::poll_scene_scope(*this); }

  double longest_step_ms = 0;
  double first_card_ms = -1;
  double end_ms = 0, a11y_ms = 0;
  bool longest_step_is_last = false;  // the last step shows the hidden card area again
  QElapsedTimer since_start;
};

// Deferred steps run one after the other as soon as the current one returns: no pacing.
std::deque<orvex_controllers::Deferred> g_steps;
void run_steps() {
  while (!g_steps.empty()) {
    auto step = std::move(g_steps.front());
    g_steps.pop_front();
    step();
  }
}

std::vector<Json> g_scene;
QTemporaryDir* g_tmp = nullptr;
std::string g_picture;  // an 800 x 450 PNG, copied into each camera's cache file

std::vector<Json> records(int n) {
  std::vector<Json> out;
  for (int i = 0; i < n; ++i) {
    out.push_back({{"handle", 1000 + i},
                   {"name", "Camera " + std::to_string(i + 1)},
                   {"aspect", "16:9"},
                   {"class", "Physical"},
                   {"group", "Group " + std::to_string(i * 10 / n + 1)},
                   {"checked", i % 3 != 0},
                   {"_appdata", {{"recipe", {{"env", {{"on", i % 2 == 0}}}}}}}});
  }
  return out;
}

// Heap bytes in use now (what the cards hold while the dialog lives).
double heap_kb() { return double(mallinfo2().uordblks) / 1024.0; }

struct Measures {
  bool longest_is_last = false;
  double first_card_ms = 0, longest_step_ms = 0, end_ms = 0, a11y_ms = 0, kb_per_card = 0, tick_ms = 0, search_ms = 0;
};
std::map<int, Measures> g_measures;

// A dialog on a first thumbnail scope whose cache already holds every camera's picture.
void prepare(BenchDialog& dialog, int n) {
  g_scene = records(n);
  dialog.temp_dir = g_tmp->path().toStdString() + "/VLM_Orvex_" + std::to_string(n);
  ThumbnailController::initialize(dialog);
  for (const Json& cam : g_scene) {
    const std::string path = ThumbnailController::cache_path(dialog.temp_dir, cam["handle"].get<long long>());
    if (!QFile::exists(QString::fromStdString(path)))
      QFile::copy(QString::fromStdString(g_picture), QString::fromStdString(path));
  }
  dialog.show();
  QApplication::processEvents();
}

void BM_Ours(benchmark::State& state) {
  const int n = int(state.range(0));
  Measures m;
  for (auto _ : state) {
    state.PauseTiming();
    auto* dialog = new BenchDialog;
    prepare(*dialog, n);
    const double before = heap_kb();
    state.ResumeTiming();
    dialog->since_start.start();
    CameraListController::refresh(*dialog, true);
    run_steps();
    QApplication::processEvents();
    state.PauseTiming();
    m.first_card_ms = dialog->first_card_ms;
    m.longest_step_ms = std::max(m.longest_step_ms, dialog->longest_step_ms);
    m.end_ms = dialog->end_ms;
    m.longest_is_last = dialog->longest_step_is_last;
    m.a11y_ms = dialog->a11y_ms;
    m.kb_per_card = (heap_kb() - before) / n;
    if (n == 1000) {
      QElapsedTimer t;
      t.start();
      dialog->_sync_active_camera_indicator();
      m.tick_ms = t.nsecsElapsed() / 1e6;
      t.restart();
      dialog->_search_query = "Camera 1";
      CameraListController::refresh(*dialog, false);
      run_steps();
      QApplication::processEvents();
      m.search_ms = t.nsecsElapsed() / 1e6;
    }
    ThumbnailController::shutdown(*dialog);
    delete dialog;
    QApplication::processEvents();
    state.ResumeTiming();
  }
  g_measures[n] = m;
}

QPixmap* g_thumb = nullptr;  // the card-sized picture, decoded once for the anchor

void BM_Anchor(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) orx_bench::bare_list(n, g_thumb);
}

// ---- Images handed over as thumbnails

std::map<int, std::string> g_sources;  // source width -> JPEG

void BM_Adopt(benchmark::State& state) {
  const int w = int(state.range(0));
  BenchDialog dialog;
  dialog.temp_dir = g_tmp->path().toStdString() + "/VLM_Orvex_adopt";
  ThumbnailController::initialize(dialog);
  for (auto _ : state) {
    if (ThumbnailController::adopt_image(dialog, 1, g_sources[w]).empty()) state.SkipWithError("nothing adopted");
  }
  ThumbnailController::shutdown(dialog);
}

void BM_AdoptAnchorVips(benchmark::State& state) {
  const int w = int(state.range(0));
  const std::string out = g_tmp->path().toStdString() + "/vips_out.png";
  const std::string cmd = "vips thumbnail '" + g_sources[w] + "' '" + out + "' 800 >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("vips is not installed");
  }
}

BENCHMARK(BM_Ours)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Anchor)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Adopt)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AdoptAnchorVips)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  orvex_i18n::set_lang("en");
  QTemporaryDir tmp;
  g_tmp = &tmp;
  g_picture = tmp.path().toStdString() + "/picture.png";
  QImage picture(800, 450, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
  picture.save(QString::fromStdString(g_picture), "PNG");
  QPixmap thumb = QPixmap::fromImage(picture.scaled(56, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  g_thumb = &thumb;
  for (int w : {1920, 3840}) {
    g_sources[w] = tmp.path().toStdString() + "/source_" + std::to_string(w) + ".jpg";
    picture.scaled(w, w * 9 / 16).save(QString::fromStdString(g_sources[w]), "JPG", 90);
  }
  orvex_controllers::set_scheduler_for_tests(
      [](int, orvex_controllers::Deferred fn) { g_steps.push_back(std::move(fn)); });
  orvex_controllers::CameraListServices list;
  list.scene_cameras = [] { return Json(g_scene); };
  list.active_camera = [] { return std::optional<orvex_controllers::Handle>(); };
  list.displayed_camera = [] { return std::optional<orvex_controllers::Handle>(); };
  orvex_controllers::set_camera_list_services_for_tests(list);

  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf(
      "\nCamera list full rebuild without pacing: ours / anchor (target at most 2x), longest step (at most 30 ms):\n");
  for (int n : {50, 200, 500, 1000}) {
    const auto a = reporter.ms.find("BM_Anchor/" + std::to_string(n) + "/iterations:3");
    const auto o = reporter.ms.find("BM_Ours/" + std::to_string(n) + "/iterations:3");
    if (a == reporter.ms.end() || o == reporter.ms.end() || a->second <= 0) continue;
    const Measures& m = g_measures[n];
    std::printf(
        "%5d cameras: anchor %8.2f ms  ours %8.2f ms  ratio %5.2fx  first card %6.2f ms  longest step %6.2f ms%s"
        " (end step %6.2f, its accessibility sweep %6.2f)  %6.1f KiB/card  pacing floor %5d ms\n",
        n, a->second, o->second, o->second / a->second, m.first_card_ms, m.longest_step_ms,
        m.longest_is_last ? " (the last)" : "", m.end_ms, m.a11y_ms, m.kb_per_card, (n + 4) / 5 * 10);
  }
  const Measures& big = g_measures[1000];
  std::printf("1000 cameras: idle tick (controllers' part) %.3f ms (at most 1 ms), search refresh %.2f ms\n",
              big.tick_ms, big.search_ms);
  for (int w : {1920, 3840}) {
    orx_bench::print_ratio(reporter, "adopt_image " + std::to_string(w) + " wide vs vips thumbnail",
                           "BM_AdoptAnchorVips/" + std::to_string(w) + "/iterations:5",
                           "BM_Adopt/" + std::to_string(w) + "/iterations:5");
  }
  orvex_controllers::set_scheduler_for_tests({});
  orvex_controllers::set_camera_list_services_for_tests({});
  benchmark::Shutdown();
  return 0;
}
