// The controllers' share of the dialog's idle tick with 1,000 cameras in the list (the
// displayed camera, the recipe trial's scene and save checks, the viewport hide mode, the
// update poll, and the batch counter refresh) against the tick's budget of 1 ms; and marking
// the active camera's card against a bare Qt restyle of two frames (ratio at most 2x).
#include "bench_support.h"

#include "dialog/orvex_controllers.h"
#include "dialog/orvex_host.h"
#include "widgets/orvex_widgets.h"
#include "i18n/orvex_i18n.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCameras = 1000;

class TickDialog : public QDialog, public orvex_host::LegacyWidgetView {
 public:
  TickDialog() {
    auto* lay = new QVBoxLayout(this);
    for (const char* name : {"render_btn", "capture_btn", "btn_batch_select"}) {
      auto* b = new QPushButton;
      lay->addWidget(b);
      ui[name] = b;
    }
    auto* count = new QLabel;
    lay->addWidget(count);
    ui["lbl_list_count"] = count;
    for (int i = 0; i < kCameras; ++i)
      _all_cameras.push_back({{"handle", i + 1}, {"name", "Camera " + std::to_string(i)}, {"checked", i % 3 != 0}});
    for (int i = 1; i <= 2; ++i) {
      auto* card = new orvex_widgets::CameraCard(QString("Camera %1").arg(i), "16:9", "", _all_cameras[i - 1]);
      lay->addWidget(card);
      _camera_cards.set(i, card);
    }
  }
  void clear_layout(QLayout*) override {}
  void _sync_ratio_combo() override {}
  void _on_camera_card_picked(const orx::Json&) override {}
  void _on_camera_card_live(const orx::Json&) override {}
  void _on_camera_card_context(QContextMenuEvent*, const orx::Json&) override {}
  void _on_camera_card_double_clicked(const orx::Json&) override {}
  void _on_camera_card_check_toggled(const orx::Json&, bool) override {}
  void _on_camera_card_action(const QString&, const orx::Json&) override {}
  void refresh_cameras(bool) override {}
  void _sync_active_camera_indicator() override {}
  void _update_batch_summary() override {}
  void _update_list_header_state() override {}
  void _update_empty_state(int, int) override {}
  void _refresh_shift_fix(bool, bool) override {}
};

TickDialog& dialog() {
  static TickDialog d;
  return d;
}

void BM_UpdatePollIdle(benchmark::State& state) {
  orvex_controllers::UpdateController ctl;
  for (auto _ : state) benchmark::DoNotOptimize(ctl.poll(dialog()));
}
BENCHMARK(BM_UpdatePollIdle)->Unit(benchmark::kMicrosecond);

void BM_TickChecks(benchmark::State& state) {
  using namespace orvex_controllers;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CameraEditorController::displayed_handle(std::nullopt));
    benchmark::DoNotOptimize(RecipeController::check_scene(dialog()));
    benchmark::DoNotOptimize(RecipeController::check_save_notice(dialog()));
    benchmark::DoNotOptimize(VisibilityController::check_viewport(dialog()));
  }
}
BENCHMARK(BM_TickChecks)->Unit(benchmark::kMicrosecond);

// The active camera moves between the two cards: each is restyled.
void BM_ApplyActiveState(benchmark::State& state) {
  orvex_controllers::Handle h = 1;
  for (auto _ : state) {
    h = 3 - h;
    orvex_controllers::CameraEditorController::apply_active_state(dialog(), h);
  }
}
BENCHMARK(BM_ApplyActiveState)->Unit(benchmark::kMicrosecond);

void BM_BatchSummary(benchmark::State& state) {
  orvex_controllers::BatchController ctl;
  for (auto _ : state) ctl.update_summary(dialog());
}
BENCHMARK(BM_BatchSummary)->Unit(benchmark::kMicrosecond);

// The anchor: two frames restyled by hand, as a selection change does at the least.
void BM_BareQtRestyle(benchmark::State& state) {
  QFrame a, b;
  bool on = false;
  for (auto _ : state) {
    on = !on;
    a.setStyleSheet(on ? "QFrame { border: 2px solid #3b82f6; }" : "QFrame { border: 1px solid #444; }");
    b.setStyleSheet(on ? "QFrame { border: 1px solid #444; }" : "QFrame { border: 2px solid #3b82f6; }");
    a.ensurePolished();
    b.ensurePolished();
  }
}
BENCHMARK(BM_BareQtRestyle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orvex_i18n::set_lang("en");
  benchmark::Initialize(&argc, argv);
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto share = [&](const char* name) {
    const auto it = reporter.ms.find(name);
    return it == reporter.ms.end() ? 0.0 : it->second;
  };
  const double tick_us = share("BM_TickChecks") + share("BM_UpdatePollIdle") + share("BM_BatchSummary");
  std::printf("controllers' share of an idle tick (%d cameras): %.1f us of the 1000 us budget\n", kCameras, tick_us);
  const double anchor = share("BM_BareQtRestyle");
  if (anchor > 0)
    std::printf("active camera marked on two cards: %.2f us, bare Qt restyle of two frames %.2f us, ratio %.2fx "
                "(at most 2x)\n",
                share("BM_ApplyActiveState"), anchor, share("BM_ApplyActiveState") / anchor);
  return 0;
}
