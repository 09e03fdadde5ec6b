// The test-all run and the follow-ups of every single test render.
//
// A run renders its cameras one after another through the dialog's single test render, which
// runs synchronously while the host keeps delivering the dialog's events: a press of the button
// during a render re-enters `run`, which then only stops the row; the dialog may even be
// destroyed inside a render. The run therefore keeps its record as a shared object, holds the
// dialog by QPointer, checks it after every render and, once it is gone, returns at once
// without touching the dialog or calling the follow-up.
#include "dialog/orvex_host.h"
#include "dialog/orvex_sky.h"
#include "dialog/orvex_testrow_p.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"

#include <QPointer>
#include <QWidget>

namespace orvex_testrow {

using orvex_i18n::tq;

namespace {

// Sets a flag of the dialog for a scope and clears it on every way out while the dialog lives.
template <class Flag>
class ScopedFlag {
 public:
  ScopedFlag(Flag& flag, QPointer<QWidget> alive) : flag_(flag), alive_(std::move(alive)) { flag_ = true; }
  ~ScopedFlag() {
    if (alive_) flag_ = false;
  }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  Flag& flag_;
  QPointer<QWidget> alive_;
};

// One quiet render of `cam`; its outcome word, or none when the dialog went away meanwhile.
std::optional<std::string> render_quietly(Host& host, const Json& cam, const QPointer<QWidget>& alive) {
  // A render refused before it ran (a busy dialog) leaves no outcome of its own: it must not
  // inherit the previous camera's.
  host._test_render_reason = "failed";
  {
    // Quiet: the run makes the follow-ups of its renders itself.
    ScopedFlag quiet(host._test_render_quiet, alive);
    detail::run_single(host, cam);
  }
  if (!alive) return std::nullopt;
  return host._test_render_reason.value_or("");
}

std::string name_of(const Json& cam) {
  const Json name = orx::get(cam, "name");
  if (name.is_string()) return name.get<std::string>();
  return orx::truthy(name) ? orx::text_of(name) : std::string();
}

long long count(const Json& row, const char* key) { return orx::py_int(orx::get(row, key, 0)).value_or(0); }

}  // namespace

long long run(Host& host, const std::optional<std::vector<Json>>& cams, const std::function<void(const Json&)>& then) {
  if (running(host)) {
    stop(host);
    return 0;
  }
  if (_locked(host) || host._test_render_active.value_or(false)) {
    host.show_status(tq("status_test_render_busy"));
    return 0;
  }
  const std::vector<Json> pending = cams ? *cams : plan(host).first;
  if (pending.empty()) {
    host.show_status(tq("status_test_all_none"));
    sync(host);
    return 0;
  }

  const QPointer<QWidget> alive(host.dialog_widget());
  auto row = std::make_shared<Json>(Json::object());
  Json& r = *row;
  r["on"] = true;
  r["stop"] = false;
  r["done"] = 0;
  r["total"] = static_cast<long long>(pending.size());
  r["good"] = 0;
  r["bad"] = Json::array();
  r["esc"] = orx::py_lower(_renderer()) == "vray";
  host._test_row = row;
  orvex_log::_dbg("Test render row: " + std::to_string(pending.size()) + " camera(s)");

  long long good = 0;
  bool gone = false;
  try {
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const Json& cam = pending[i];
      if (orx::truthy(r["stop"]) || host._batch_close_pending) break;
      r["done"] = static_cast<long long>(i);
      sync(host);
      // One render of the camera; false when the run ends here (dialog gone or stopped).
      std::optional<std::string> reason;
      auto render = [&] {
        reason = render_quietly(host, cam, alive);
        if (!reason) gone = true;
        else if (*reason == "stopped") r["stop"] = true;
        return reason && *reason != "stopped";
      };
      if (!render()) break;
      // The sky, offered once per run; an added sky renders the camera again.
      if (!orx::truthy(orx::get(r, "sky_asked")) && !sky_helps(host, cam, reason->empty()).empty()) {
        r["sky_asked"] = true;
        if (orvex_sky::offer(host) == "added") {
          if (!alive) {
            gone = true;
            break;
          }
          if (!render()) break;
        } else if (!alive) {
          gone = true;
          break;
        }
      }
      const std::string problem = !reason->empty() ? *reason : image_problem(host, cam);
      if (!problem.empty()) {
        r["bad"].push_back(Json::array({name_of(cam), problem}));
        if (problem == "black")
          host.show_status(orvex_host::fill(tq("status_test_all_black"), {{"cam", QString::fromStdString(name_of(cam))}}));
      } else {
        r["good"] = ++good;
      }
      if (orx::truthy(r["stop"])) break;
    }
  } catch (...) {
    r["stop"] = true;
    if (alive) detail::log_current("Test render row failed: ");
    else gone = true;
  }
  r["on"] = false;
  if (gone || !alive) {
    r["stop"] = true;
    return good;
  }
  host.show_status(summary(r));
  sync(host);
  const bool stopped = orx::truthy(r["stop"]);
  orvex_log::_dbg("Test render row: " + std::to_string(good) + " of " + std::to_string(count(r, "total")) +
                  " usable, " + std::to_string(r["bad"].size()) + " bad, stopped=" + (stopped ? "True" : "False"));
  if (then && !stopped) {
    try {
      then(*row);
    } catch (...) {
      detail::log_current("Test render row failed: ");
    }
  }
  return good;
}

bool stop(Host& host) {
  if (!running(host)) return false;
  (*host._test_row)["stop"] = true;
  sync(host);
  if (host._test_render_active.value_or(false)) {
    try {
      detail::stop_single(host);
    } catch (...) {
      detail::log_current("Test render row: stop failed: ");
    }
  }
  return true;
}

QString summary(const Json& row) {
  const bool stopped = orx::truthy(orx::get(row, "stop"));
  QString text = orvex_host::fill(tq(stopped ? "status_test_all_stopped" : "status_test_all_done"),
                                  {{"k", QString::number(count(row, "good"))}, {"n", QString::number(count(row, "total"))}});
  const Json bad = orx::get(row, "bad");
  if (bad.is_array() && !bad.empty()) {
    QStringList names;
    for (std::size_t i = 0; i < bad.size() && i < 3; ++i) {
      const Json& entry = bad[i];
      const Json name = entry.is_array() && !entry.empty() ? entry[0] : Json(nullptr);
      names << QString::fromStdString(name.is_string() ? name.get<std::string>() : std::string());
    }
    QString cams = names.join(QStringLiteral(", "));
    if (bad.size() > 3) cams += QStringLiteral("…");
    text += orvex_host::fill(tq("status_test_all_bad"), {{"m", QString::number(bad.size())}, {"cams", cams}});
  }
  return text;
}

std::optional<Json> after_test_render(Host& host, const Json& cam, const Json& result) {
  try {
    tell_ai(host, cam);
  } catch (...) {
    detail::log_current("Test render row: the AI tab not told: ");
  }
  sync(host);
  if (host._test_render_quiet.value_or(false) || running(host)) return std::nullopt;
  // At most one repeated render per chain: the render started below ends with these same
  // follow-ups, which must not offer or render again whatever the sky offer's state.
  if (host._test_row_repeating) return std::nullopt;
  if (sky_helps(host, cam, orx::truthy(result)).empty()) return std::nullopt;
  const QPointer<QWidget> alive(host.dialog_widget());
  if (orvex_sky::offer(host) != "added" || !alive) return std::nullopt;
  ScopedFlag repeating(host._test_row_repeating, alive);
  return detail::run_single(host, cam);
}

}  // namespace orvex_testrow
