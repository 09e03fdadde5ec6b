// The module's entry (`open_for_host`, the load step that registers it with the main dialog),
// the host side it reaches through `host_side()`, and the one scheduler of its single shots.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "dialog/orvex_host.h"
#include "dialog/orx_providers.h"
#include "i18n/orvex_i18n.h"
#include "revirazo/orvex_revirazo_planner.h"

#include <QTimer>

namespace orvex_revirazo_ui {

namespace rmax = orvex_revirazo_max;

namespace {

// The planner as the window drives it; it keeps the probe it casts through alive.
class PlannerRun final : public PlanRun {
 public:
  PlannerRun(ProbeRef probe, const Vector& bmin, const Vector& bmax, std::vector<orvex_revirazo::Sample> samples,
             const orx::Json& opts)
      : probe_(std::move(probe)), planner_(*probe_, bmin, bmax, std::move(samples), opts, probe_->clock_fn()) {}
  void begin(const std::optional<PlanBase>& base) override { planner_.begin(base); }
  bool step() override { return planner_.step(); }
  std::pair<int, int> progress() const override { return planner_.progress(); }
  const std::optional<PlanResult>& result() const override { return planner_.result; }
  std::optional<PlanBase> base() const override { return planner_.base(); }
  orvex_revirazo::AlternativesResult alternatives() override { return planner_.alternatives(); }

 private:
  ProbeRef probe_;
  orvex_revirazo::Planner planner_;
};

class SessionPreview final : public ShotPreview {
 public:
  orvex_revirazo::CameraFrame show(const orvex_revirazo::PlannedShot& shot) override { return session_.show(shot); }
  std::string capture(const orvex_revirazo::PlannedShot& shot, const std::string& path, int long_edge) override {
    return session_.capture(shot, path, long_edge);
  }
  void restore() noexcept override { session_.restore(); }

 private:
  rmax::PreviewSession session_;
};

HostSide defaults() {
  HostSide h;
  h.selected_targets = [] { return rmax::selected_targets(); };
  h.mm_per_unit = [] { return rmax::mm_per_unit(); };
  h.selection_bounds = [](const std::vector<HostValue>& nodes, double mm) { return rmax::selection_bounds(nodes, mm); };
  h.handle_of = [](const HostValue& node) { return orvex_runtime::rt.call("getHandleByAnim", node).as_int(); };
  h.make_probe = [](const std::vector<orvex_revirazo::Key>& handles) { return std::make_shared<rmax::MaxProbe>(handles); };
  h.selection_samples = [](const std::vector<HostValue>& nodes, double mm, orvex_revirazo::Probe* probe) {
    return rmax::selection_samples(nodes, mm, 600, 300, 11, probe);
  };
  h.last_site = [] { return rmax::LAST_SITE_(); };
  h.default_camera_class = [] { return rmax::default_camera_class(); };
  h.camera_class_available = [](const std::string& cls) { return rmax::camera_class_available(cls); };
  h.current_renderer_family = [] { return rmax::current_renderer_family(); };
  h.make_planner = [](const ProbeRef& probe, const Vector& bmin, const Vector& bmax,
                      std::vector<orvex_revirazo::Sample> samples, const orx::Json& opts) -> std::unique_ptr<PlanRun> {
    return std::make_unique<PlannerRun>(probe, bmin, bmax, std::move(samples), opts);
  };
  h.make_preview = []() -> std::unique_ptr<ShotPreview> { return std::make_unique<SessionPreview>(); };
  h.keep_shots = [](const KeepItems& items, const std::string& cls, const std::string& prefix,
                    const std::string& layer, bool use_layer, const std::string& mode) {
    return rmax::keep_shots(items, cls, prefix, layer, use_layer, mode);
  };
  h.free_grid_cache = [] { rmax::free_grid_cache(); };
  h.scene_guard_install = [](rmax::GuardFn pre, rmax::GuardFn post, rmax::GuardFn leave) {
    return rmax::scene_guard_install(std::move(pre), std::move(post), std::move(leave));
  };
  h.scene_guard_remove = [] { rmax::scene_guard_remove(); };
  return h;
}

HostSide& side() {
  static HostSide h = defaults();
  return h;
}

std::function<void(int, Deferred)>& test_scheduler() {
  static std::function<void(int, Deferred)> s;
  return s;
}

}  // namespace

HostSide& host_side() { return side(); }
void reset_host_side() { side() = defaults(); }

void defer(QObject* context, int ms, Deferred fn) {
  QPointer<QObject> guard(context);
  Deferred run = [guard, fn = std::move(fn)]() noexcept {
    if (!guard) return;  // the window is gone: nothing of it may be touched
    detail::guarded("deferred step", fn);
  };
  if (test_scheduler()) {
    test_scheduler()(ms, std::move(run));
    return;
  }
  QTimer::singleShot(ms, context, std::move(run));
}

void set_scheduler_for_tests(std::function<void(int ms, Deferred fn)> scheduler) {
  test_scheduler() = std::move(scheduler);
}

RevirAzoDialog* open_for_host(View& host) {
  const std::vector<HostValue> targets = side().selected_targets();
  if (targets.empty()) {
    host.show_message(QStringLiteral("warning"), orvex_i18n::tq("sc_title"), orvex_i18n::tq("sc_err_no_selection"));
    return nullptr;
  }
  auto* dlg = qobject_cast<RevirAzoDialog*>(host._revirazo_dialog.data());
  if (!dlg) {
    dlg = new RevirAzoDialog(host);
    host._revirazo_dialog = dlg;
  }
  dlg->place_once();
  dlg->show();
  dlg->raise();
  dlg->activateWindow();
  // The window already shows: a failing start must not leave it blank, nor reach the main
  // dialog's slot. The failure is logged and the window shows the plan failure instead.
  try {
    dlg->start(targets);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Smart camera plan failed: ") + e.what());
    dlg->_plan_failed();
  }
  return dlg;
}

void load() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  orx::providers::provide(orx::providers::RevirazoUi{[](View& host) -> QDialog* { return open_for_host(host); }});
}

}  // namespace orvex_revirazo_ui
