// The whole camera manager on the stand-in, offscreen, at 200 and 1,000 cameras: the time to
// the first card and to the full list from `show_dialog()`, the longest single step the event
// loop was blocked while the list filled (target 30 ms), an idle tick at 1,000 cameras (target
// 1 ms), an active-camera change, a search refresh and a language switch at 1,000. The anchor,
// in the same run, is bare Qt: N QFrames with the same number of children in nested layouts,
// given pre-decoded thumbnails, built in the same 5-per-step pacing with 10 ms between steps.
// With the cameras in 20 coloured groups (1,000 cameras): a rebuild with group headers, folding
// and unfolding every group, and 50 picked cards dropped on a group (one rebuild), with the
// scene's colour reads per event-loop turn; anchors: the same bare-Qt fill, and hiding and
// showing every frame of a bare-Qt list.
//
//   build/bench/bench_main_dialog
// prints one line per measure and the ratios ours / anchor (target: at most 2x).
#include "ai_ui/orvex_ai_ui.h"
#include "ai_ui/orvex_aihub_ui.h"
#include "ai_ui/orvex_aiset_ui.h"
#include "dialog/orx_plugin_load.h"
#include "dialog/orvex_groups_ui.h"
#include "dialog/orvex_main.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_settings.h"
#include "scene/orvex_core_scene.h"
#include "standin/standin.h"
#include "widgets/orvex_widgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using orvex_main::OrvexDialog;

double ms_since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The longest gap between two runs of a 0 ms timer while `until` is false: how long the event
// loop was blocked by one step at most.
struct Watch {
  double longest = 0;
  double first = -1, full = -1;
  int turns = 0;  // runs of the probe: event-loop turns
};

Watch fill_and_watch(const std::function<int()>& count, int n, const std::function<void()>& start) {
  Watch w;
  QElapsedTimer total, gap;
  total.start();
  gap.start();
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    ++w.turns;
    w.longest = std::max(w.longest, ms_since(gap));
    gap.restart();
    const int c = count();
    if (c > 0 && w.first < 0) w.first = ms_since(total);
    if (c >= n && w.full < 0) w.full = ms_since(total);
  });
  probe.start();
  start();
  w.longest = std::max(w.longest, ms_since(gap));
  gap.restart();
  while (w.full < 0 && ms_since(total) < 120000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  probe.stop();
  return w;
}

// ---- Bare Qt anchor ----

QPixmap thumb() {
  QPixmap p(320, 180);
  p.fill(QColor(120, 110, 100));
  QPainter painter(&p);
  painter.fillRect(40, 30, 120, 80, QColor(200, 220, 240));
  return p;
}

// One card's worth of widgets: a frame with a thumbnail, two labels, a check box, a button and
// a chip row, in nested layouts.
QFrame* anchor_card(const QPixmap& pm, int i) {
  auto* frame = new QFrame;
  auto* row = new QHBoxLayout(frame);
  auto* image = new QLabel;
  image->setPixmap(pm);
  row->addWidget(image);
  auto* col = new QVBoxLayout;
  col->addWidget(new QLabel(QString("Camera_%1").arg(i)));
  col->addWidget(new QLabel("Physical · 35 mm · 1920×1080"));
  auto* chips = new QHBoxLayout;
  chips->addWidget(new QLabel("HDRI"));
  chips->addWidget(new QLabel("Post"));
  col->addLayout(chips);
  row->addLayout(col);
  row->addWidget(new QCheckBox);
  row->addWidget(new QPushButton("…"));
  return frame;
}

// The shown scroll area's list, as the camera list holds its cards.
QVBoxLayout* anchor_list(QScrollArea& area) {
  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  area.setWidget(content);
  area.setWidgetResizable(true);
  area.resize(420, 900);
  area.show();
  return list;
}

Watch anchor_fill(int n) {
  QScrollArea area;
  QVBoxLayout* list = anchor_list(area);
  const QPixmap pm = thumb();
  int made = 0;
  std::function<void()> step = [&] {
    for (int k = 0; k < 5 && made < n; ++k) list->addWidget(anchor_card(pm, made++));
    if (made < n) QTimer::singleShot(10, &area, step);
  };
  return fill_and_watch([&] { return made; }, n, [&] { step(); });
}

// ---- Ours ----

void make_scene(standin::Scene& scene, int n) {
  scene.reset();
  for (int i = 0; i < n; ++i) scene.create_node("Physical", "Bench_Cam_" + std::to_string(i));
}

struct Ours {
  Watch fill;
  double idle_tick = 0, active_change = 0, search = 0, language = 0;
};

Ours ours(standin::Host& host, int n, bool everything) {
  make_scene(host.scene(), n);
  Ours r;
  OrvexDialog* d = nullptr;
  r.fill = fill_and_watch([&] { return d ? int(d->_camera_cards.size()) : 0; }, n,
                          [&] { d = orvex_main::show_dialog(); });
  if (everything) {
    QElapsedTimer t;
    const int ticks = 200;
    t.start();
    for (int i = 0; i < ticks; ++i) d->_sync_active_camera_indicator();
    r.idle_tick = ms_since(t) / ticks;

    auto& views = host.scene().content().views;
    host.scene().set_viewport_camera(views.active, host.scene().nodes().back());
    t.restart();
    d->_sync_active_camera_indicator();
    r.active_change = ms_since(t);

    t.restart();
    d->_on_camera_search_changed("Cam_9");
    d->refresh_cameras(false);
    QApplication::processEvents();
    r.search = ms_since(t);
    d->_on_camera_search_changed("");
    d->refresh_cameras(false);

    t.restart();
    orvex_i18n::set_lang("vi");
    d->_retranslate_ui();
    r.language = ms_since(t);
    orvex_i18n::set_lang("en");
  }
  d->close();
  delete d;
  QApplication::processEvents();
  return r;
}

// ---- Camera groups ----

constexpr int GROUPS = 20;

// Puts the scene's cameras into 20 groups of neighbours, each group with a colour.
void group_scene(int n) {
  int i = 0;
  for (const orx::Json& cam : orvex_core::get_scene_cameras())
    if (auto h = orvex_host::handle_of(cam)) orvex_core::set_camera_group(*h, "Group_" + std::to_string(i++ * GROUPS / n));
  for (int g = 0; g < GROUPS; ++g)
    orvex_core::set_group_color("Group_" + std::to_string(g),
                                std::string(orvex_core::GROUP_COLOR_KEYS[g % orvex_core::GROUP_COLOR_KEYS.size()]));
}

struct Grouped {
  Watch rebuild, drop;
  double fold = 0, unfold = 0;
  int reads = 0;
};

// A full rebuild counts as done once the list has stopped loading (its headers are in place).
Watch rebuild_and_watch(OrvexDialog* d, int n, const std::function<void()>& start) {
  return fill_and_watch(
      [&] {
        const int cards = int(d->_camera_cards.size());
        return d->_camera_list_loading ? std::min(cards, n - 1) : cards;
      },
      n, start);
}

double fold_every_group(OrvexDialog* d, bool fold) {
  QElapsedTimer t;
  t.start();
  std::set<QString>& folded = d->CameraGroupsMixin::collapsed_groups();
  for (const QString& g : d->_scene_groups())
    if (fold) folded.insert(g);
    else folded.erase(g);
  d->_save_collapsed_groups();
  d->sync_group_headers();
  d->_reflow_body();
  QApplication::processEvents();
  return ms_since(t);
}

Grouped grouped(standin::Host& host, int n) {
  make_scene(host.scene(), n);
  group_scene(n);
  Grouped r;
  OrvexDialog* d = nullptr;
  fill_and_watch([&] { return d ? int(d->_camera_cards.size()) : 0; }, n, [&] { d = orvex_main::show_dialog(); });
  int reads = 0;
  orvex_groups_ui::set_group_colors_source_for_tests([&] {
    ++reads;
    return orvex_core::group_colors();
  });
  r.rebuild = rebuild_and_watch(d, n, [&] { d->refresh_cameras(true); });
  r.reads = reads;
  r.fold = fold_every_group(d, true);
  r.unfold = fold_every_group(d, false);
  const std::vector<orvex_host::Handle> order = d->_multi_card_order();
  d->_selected_cam_handle.reset();  // the pick is the 50 clicked cards alone
  for (std::size_t i = 0; i < 50 && i < order.size(); ++i) d->_multi_click(order[i], "ctrl", order);
  const orx::Json first = d->_camera_cards.find(order.front())->data()->_payload;
  r.drop = rebuild_and_watch(d, n, [&] { d->_on_camera_group_drop(first, "Group_19"); });
  orvex_groups_ui::set_group_colors_source_for_tests({});
  d->close();
  delete d;
  QApplication::processEvents();
  return r;
}

// Hiding and showing every frame of a built bare-Qt list with 20 header rows.
std::pair<double, double> anchor_fold(int n) {
  QScrollArea area;
  QVBoxLayout* list = anchor_list(area);
  const QPixmap pm = thumb();
  std::vector<QWidget*> frames;
  for (int i = 0; i < n; ++i) {
    if (i % (n / GROUPS) == 0) list->addWidget(new QLabel(QString("Group_%1").arg(i * GROUPS / n)));
    frames.push_back(anchor_card(pm, i));
    list->addWidget(frames.back());
  }
  QApplication::processEvents();
  auto flip = [&](bool visible) {
    QElapsedTimer t;
    t.start();
    for (QWidget* f : frames) f->setVisible(visible);
    QApplication::processEvents();
    return ms_since(t);
  };
  const double hide = flip(false);
  return {hide, flip(true)};
}

void line(const char* what, double mine, double anchor) {
  if (anchor > 0)
    std::printf("%-34s ours %9.2f ms  anchor %9.2f ms  ratio %5.2fx\n", what, mine, anchor, mine / anchor);
  else
    std::printf("%-34s ours %9.2f ms\n", what, mine);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  {
    orx::Settings settings;  // no update check from a benchmark
    settings.set_bool("Update/auto_check", false);
  }
  auto host = standin::Host::create();
  host->install();
  orx::load_plugin_modules();
  orvex_ai_ui::load();
  orvex_aihub_ui::load();
  orvex_aiset_ui::load();
  orvex_i18n::set_lang("en");

  for (int n : {200, 1000}) {
    const Watch a = anchor_fill(n);
    const Ours o = ours(*host, n, n == 1000);
    std::printf("== %d cameras\n", n);
    line("first card", o.fill.first, a.first);
    line("full list", o.fill.full, a.full);
    line("longest step (target <= 30 ms)", o.fill.longest, a.longest);
    if (n == 1000) {
      line("idle tick (target <= 1 ms)", o.idle_tick, 0);
      line("active-camera change", o.active_change, 0);
      line("search refresh", o.search, 0);
      line("language switch", o.language, 0);
    }
  }
  {
    const int n = 1000;
    const Watch a = anchor_fill(n);
    const auto [hide, show] = anchor_fold(n);
    const Grouped g = grouped(*host, n);
    std::printf("== %d cameras in %d coloured groups\n", n, GROUPS);
    line("rebuild with headers", g.rebuild.full, a.full);
    line("  longest step (target <= 30 ms)", g.rebuild.longest, a.longest);
    std::printf("  colour reads %d over %d event-loop turns (target: at most one a turn)\n", g.reads,
                g.rebuild.turns);
    line("fold all", g.fold, hide);
    line("unfold all", g.unfold, show);
    line("50 picked cards dropped, rebuilt", g.drop.full, a.full);
    line("  longest step (target <= 30 ms)", g.drop.longest, a.longest);
  }
  return 0;
}
