// The controllers' share of the dialog's idle tick with 1,000 cameras in the list (the
// displayed camera, the recipe trial's scene and save checks, the viewport hide mode, the
// update poll, and the batch counter refresh) against the tick's budget of 1 ms; and marking
// the active camera's card against bare Qt restyling two frames (ratio at most 2x).
//
// The like-for-like anchor restyles two frames that hold the same child widgets as a card (same
// kinds, count, nesting and style sheets, read off a real card) and shows or hides their badge:
// a frame's new sheet makes Qt re-polish everything below it, so a childless frame measures only
// part of the work Qt must do. The childless restyle is still printed, for reference.
#include "bench_support.h"
#include "bench/support/bare_card.h"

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
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kCameras = 1000;

// The dialog's view with `cards` camera cards, in a scroll area as the list holds them.
class TickDialog : public QDialog, public orvex_host::LegacyWidgetView {
 public:
  explicit TickDialog(int cards) {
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
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    for (int i = 1; i <= cards; ++i) {
      auto* card = new orvex_widgets::CameraCard(QString("Camera %1").arg(i), "16:9", "", _all_cameras[i - 1]);
      list->addWidget(card);
      _camera_cards.set(i, card);
    }
    scroll->setWidget(content);
    lay->addWidget(scroll);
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

// Delivers what a step posted (layout requests, updates), as the dialog's event loop does right
// after it; timed on both sides.
void settle() { QCoreApplication::sendPostedEvents(); }

// Shown, as the list's cards are when the active camera changes.
TickDialog* shown_dialog(int cards) {
  auto* made = new TickDialog(cards);
  made->resize(420, 900);
  made->show();
  settle();
  return made;
}
TickDialog& dialog() {
  static TickDialog* d = shown_dialog(2);
  return *d;
}
// Every camera with its card.
TickDialog& full_list() {
  static TickDialog* d = shown_dialog(kCameras);
  return *d;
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

// The active camera moves between the two cards: each is restyled. What the change posts
// (layout, repaint) is delivered inside the timed part, on both sides.
void BM_ApplyActiveState(benchmark::State& state) {
  orvex_controllers::Handle h = 1;
  for (auto _ : state) {
    h = 3 - h;
    orvex_controllers::CameraEditorController::apply_active_state(dialog(), h);
    settle();
  }
}
BENCHMARK(BM_ApplyActiveState)->Unit(benchmark::kMicrosecond);

// The same with every camera's card in the list: two cards change their look, the rest none.
void BM_ApplyActiveState_FullList(benchmark::State& state) {
  TickDialog& d = full_list();
  orvex_controllers::Handle h = 1;
  for (auto _ : state) {
    h = h == 1 ? kCameras / 2 + 1 : 1;
    orvex_controllers::CameraEditorController::apply_active_state(d, h);
    settle();
  }
}
BENCHMARK(BM_ApplyActiveState_FullList)->Unit(benchmark::kMicrosecond);

void BM_BatchSummary(benchmark::State& state) {
  orvex_controllers::BatchController ctl;
  for (auto _ : state) ctl.update_summary(dialog());
}
BENCHMARK(BM_BatchSummary)->Unit(benchmark::kMicrosecond);

// The like-for-like anchor: shown frames with a card's children and sheets, `rows` of them in a
// scroll area as the list holds its cards; the active camera moves between the first and the
// middle one. The frame that becomes active shows its badge and takes the active card's sheet,
// the other takes the plain sheet and hides its badge, in the order that costs Qt least (a
// badge shown after a restyle lays out the whole list at once).
void bare_restyle(benchmark::State& state, int rows) {
  orvex_widgets::CameraCard plain(QStringLiteral("Camera 1"), QStringLiteral("16:9"), QString(), dialog()._all_cameras[0]);
  const orx_bench::CardSheets sheets = orx_bench::card_sheets_of(plain);
  plain.set_active(true);
  const QString active_sheet = plain.styleSheet();
  const QPixmap badge = orvex_widgets::icon_pixmap(QStringLiteral("view"), QStringLiteral("#0f2524"), 11);
  const QIcon more = orvex_widgets::action_icon(QStringLiteral("more"), QStringLiteral("#e0e0e0"), 16);
  const QPixmap no_thumb;  // the card's placeholder: nothing to decode
  QDialog holder;
  auto* lay = new QVBoxLayout(&holder);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  std::vector<orx_bench::BareCard> cards;
  for (int i = 0; i < rows; ++i) {
    cards.push_back(orx_bench::bare_card(QStringLiteral("Camera %1").arg(i + 1), true, &no_thumb, QString(), badge,
                                         more, &sheets, content));
    list->addWidget(cards.back().frame);
  }
  scroll->setWidget(content);
  lay->addWidget(scroll);
  holder.resize(420, 900);
  holder.show();
  settle();
  const int other = rows / 2;
  int active = 0;
  for (auto _ : state) {
    const int before = active;
    active = active == 0 ? other : 0;
    cards[active].active->show();
    cards[active].frame->setStyleSheet(active_sheet);
    cards[before].frame->setStyleSheet(sheets.frame);
    cards[before].active->hide();
    settle();
  }
}

void BM_BareQtRestyleCards(benchmark::State& state) { bare_restyle(state, 2); }
BENCHMARK(BM_BareQtRestyleCards)->Unit(benchmark::kMicrosecond);

void BM_BareQtRestyleCards_FullList(benchmark::State& state) { bare_restyle(state, kCameras); }
BENCHMARK(BM_BareQtRestyleCards_FullList)->Unit(benchmark::kMicrosecond);

// For reference: two childless frames restyled, which leaves out the children Qt re-polishes.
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
  const double ours = share("BM_ApplyActiveState");
  const double anchor = share("BM_BareQtRestyleCards");
  if (anchor > 0)
    std::printf("active camera marked on two cards: %.2f us, bare Qt restyle of two frames holding a card's "
                "children %.2f us, ratio %.2fx (at most 2x)\n",
                ours, anchor, ours / anchor);
  const double full = share("BM_ApplyActiveState_FullList");
  const double full_anchor = share("BM_BareQtRestyleCards_FullList");
  if (full_anchor > 0)
    std::printf("with all %d cameras' cards in the list: %.2f us, bare Qt with %d such frames %.2f us, ratio %.2fx "
                "(at most 2x)\n",
                kCameras, full, kCameras, full_anchor, full / full_anchor);
  if (const double bare = share("BM_BareQtRestyle"); bare > 0)
    std::printf("  for reference, two childless frames restyled: %.2f us (%.1fx below ours)\n", bare, ours / bare);
  return 0;
}
