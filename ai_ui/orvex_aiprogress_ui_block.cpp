// The render progress block: its construction and its refresh.
#include "ai_ui/orvex_aiprogress_ui.h"

#include "core/orx_numbers.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "ui_base/orvex_qt.h"
#include "widgets/orvex_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace orvex_aiprogress_ui {
namespace {

using orvex_aiprogress::detail::text;

QString tq(std::string_view key, std::string_view svc = {}) { return orvex_i18n::tq(key, svc); }

// "v" and the version number with at least two digits; a missing or empty number is 0.
std::string version_name(const Json& of) {
  long long v = 0;
  if (orx::truthy(of)) {
    const std::optional<long long> n = orx::py_int(of);
    if (!n) throw orx::ValueError("progress: version number is no whole number: " + orx::text_of(of));
    v = *n;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "v%02lld", v);
  return buf;
}

// A button slot: a failure is reported quietly and never reaches Qt.
template <class F>
void slot(F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    orvex_log::_quiet("show_flow", e);
  } catch (...) {
  }
}

std::optional<std::int64_t> handle_of(const Json& ctx) {
  const Json h = orx::get(ctx, "handle");
  if (h.is_null()) return std::nullopt;
  return orx::py_int(h);
}

}  // namespace

RenderProgressMixin::~RenderProgressMixin() {
  if (w_flow && !w_flow->parent()) delete w_flow.data();  // never placed by a panel
}

QTimer* RenderProgressMixin::_make_flow_clock(QObject* parent) {
  auto* clock = new QTimer(parent);
  clock->setInterval(1000);
  QObject::connect(clock, &QTimer::timeout, clock, orvex_qt::qslot([this]() noexcept { _show_flow_quiet(); }));
  _flow_clock = clock;
  return clock;
}

void RenderProgressMixin::_show_flow_quiet() noexcept {
  slot([this] { show_flow(); });
}

void RenderProgressMixin::_build_progress(ProgressHost& host) {
  _floors = orvex_aiprogress::Floors();
  _drafting_now = false;
  _draft_handle.reset();
  _draft_t0 = 0.0;
  // _job_t0 keeps what the panel already holds.

  w_flow = new ProgressStrip();
  lbl_flow = w_flow->lbl_line;
  const QString padding = QStringLiteral("0px 10px");
  const auto make = [&](const char* text_key, const char* cls, auto handler) {
    auto* b = new QPushButton(tq(text_key));
    b->setProperty("class", QString::fromLatin1(cls));
    host._apply_button_role(b, "control", padding);
    QObject::connect(b, &QPushButton::clicked, w_flow.data(),
                     orvex_qt::qslot([this, handler](bool) noexcept { slot([&] { (this->*handler)(); }); }));
    return b;
  };

  btn_flow_import = make("flow_btn_import", "primary", &RenderProgressMixin::_on_flow_import);
  btn_flow_import->setIcon(orvex_widgets::action_icon(QStringLiteral("import_ai"), QStringLiteral("#ffffff"), 14));
  w_flow->add_line_widget(btn_flow_import);

  btn_flow_retry = make("ai_render_retry", "secondary", &RenderProgressMixin::_on_flow_retry);
  btn_flow_retry->setToolTip(tq("tt_ai_render_retry"));
  w_flow->add_line_widget(btn_flow_retry);

  _flow_login_now = false;
  _flow_stopping.clear();

  btn_flow_login = make("flow_btn_login", "primary", &RenderProgressMixin::_on_flow_login);
  btn_flow_login->setObjectName(QStringLiteral("OrxFlowLogin"));
  btn_flow_login->setToolTip(tq("tt_flow_login"));
  btn_flow_login->setAutoDefault(false);
  w_flow->add_line_widget(btn_flow_login);
  btn_flow_login->hide();

  btn_flow_stop = make("flow_btn_stop", "secondary", &RenderProgressMixin::_on_flow_stop);
  btn_flow_stop->setObjectName(QStringLiteral("OrxFlowStop"));
  btn_flow_stop->setToolTip(tq("tt_flow_stop"));
  btn_flow_stop->setAutoDefault(false);
  w_flow->add_line_widget(btn_flow_stop);
  btn_flow_stop->hide();

  host._apply_button_role(w_flow->btn_other, "control", padding);
  w_flow->on_pick_other = [this](const std::string& cam) { _progress_pick_other(cam); };
  w_flow->hide();
}

void RenderProgressMixin::show_flow() {
  if (!_has_section() || !w_flow) return;
  ProgressHub* hub = _hub();
  const std::optional<std::int64_t> handle = _handle();
  const std::string cam = handle ? _cam_id() : std::string();

  Json state;
  if (hub && !cam.empty()) {
    try {
      state = hub->flow_state(cam);
    } catch (const std::exception& e) {
      orvex_log::_err("AI: Render AI state not read: " + one_line(e));
      state = nullptr;
    }
  }
  _flow_job.clear();
  const std::string word = state.is_array() && !state.empty() ? text(state[0]) : std::string();
  const bool busy = word == "sending" || word == "making";
  _flow_busy_now = busy;

  Json live;
  if (busy || word == "error") {
    try {
      live = hub->flow_live(cam);
    } catch (const std::exception& e) {
      orvex_log::_quiet("show_flow", e);
      live = nullptr;
    }
  }
  if (word == "error" && !(live.is_object() && text(orx::get(live, "kind")) == "error"))
    live = Json{{"kind", "error"}, {"reason", hub->flow_fail_reason(cam)}, {"stage", "making"}};

  const bool writing = handle && _job && handle_of(_job_ctx.is_object() ? _job_ctx : Json::object()) == handle;
  const bool drafting = _drafting_now && _draft_handle == handle && handle.has_value();

  Json done;
  if (word == "done" || word == "imported") {
    done = _progress_done(*hub, cam, state);
    if (word == "done" && state.size() > 2) _flow_job = text(state[2]);
  }
  Json record;
  if (hub && !cam.empty() && !word.empty()) {
    try {
      record = hub->flow_timeline(cam);
    } catch (const std::exception& e) {
      orvex_log::_quiet("show_flow", e);
      record = nullptr;
    }
  }
  const double now = orx::platform::wall_now();
  const double elapsed = drafting ? now - _draft_t0 : (writing ? now - _job_t0 : 0.0);

  const std::string job_key = live.is_object() ? text(orx::get(live, "job")) : std::string();
  std::string svc;
  if (hub && !cam.empty()) svc = hub->job_engine(cam).value_or("");
  const orvex_aiprogress::Words words = [svc](std::string_view key) { return orvex_i18n::t(key, svc); };

  orvex_aiprogress::ComputeArgs args;
  args.live = live;
  args.drafting = drafting;
  args.writing = writing;
  args.elapsed = elapsed;
  args.done = done;
  args.record = record;
  args.src_warn = source_state();
  args.floor = _floors.get(job_key);
  ProgressResult result = orvex_aiprogress::compute(words, args);
  _floors.keep(job_key, result.share);

  if (word == "error" && state.size() > 1)
    result.line = orvex_i18n::t(text(state[1]), svc) + " " +
                  orvex_aiprogress::fill(orvex_i18n::t("ai_render_reason"), {{"reason", hub->flow_fail_reason(cam)}});

  Json edit = Json::object();
  if (hub && !cam.empty() && (busy || word == "error")) {
    try {
      const std::optional<Json> e = hub->edit_job(cam);
      if (e && e->is_object()) edit = *e;
    } catch (const std::exception& e) {
      orvex_log::_quiet("show_flow", e);
      edit = Json::object();
    }
  }
  if (!edit.empty()) {
    const std::string v = version_name(orx::get(edit, "of"));
    if (word == "error")
      result.line = orvex_aiprogress::fill(orvex_i18n::t("edit_failed"), {{"v", v}}) + " " + hub->flow_fail_reason(cam);
    else if (!result.line.empty())
      result.line = orvex_aiprogress::fill(orvex_i18n::t("edit_progress"), {{"v", v}}) + " · " + result.line;
  }

  if ((word.empty() || word == "held") && hub && !cam.empty() && result.state.empty()) {
    std::string held;
    try {
      held = _held_words(*hub, cam);
    } catch (const std::exception& e) {
      orvex_log::_quiet("show_flow", e);
      held.clear();
    }
    if (!held.empty()) {
      result.state = "held";
      result.line = held;
      result.line_warn = true;
      result.steps.clear();
      result.share = 0.0;
    }
  }

  _flow_edit = word == "error" ? edit : Json::object();
  btn_flow_retry->setToolTip(
      !_flow_edit.empty()
          ? QString::fromStdString(orvex_aiprogress::fill(orvex_i18n::t("tt_edit_retry"), {{"v", version_name(orx::get(edit, "of"))}}))
          : tq("tt_ai_render_retry"));
  w_flow->show_result(result);
  btn_flow_import->setVisible(word == "done");
  btn_flow_retry->setVisible(word == "error");

  if (word == "error" && edit.empty() && hub && hub->flow_fail_code(cam).value_or("") == "stopped") {
    result.line = orvex_i18n::t("flow_err_stopped", svc);
    result.line_warn = false;
    result.error = false;
    w_flow->show_result(result);
  }

  const std::string current = busy && live.is_object() ? text(orx::get(live, "job")) : std::string();
  if (!busy || _flow_stopping != current) _flow_stopping.clear();
  const bool stopping = busy && !_flow_stopping.empty();
  _flow_login_now = busy && !stopping && live.is_object() && orx::truthy(orx::get(live, "login"));
  if (word == "error" && hub && hub->flow_fail_code(cam).value_or("") == "login_required") _flow_login_now = true;

  btn_flow_stop->setText(stopping ? tq("flow_btn_stopping") : tq("flow_btn_stop"));
  btn_flow_stop->setToolTip(tq("tt_flow_stop", svc));
  btn_flow_stop->setEnabled(busy && !stopping);
  btn_flow_stop->setVisible(busy);
  btn_flow_login->setText(tq("flow_btn_login"));
  btn_flow_login->setToolTip(busy ? tq("tt_flow_login") : tq("tt_flow_login_again"));
  btn_flow_login->setVisible(_flow_login_now);

  const std::optional<std::pair<QString, std::string>> other = _progress_other(hub, cam);
  if (other)
    w_flow->show_other(other->first, other->second);
  else
    w_flow->show_other(QString());
  w_flow->setVisible(!result.state.empty() || other.has_value());

  const bool running =
      other.has_value() || std::find(RUNNING.begin(), RUNNING.end(), result.state) != RUNNING.end();
  if (_flow_clock) {
    if (!running)
      _flow_clock->stop();
    else if (!_flow_clock->isActive())
      _flow_clock->start();  // a running clock keeps its phase
  }
  _render_tip();
  _sync_buttons();
}

}  // namespace orvex_aiprogress_ui
