#include "dialog/testsupport/fake_host.h"

#include <QImage>

#include <algorithm>

namespace dialog_test {

FakeHost::FakeHost(QWidget* parent) : TestViewDialog({}, parent) {}

void FakeHost::add_timers() {
  _thumb_timer = new QTimer(this);
  _thumb_timer->setInterval(600);
  _idle_timer = new QTimer(this);
  _idle_timer->setSingleShot(true);
  _idle_timer->setInterval(1000);
}

orvex_widgets::CameraCard* FakeHost::add_card(Handle handle, const Json& payload) {
  const std::string name = payload.is_object() && payload.contains("name") && payload["name"].is_string()
                               ? payload["name"].get<std::string>()
                               : std::string();
  auto* card = new orvex_widgets::CameraCard(QString::fromStdString(name), QString(), QString(), payload,
                                             QStringLiteral("list"), this);
  _camera_cards.set(handle, card);
  return card;
}

void FakeHost::show_progress(int value, int maximum) {
  bar.push_back("show " + std::to_string(value) + "/" + std::to_string(maximum));
  TestViewDialog::show_progress(value, maximum);
}

void FakeHost::set_progress(int value, int maximum) {
  bar.push_back("set " + std::to_string(value) + "/" + std::to_string(maximum));
  TestViewDialog::set_progress(value, maximum);
}

void FakeHost::hide_progress() {
  bar.emplace_back("hide");
  TestViewDialog::hide_progress();
}

void FakeHost::show_status(const QString& text) {
  statuses.push_back(text);
  TestViewDialog::show_status(text);
}

void FakeHost::hero_show_item(const QString& path, const QString& cam_class) {
  if (hero) hero->items.push_back(path.toStdString() + " | " + cam_class.toStdString());
}

void FakeHost::hero_show_placeholder(const QString& kind) {
  if (!hero) return;
  ++hero->placeholders;
  hero->placeholder = kind;
}

void FakeHost::hero_set_state(const QString& state) {
  if (hero) hero->states.push_back(state);
}

bool FakeHost::hero_show_render(const QString& path, const QString& label) {
  if (!hero) return false;
  hero->renders.push_back(path.toStdString() + " | " + label.toStdString());
  return true;
}

void FakeHost::hero_clear_render() {
  if (hero) hero->renders.emplace_back("clear");
}

void FakeHost::_finish_refresh_cameras(const std::vector<Json>& cams, std::optional<Handle> old_selected,
                                       const std::set<Handle>& new_handles, bool incremental, bool publish_status) {
  ends.push_back(std::string(incremental ? "incremental" : "rebuild") + (publish_status ? "" : " quiet") + ":" +
                 std::to_string(new_handles.size()));
  TestViewDialog::_finish_refresh_cameras(cams, old_selected, new_handles, incremental, publish_status);
}

void FakeHost::_reprioritize_queue() {
  ++reprioritized;
  TestViewDialog::_reprioritize_queue();
}

void write_png(const std::string& path) {
  QImage image(16, 9, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  image.save(QString::fromStdString(path), "PNG");
}

FakeClock::FakeClock() {
  orvex_controllers::set_scheduler_for_tests([this](int ms, orvex_controllers::Deferred fn) {
    pending.push_back({now + ms, seq++, ms, std::move(fn)});
  });
}

FakeClock::~FakeClock() { orvex_controllers::set_scheduler_for_tests({}); }

void FakeClock::advance(long long ms) {
  const long long until = now + ms;
  for (;;) {
    auto next = std::min_element(pending.begin(), pending.end(), [](const Step& a, const Step& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == pending.end() || next->due > until) break;
    Step step = std::move(*next);
    pending.erase(next);
    now = step.due;
    step.fn();
  }
  now = until;
}

}  // namespace dialog_test
