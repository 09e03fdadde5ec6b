// The render watcher over the stand-in: a small test dialog that records what the watcher shows
// and records, a fake keyboard the stand-in's Esc drives, finish timers run on demand, and
// renders that come out as a gradient (not blank) unless a test chooses another picture.
#pragma once

#include "platform/orx_platform.h"
#include "platform/orx_platform_keys.h"
#include "scene/orvex_maxrender.h"
#include "standin/tests/fixture.h"

#include <QImage>
#include <QObject>

#include <deque>
#include <functional>
#include <map>

namespace standin_test {

namespace mr = orvex_maxrender;
using orx::Json;

class TestDialog : public QObject,
                   public mr::WatchHost,
                   public mr::TestRenderRecorder,
                   public mr::RecipeLister,
                   public mr::RenderSourcePanel {
 public:
  struct Note {
    std::int64_t handle;
    std::string path;
    double seconds;
    std::string by;
  };

  QObject* watch_object() override { return this; }
  void show_status(const std::string& text) override {
    statuses.push_back(text);
    link = nullptr;
  }
  bool show_status_link(const std::string& text, std::function<void()> action) override {
    link_text = text;
    link = std::move(action);
    return true;
  }
  std::optional<bool> esc_render() override { return esc_render_on; }
  std::map<std::int64_t, Json> camera_cards() override { return cards; }
  mr::TestRenderRecorder* thumbnail_controller() override { return has_thumbs ? this : nullptr; }
  mr::RecipeLister* camera_list_controller() override { return this; }
  mr::RenderSourcePanel* ai_prompt() override { return this; }

  std::string _test_render_folder(mr::WatchHost&) override { return folder; }
  void note_test_render(mr::WatchHost&, std::int64_t handle, const std::string& path, double seconds,
                        const std::string& by) override {
    notes.push_back({handle, path, seconds, by});
  }
  bool has_recipe(const Json& camera) override { return orx::truthy(orx::get(camera, "recipe")); }
  void refresh_render_source() override { ++refreshes; }

  // A listed camera (its card's record).
  void list(std::int64_t handle, const std::string& name, bool recipe = false) {
    cards[handle] = {{"name", name}, {"recipe", recipe}};
  }

  std::string folder;
  std::optional<bool> esc_render_on;
  std::map<std::int64_t, Json> cards;
  bool has_thumbs = true;
  std::vector<std::string> statuses;
  std::string link_text;
  std::function<void()> link;
  std::vector<Note> notes;
  int refreshes = 0;
};

class MaxRenderTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    keys = std::make_shared<orx::platform::FakeKeyboard>();
    orx::platform::set_keyboard_for_tests(keys);
    scene().on_esc = [k = keys](bool held) {
      if (held) k->held.insert(orx::platform::VK_ESCAPE_);
      else k->held.erase(orx::platform::VK_ESCAPE_);
    };
    saved_scheduler_ = std::exchange(mr::SCHEDULER_(), [this](int ms, std::function<void()> fn) {
      timers.push_back({ms, std::move(fn)});
    });
    saved_sink_ = orx::platform::set_console_sink([this](std::string_view l) { lines.emplace_back(l); });
    dialog = std::make_unique<TestDialog>();
    dialog->folder = path("cache/test_render");
    scene().render_image = [this](const standin::Scene&, const standin::RenderRequest& r) {
      if (!picture.isNull()) return picture;
      QImage img(static_cast<int>(r.width), static_cast<int>(r.height), QImage::Format_RGB32);
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, 90));
      return img;
    };
  }
  void TearDown() override {
    mr::stop();
    dialog.reset();
    mr::SCHEDULER_() = std::move(saved_scheduler_);
    orx::platform::set_console_sink(std::move(saved_sink_));
    orx::platform::set_keyboard_for_tests(nullptr);
    StandinTest::TearDown();
  }

  // Runs the pending finishes in order (each may schedule another); how many ran.
  int run_timers() {
    int n = 0;
    while (!timers.empty()) {
      auto fn = std::move(timers.front().second);
      timers.pop_front();
      fn();
      ++n;
    }
    return n;
  }
  // The watcher's verdict lines so far.
  std::vector<std::string> verdicts() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find("max render: camera=") != std::string::npos) out.push_back(l.substr(l.find("max render: ")));
    return out;
  }
  std::shared_ptr<standin::Node> camera(const std::string& name, bool listed = true) {
    auto cam = scene().create_node("Physical", name);
    if (listed) dialog->list(cam->handle, name);
    return cam;
  }
  // The files in the test-render folder.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dialog->folder, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::shared_ptr<orx::platform::FakeKeyboard> keys;
  std::deque<std::pair<int, std::function<void()>>> timers;
  std::vector<std::string> lines;
  std::unique_ptr<TestDialog> dialog;
  QImage picture;  // the render's picture when set

 private:
  mr::Scheduler saved_scheduler_;
  orx::platform::ConsoleSink saved_sink_;
};

}  // namespace standin_test
