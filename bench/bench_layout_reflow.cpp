// The main dialog's reflow with 1,000 camera cards: a resize sweep from 600 to 1600 pixels wide
// (every 10 pixels, through the narrow, two-column and three-column layouts) and a 100-event
// drag of the list handle. Each event is timed whole: our reflow pass plus the layout
// activation it leads to. The outside anchor is Qt itself in the same run: the same widget
// tree resized over the same sweep with only QLayout::activate(), no reflow.
//
//   build/bench/bench_layout_reflow
// prints per-event mean and longest milliseconds of both, and the ratio ours / anchor
// (target: the longest step at most 30 ms).
#include "dialog/testsupport/layout_host.h"

#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"

#include <QApplication>
#include <QLayout>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kCards = 1000;
const char* const kClasses[] = {"Physical", "VRayPhysicalCamera", "CoronaCam", "Targetcamera", "Freecamera"};

struct Timing {
  double mean_ms = 0, longest_ms = 0;
};

// Runs `step` for each value and times each call, with the events it posts delivered inside.
Timing time_steps(const std::vector<int>& values, const std::function<void(int)>& step) {
  std::vector<double> ms;
  for (int v : values) {
    const auto t0 = std::chrono::steady_clock::now();
    step(v);
    QCoreApplication::sendPostedEvents();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  Timing t;
  for (double m : ms) t.mean_ms += m / static_cast<double>(ms.size());
  t.longest_ms = *std::max_element(ms.begin(), ms.end());
  return t;
}

void print(const char* what, const Timing& anchor, const Timing& ours) {
  std::printf("%-28s anchor mean %7.3f ms longest %7.3f ms | ours mean %7.3f ms longest %7.3f ms | ratio %5.2fx\n",
              what, anchor.mean_ms, anchor.longest_ms, ours.mean_ms, ours.longest_ms,
              anchor.mean_ms > 0 ? ours.mean_ms / anchor.mean_ms : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);  // the settings store the dialog reads is a test one
  orvex_i18n::set_lang("en");

  dialog_test::LayoutHost host;
  host.resize(1000, 800);
  host.show();
  host.rebuild_card_area("list");
  for (int i = 0; i < kCards; ++i) {
    const orx::Json cam{{"name", "Camera_" + std::to_string(i)}, {"handle", 1000 + i},
                        {"class", kClasses[i % 5]},          {"aspect", "16:9"},
                        {"resolution", "1920\u00d71080"},    {"checked", i % 3 != 0},
                        {"focal_length", 24.0 + i % 60},     {"guide", "Off"},
                        {"group", ""},                       {"note", ""}};
    host.add_camera_card(cam, QString(), "list");
  }
  host._reflow_body();
  host.layout()->activate();
  QCoreApplication::sendPostedEvents();

  std::vector<int> sweep;
  for (int w = 600; w <= 1600; w += 10) sweep.push_back(w);
  std::vector<int> back(sweep.rbegin(), sweep.rend());

  // Anchor: the bare layout pass of the same tree over the same sizes.
  const Timing anchor_resize = time_steps(sweep, [&](int w) {
    host.resize(w, 800);
    host.layout()->activate();
  });
  time_steps(back, [&](int w) {
    host.resize(w, 800);
    host.layout()->activate();
  });
  const Timing ours_resize = time_steps(sweep, [&](int w) {
    host.resize(w, 800);
    host._reflow_body();
    host.layout()->activate();
  });

  // A drag of the list handle in two columns, one pixel per event.
  host.resize(1000, 800);
  host._reflow_body();
  host.layout()->activate();
  std::vector<int> drag;
  for (int dx = 1; dx <= 100; ++dx) drag.push_back(dx);
  auto* handle = host.opt<orvex_widgets::ColumnHandle>("_column_divider");
  const Timing anchor_drag = time_steps(drag, [&](int dx) {
    if (auto* list = host.opt<QWidget>("list_widget")) list->setFixedWidth(248 + dx);
    host.layout()->activate();
  });
  const Timing ours_drag = time_steps(drag, [&](int dx) {
    if (handle) Q_EMIT handle->dragged(dx);
    host.layout()->activate();
  });

  std::printf("layout reflow, %d cards (K11: longest step at most 30 ms)\n", kCards);
  print("resize sweep 600-1600 px", anchor_resize, ours_resize);
  print("list handle drag, 100 events", anchor_drag, ours_drag);
  const double longest = std::max(ours_resize.longest_ms, ours_drag.longest_ms);
  std::printf("longest step %.3f ms: %s\n", longest, longest <= 30.0 ? "within 30 ms" : "OVER 30 ms");
  return 0;
}
