// The render watcher's state, its start and stop, and the four host render events with the
// deferred finish that judges a render and acts on the verdict.
#include "scene/orvex_maxrender.h"
#include "scene/orvex_maxrender_p.h"

#include "core/orx_loader.h"
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_thumbnail.h"
#include "scene/orvex_viewport.h"

#include <QObject>
#include <QTimer>

#include <cstdio>

namespace orvex_maxrender {

using namespace detail;
using orvex_runtime::HAS_MAX;
using orvex_runtime::HostArgs;
using orvex_runtime::HostFunction;
using orvex_runtime::HostValue;
using orvex_runtime::kw;
using orvex_runtime::rt;

namespace {
WatchState* load() { return new WatchState; }
}  // namespace

WatchState& W_() { return orx::loader::state<WatchState>("orvex_maxrender", &load); }

Scheduler& SCHEDULER_() {
  static auto* s = new Scheduler([](int delay_ms, std::function<void()> fn) {
    // The dialog is the timer's context: a dialog that is gone takes its pending finish along.
    static auto* fallback = new QObject;
    QObject* context = W_().host_object ? W_().host_object.data() : fallback;
    QTimer::singleShot(delay_ms, context, std::move(fn));
  });
  return *s;
}

std::function<void(WatchHost&)>& TESTROW_SYNC_() {
  static auto* f = new std::function<void(WatchHost&)>;
  return *f;
}

std::function<bool(const std::string&)>& AIFRAME_IS_BLANK_() {
  static auto* f = new std::function<bool(const std::string&)>(&_one_colour);
  return *f;
}

namespace detail {

std::string cam_text(std::string_view key, const std::string& cam) {
  std::string text = orvex_i18n::t(key);
  // The search goes on after the inserted name, which may itself hold "{cam}".
  for (std::size_t at = 0; (at = text.find("{cam}", at)) != std::string::npos; at += cam.size()) text.replace(at, 5, cam);
  return text;
}

long long host_int(const HostValue& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_bool()) return v.as_bool() ? 1 : 0;
  if (v.is_double()) {
    if (const auto i = orx::trunc_int(v.as_number())) return *i;
  } else if (v.is_string()) {
    if (const auto i = orx::py_int(Json(v.as_string()))) return *i;
  }
  throw orx::TypeError("not a whole number: " + v.text());
}

}  // namespace detail

// ---- Start and stop --------------------------------------------------------------------------

namespace {

using Handler = void (*)() noexcept;
constexpr std::array<Handler, 4> HANDLERS{&_on_pre, &_on_frame_start, &_on_frame, &_on_post};

void clear_renders() {
  WatchState& w = W_();
  w.run.reset();
  w.last.reset();
  w.invite.reset();
}

}  // namespace

bool start(WatchHost* host) {
  stop();
  WatchState& w = W_();
  w.host_object = host ? host->watch_object() : nullptr;
  w.host_view = host;
  clear_renders();
  if (!HAS_MAX()) return false;
  try {
    const HostValue id = rt.call("Name", CALLBACK_ID);
    const HostValue callbacks = rt.get("callbacks");
    for (std::size_t i = 0; i < EVENTS.size(); ++i) {
      // Handlers take no arguments and never raise; the host calls the native function as it is.
      HostFunction handler([h = HANDLERS[i]](const HostArgs&) -> HostValue {
        h();
        return {};
      });
      callbacks.get("addScript").call(rt.call("Name", EVENTS[i]), handler, kw("id", id), kw("persistent", false));
    }
    w.on = true;
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("max render: watcher unavailable: ") + e.what());
    stop();
    return false;
  }
}

bool stop() {
  WatchState& w = W_();
  w.host_object = nullptr;
  w.host_view = nullptr;
  w.on = false;
  clear_renders();
  if (!HAS_MAX()) return true;
  try {
    rt.get("callbacks").get("removeScripts").call(kw("id", rt.call("Name", CALLBACK_ID)));
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("max render: watcher not removed: ") + e.what());
    return false;
  }
}

// ---- Small accessors -------------------------------------------------------------------------

WatchHost* _host() {
  const WatchState& w = W_();
  return w.host_object ? w.host_view : nullptr;
}

std::string _renderer() {
  try {
    return orx::py_lower(orvex_environment::detect_renderer());
  } catch (...) {
    return "";
  }
}

bool _esc_down() {
  try {
    return orvex_viewport::esc_down();
  } catch (...) {
    return false;
  }
}

namespace {

bool flag(const Json& run, const char* key) { return orx::get(run, key) == Json(true); }

// The items of a host value that can be listed; none when it cannot.
std::optional<orvex_runtime::HostArray> listed_items(const HostValue& v) {
  try {
    if (v.is_array()) return v.as_array();
    if (v.is_object()) return v.as_object()->items();
  } catch (...) {
  }
  return std::nullopt;
}

HostValue notification() { return rt.get("callbacks").get("notificationParam").call(); }

HostValue view_camera(const HostValue& param) {
  const auto items = listed_items(param);
  if (!items) return {};
  for (auto it = items->rbegin(); it != items->rend(); ++it) {
    if (it->is_none()) continue;
    try {
      if (orx::host_truth(rt.call("isValidNode", *it)) && rt.call("superClassOf", *it) == rt.get("camera")) return *it;
    } catch (...) {
    }
  }
  return {};
}

std::optional<Json> numbers_of(const HostValue& tm) {
  try {
    Json out = Json::array();
    for (const char* row : {"row1", "row2", "row3", "row4"}) {
      const HostValue r = tm.get(row);
      for (const char* c : {"x", "y", "z"}) out.push_back(r.get(c).as_number());
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Json> frame_transform(const HostValue& param) {
  const auto items = listed_items(param);
  if (!items) return std::nullopt;
  for (const HostValue& item : *items) {
    if (item.is_none()) continue;
    try {
      if (rt.call("classOf", item) == rt.get("Matrix3")) return numbers_of(item);
    } catch (...) {
    }
  }
  return std::nullopt;
}

bool listed_on(WatchHost* host, long long handle) {
  try {
    return host->camera_cards().count(handle) > 0;
  } catch (...) {
    return false;
  }
}

// All four values are worked out before any is stored.
void set_camera(Json& run, WatchHost* host, const HostValue& node) {
  const long long handle = host_int(rt.call("getHandleByAnim", node));
  const HostValue n = node.get("name");
  const std::string name = orx::host_truth(n) ? n.text() : "";
  const bool listed = listed_on(host, handle);
  const Json view = _view(handle);
  run["handle"] = handle;
  run["name"] = name;
  run["listed"] = listed;
  run["view"] = view;
}

long long prop_int(const HostValue& obj, const char* prop) {
  HostValue v;
  try {
    v = obj.get(prop);
  } catch (const orvex_runtime::MissingAttribute&) {
    return 0;
  }
  return orx::host_truth(v) ? host_int(v) : 0;
}

std::string one_decimal(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

std::string size_text(const Json& size) {
  if (!size.is_array()) return orx::text_of(size);
  std::string out = "(";
  for (std::size_t i = 0; i < size.size(); ++i) out += (i ? ", " : "") + orx::text_of(size[i]);
  return out + ")";
}

}  // namespace

std::pair<long long, long long> _frame_of(const Json& handle, const Json& size) {
  try {
    const auto h = orx::py_int(handle);
    const HostValue node = h ? rt.call("getAnimByHandle", *h) : HostValue();
    if (!node.is_none()) {
      if (const auto fs = orvex_viewport::camera_render_size(node); fs && fs->first > 0 && fs->second > 0) return *fs;
    }
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("max render: camera frame not read: ") + e.what());
  }
  if (size.is_array() && size.size() == 2) {
    const auto w = orx::py_int(size[0]), h = orx::py_int(size[1]);
    if (w && h) return {*w, *h};
  }
  return {0, 0};
}

Json _view(const Json& handle) {
  try {
    const auto h = orx::py_int(handle);
    if (!h) return nullptr;
    const auto v = orvex_thumbnail::camera_test_render_view(*h);
    return v ? Json(*v) : Json(nullptr);
  } catch (...) {
    return nullptr;
  }
}

double _corona_number(const std::string& code, double fallback) {
  try {
    const HostValue v = rt.execute(code);
    if (v.is_number()) return v.as_number();
    if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
    if (v.is_string()) return orx::py_float(Json(v.as_string())).value_or(fallback);
  } catch (...) {
  }
  return fallback;
}

void _log(const std::string& line) { orvex_log::_info(line); }

// ---- Render events ---------------------------------------------------------------------------

namespace {

// Runs a handler's body; any failure becomes one error line and goes no further.
template <class F>
void guarded(const char* line, F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    orvex_log::_err(line + _trace(e));
  } catch (...) {
    orvex_log::_err(std::string(line) + "unknown error");
  }
}

}  // namespace

void _on_pre() noexcept {
  guarded("max render: start not noted: ", [&] {
    WatchState& w = W_();
    WatchHost* host = _host();
    w.seq += 1;
    auto run = std::make_shared<Json>(Json::object());
    Json& r = *run;
    r["seq"] = w.seq;
    r["t0"] = orx::platform::wall_now();
    r["post"] = false;
    r["handle"] = nullptr;
    r["name"] = "";
    r["own"] = host ? host->esc_render().value_or(false) : false;
    r["renderer"] = _renderer();
    w.run = run;
    w.invite.reset();  // an offer of an earlier render is withdrawn
    if (!host || r["own"] == Json(true)) return;
    if (_esc_down()) {
      r["blind"] = true;
      return;
    }
    const HostValue node = view_camera(notification());
    std::string kind = orx::py_lower(rt.call("getRenderType").text());
    while (!kind.empty() && kind.front() == '#') kind.erase(0, 1);
    while (!kind.empty() && kind.back() == '#') kind.pop_back();
    r["region"] = kind != "view";
    r["single"] = host_int(rt.get("rendTimeType")) == 1;
    r["size"] = Json::array({host_int(rt.get("renderWidth")), host_int(rt.get("renderHeight"))});
    if (r["renderer"] == "corona") {
      const HostValue current = rt.get("renderers").get("current");
      try {
        if (orx::host_truth(current.get("system_vfbRegions_enabled"))) {
          const HostValue regions = current.get("system_vfbRegions");
          const auto items = regions.is_none() ? std::optional<orvex_runtime::HostArray>(orvex_runtime::HostArray{})
                                               : listed_items(regions);
          if (items && !items->empty()) r["region"] = true;
        }
      } catch (...) {
      }
      r["pass_limit"] = prop_int(current, "progressive_passLimit");
      r["time_limit"] = prop_int(current, "progressive_timeLimit");
    }
    if (!node.is_none()) {
      set_camera(r, host, node);
      return;
    }
    const HostValue cam =
        orx::host_truth(rt.get("rendUseActiveView")) ? rt.get("viewport").get("getCamera").call() : HostValue();
    if (!cam.is_none()) r["guess"] = host_int(rt.call("getHandleByAnim", cam));
  });
}

void _on_frame_start() noexcept {
  guarded("max render: frame start not noted: ", [&] {
    const auto run = W_().run;
    WatchHost* host = _host();
    if (!run || !host) return;
    Json& r = *run;
    if (flag(r, "own") || flag(r, "blind") || !orx::get(r, "handle").is_null()) return;
    Json guess = orx::get(r, "guess");
    r.erase("guess");  // the guess counts at the first frame only
    const auto guessed = orx::py_int(guess);
    if (!guessed || _esc_down()) return;
    const HostValue node = rt.call("getAnimByHandle", *guessed);
    const auto tm = frame_transform(notification());
    if (node.is_none() || !tm) return;
    const Json m = numbers_of(node.get("transform")).value_or(Json::array());
    if (!same_transform(*tm, m)) return;
    set_camera(r, host, node);
  });
}

void _on_frame() noexcept {
  guarded("max render: frame not noted: ", [&] {
    const auto run = W_().run;
    if (!run) return;
    Json& r = *run;
    if (flag(r, "own") || flag(r, "blind")) return;
    if (_esc_down()) {
      r["esc"] = true;
      return;
    }
    if (orx::get(r, "renderer") == "corona") {
      const auto type = orx::trunc_int(_corona_number(CORONA_RENDER_TYPE.code, CORONA_RENDER_TYPE.fallback));
      if (type && *type == CORONA_INTERACTIVE) r["interactive"] = true;
    }
  });
}

void _on_post() noexcept {
  guarded("max render: end not noted: ", [&] {
    WatchState& w = W_();
    const auto run = w.run;
    if (!run) return;
    Json& r = *run;
    r["post"] = true;
    const double now = orx::platform::wall_now();
    const double t0 = orx::py_float(orx::get(r, "t0")).value_or(now);
    r["secs"] = orx::py_round(now - t0, 1);
    w.last = run;
    if (flag(r, "own") || flag(r, "blind") || orx::get(r, "handle").is_null() || !_host()) return;
    _later(r["seq"].get<long long>(), ESC_WAITS);
  });
}

void _later(long long seq, int tries) {
  SCHEDULER_()(FINISH_MS, [seq, tries] { _finish(seq, tries); });
}

void _finish(long long seq, int tries) noexcept {
  guarded("max render: image not handled: ", [&] {
    WatchState& w = W_();
    WatchHost* host = _host();
    const auto run = w.last;
    // A newer render has started, or the dialog is gone, since this finish was scheduled.
    if (!host || !run || orx::get(*run, "seq") != Json(seq) || w.seq != seq) return;
    Json& r = *run;
    if (_esc_down()) {
      r["esc"] = true;
      if (tries > 0) _later(seq, tries - 1);
      return;
    }
    const Json handle = orx::get(r, "handle");
    r["view_end"] = _view(handle);
    const auto frame = _frame_of(handle, orx::get(r, "size"));
    r["frame"] = Json::array({frame.first, frame.second});
    if (flag(r, "esc")) {
      r["ended"] = false;
    } else if (orx::get(r, "renderer") == "corona") {
      auto statistic = [](int n) {
        char code[96];
        std::snprintf(code, sizeof code, CORONA_STATISTIC, n);
        return _corona_number(code);
      };
      const double passes = statistic(CORONA_STAT_PASSES);
      const double ms = statistic(CORONA_STAT_MS);
      r["ended"] = corona_ended(orx::get(r, "pass_limit"), orx::get(r, "time_limit"), passes, ms);
    } else {
      r["ended"] = nullptr;
    }
    const auto [verdict, why] = decide(r);
    const std::string renderer = orx::get(r, "renderer", "").is_string() ? r["renderer"].get<std::string>() : "";
    const Json secs = orx::get(r, "secs");
    _log("max render: camera=" + orx::text_of(handle) + " verdict=" + verdict + " why=" + (why.empty() ? "-" : why) +
         " renderer=" + (renderer.empty() ? "-" : renderer) + " size=" + size_text(orx::get(r, "size")) +
         " secs=" + (secs.is_number() ? one_decimal(secs.get<double>()) : orx::text_of(secs)));
    const std::string name = _name_of_run(r);
    if (verdict == "take") {
      take(host, orx::py_int(handle).value_or(0), _secs_of(r));
    } else if (verdict == "invite") {
      w.invite = run;
      // A status text hides the link: the link comes second.
      host->show_status(cam_text("status_maxrender_invite", name));
      host->show_status_link(orvex_i18n::t("btn_maxrender_use"), &_use_invite_now);
    } else if (why == "shape") {
      host->show_status(cam_text("status_maxrender_shape", name));
    }
  });
}

}  // namespace orvex_maxrender
