// The smart-camera window over a scripted host side: a planner that finishes after a given
// number of steps with a given plan, a preview session that writes small pictures and records
// what it was asked, keep and guard recorders, and the window's single shots on a test clock.
// Tests drive the step timer by hand with `tick()`.
#pragma once

#include "dialog/testsupport/fake_host.h"
#include "foundation/orvex_log.h"
#include "revirazo_ui/orvex_revirazo_ui.h"

#include <QImage>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// QString values in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace run_test {

namespace ui = orvex_revirazo_ui;
namespace rv = orvex_revirazo;
namespace rmax = orvex_revirazo_max;

// A placed shot of `kind` looking from `eye` along +y at the subject.
inline rv::PlannedShot placed(double x, const char* kind = "level", double aspect = 1.5) {
  rv::PlannedShot s;
  s.eye = {x, -3000.0, 1200.0};
  s.target = {x, 0.0, 600.0};
  s.kind = kind;
  s.lens_mm = 24.0;
  s.aspect = aspect;
  return s;
}

struct Script {
  int steps = 3;  // steps before the plan is done
  rv::PlanResult plan;
  std::vector<rv::PlannedShot> alts;
  bool alts_raise = false;
  bool begin_raises = false;
  int made = 0;        // planners made
  int alt_calls = 0;   // alternatives asked
  std::vector<orx::Json> opts;
};

class ScriptedPlan : public ui::PlanRun {
 public:
  explicit ScriptedPlan(Script& s) : s_(s) {}
  void begin(const std::optional<ui::PlanBase>&) override {
    if (s_.begin_raises) throw std::runtime_error("no subject");
  }
  bool step() override {
    if (++i_ < s_.steps) return false;
    result_ = s_.plan;
    return true;
  }
  std::pair<int, int> progress() const override { return {i_, s_.steps}; }
  const std::optional<ui::PlanResult>& result() const override { return result_; }
  std::optional<ui::PlanBase> base() const override { return std::nullopt; }
  rv::AlternativesResult alternatives() override {
    ++s_.alt_calls;
    if (s_.alts_raise) throw std::runtime_error("search broke");
    rv::AlternativesResult r;
    r.ok = true;
    r.alts = s_.alts;
    return r;
  }

 private:
  Script& s_;
  int i_ = 0;
  std::optional<ui::PlanResult> result_;
};

struct PreviewLog {
  std::vector<std::string> shown;     // eye x of each shot shown, as text
  std::vector<std::string> captured;  // file names written
  int sessions = 0, restores = 0;
  bool capture_raises = false;
};

class ScriptedPreview : public ui::ShotPreview {
 public:
  explicit ScriptedPreview(PreviewLog& log) : log_(log) { ++log_.sessions; }
  rv::CameraFrame show(const rv::PlannedShot& shot) override {
    log_.shown.push_back(std::to_string(static_cast<int>(shot.eye.x)));
    return {};
  }
  std::string capture(const rv::PlannedShot& shot, const std::string& path, int long_edge) override {
    if (log_.capture_raises) throw std::runtime_error("viewport lost");
    QImage img(long_edge, static_cast<int>(long_edge / shot.aspect), QImage::Format_RGB32);
    img.fill(Qt::darkGray);
    img.save(QString::fromStdString(path), "BMP");
    log_.captured.push_back(path.substr(path.rfind('/') + 1));
    return path;
  }
  void restore() noexcept override { ++log_.restores; }

 private:
  PreviewLog& log_;
};

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::reset_host_side();
    ui::HostSide& h = ui::host_side();
    h.selected_targets = [] { return std::vector<ui::HostValue>{ui::HostValue(7)}; };
    h.mm_per_unit = [] { return 1.0; };
    h.selection_bounds = [](const std::vector<ui::HostValue>&, double) {
      return std::make_pair(ui::Vector{-500, -400, 0}, ui::Vector{500, 400, 800});
    };
    h.handle_of = [](const ui::HostValue& v) { return v.as_int(); };
    h.make_probe = [](const std::vector<rv::Key>&) { return ui::ProbeRef(); };
    h.selection_samples = [](const std::vector<ui::HostValue>&, double, rv::Probe*) {
      return std::vector<rv::Sample>{};
    };
    h.last_site = [] { return orx::Json::object(); };
    h.default_camera_class = [] { return std::string("Physical"); };
    h.camera_class_available = [](const std::string&) { return true; };
    h.current_renderer_family = [this] { return renderer; };
    h.make_planner = [this](const ui::ProbeRef&, const ui::Vector&, const ui::Vector&, std::vector<rv::Sample>,
                            const orx::Json& opts) -> std::unique_ptr<ui::PlanRun> {
      ++script.made;
      script.opts.push_back(opts);
      return std::make_unique<ScriptedPlan>(script);
    };
    h.make_preview = [this]() -> std::unique_ptr<ui::ShotPreview> { return std::make_unique<ScriptedPreview>(pv); };
    h.free_grid_cache = [this] { ++grid_frees; };
    h.scene_guard_install = [this](rmax::GuardFn pre, rmax::GuardFn post, rmax::GuardFn leave) {
      guard = {std::move(pre), std::move(post), std::move(leave)};
      ++guard_installs;
      return true;
    };
    h.scene_guard_remove = [this] {
      guard = {};
      ++guard_removals;
    };
    ui::set_scheduler_for_tests([this](int ms, ui::Deferred fn) { deferred.push_back({ms, std::move(fn)}); });

    script.plan.ok = true;
    script.plan.mode = "interior";
    script.plan.size_mm = {1234, 567, 890};
    script.plan.ms = 1380;
    script.plan.front_source = "wall";
    script.plan.shots.put("hero34", placed(0));
    script.plan.shots.put("frontal", placed(400));
    script.plan.shots.put("context", std::nullopt);  // no camera position
    script.plan.shots.put("detail", placed(800, "detail"));
    script.plan.order = {"hero34", "frontal", "context", "detail"};
    script.alts = {placed(-400), placed(-800)};

    host = std::make_unique<dialog_test::FakeHost>();
    dlg = new ui::RevirAzoDialog(*host);
    host->_revirazo_dialog = dlg;
  }
  void TearDown() override {
    delete dlg.data();
    host.reset();
    ui::set_scheduler_for_tests({});
    ui::reset_host_side();
  }

  // One firing of the step timer, which must be armed.
  void tick() {
    ASSERT_TRUE(dlg->_timer->isActive()) << "phase " << dlg->phase;
    dlg->_timer->stop();
    dlg->_step();
  }
  // Runs the single shots scheduled so far (and those they schedule).
  void run_deferred() {
    while (!deferred.empty()) {
      auto d = std::move(deferred.front());
      deferred.erase(deferred.begin());
      d.second();
    }
  }
  // Starts a run and drives it to its end, noting each phase it passes through.
  std::vector<std::string> run_to_done() {
    std::vector<std::string> phases;
    auto note = [&] {
      if (phases.empty() || phases.back() != dlg->phase) phases.push_back(dlg->phase);
    };
    note();
    dlg->start(ui::host_side().selected_targets());
    note();
    for (int guard_n = 0; guard_n < 100 && dlg->phase != "done" && dlg->phase != "error"; ++guard_n) {
      if (dlg->_timer->isActive()) {
        tick();
      } else {
        run_deferred();
      }
      note();
    }
    return phases;
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& it : dlg->items) out.push_back(it.first);
    return out;
  }
  static long long log_count(const std::string& text) {
    std::ifstream in(orvex_log::get_log_file());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    long long n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  struct Guard {
    rmax::GuardFn pre, post, leave;
  };
  Script script;
  PreviewLog pv;
  std::string renderer = "other";
  int grid_frees = 0, guard_installs = 0, guard_removals = 0;
  Guard guard;
  std::vector<std::pair<int, ui::Deferred>> deferred;
  std::unique_ptr<dialog_test::FakeHost> host;
  QPointer<ui::RevirAzoDialog> dlg;
};

}  // namespace run_test
