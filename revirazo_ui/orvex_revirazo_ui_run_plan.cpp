// The planning run: a session over the selected objects (box, probe, surface samples, camera
// classes), a plan from the option controls stepped by the window's timer, and the hand-over of
// the finished plan to the items and the preview captures.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace orvex_revirazo_ui {

using orvex_i18n::tq;

namespace {

QString fixed(double x, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return QString::fromLatin1(buf);
}

// The failure's message and, on the next line, what kind of failure it was (the trace of the
// two planning error lines).
std::string with_trace(const std::exception& e) { return std::string(e.what()) + "\n" + orx::type_name_of(e); }

}  // namespace

void RevirAzoDialog::start(const std::vector<HostValue>& targets_) {
  HostSide& hs = host_side();
  _drop_session(false);
  bases.clear();
  img_cache.clear();
  _clear_tmp();
  targets = targets_;
  two_point = true;
  {
    const bool was = sw_2pt->blockSignals(true);
    sw_2pt->setChecked(true);
    sw_2pt->blockSignals(was);
  }
  _set_quiet(pg_front, 0);
  site_left_out = 0;
  {
    const orx::Json site = hs.last_site();
    if (site.is_object() && site.contains("left_out"))
      site_left_out = static_cast<int>(std::clamp<long long>(orx::py_int(site["left_out"]).value_or(0), 0, 1000000));
  }
  const double mm = hs.mm_per_unit();
  bounds = hs.selection_bounds(targets, mm);
  // The host side reads the selection as nodes; the probe takes their handles.
  std::vector<orvex_revirazo::Key> handles;
  handles.reserve(targets.size());
  for (const HostValue& t : targets) handles.push_back(hs.handle_of(t));
  probe = hs.make_probe(handles);
  samples = hs.selection_samples(targets, mm, probe.get());

  const std::string cls = hs.default_camera_class();
  const auto at = std::find(CAMERA_CHOICES.begin(), CAMERA_CHOICES.end(), cls);
  _set_quiet(pg_cam, at == CAMERA_CHOICES.end() ? 0 : static_cast<int>(at - CAMERA_CHOICES.begin()));
  const auto pills = pg_cam->buttons();
  for (std::size_t i = 0; i < CAMERA_CHOICES.size(); ++i) {
    const bool ok = hs.camera_class_available(CAMERA_CHOICES[i]);
    if (i < pills.size() && pills[i] != nullptr) pills[i]->setEnabled(ok);
    pg_cam->setItemToolTip(static_cast<int>(i), ok ? QString() : tq("sc_camera_missing"));
  }
  _update_front();
  _update_summary();
  _plan();
}

orx::Json RevirAzoDialog::_options() const {
  auto pick = [](const auto& table, int index) {
    return table.at(static_cast<std::size_t>(std::clamp<int>(index, 0, static_cast<int>(table.size()) - 1)));
  };
  orx::Json opts = orx::Json::object();
  opts["mode"] = pick(MODE_CHOICES, pg_mode->currentIndex());
  const std::optional<double> eye = pick(EYE_CHOICES, pg_eye->currentIndex());
  const std::optional<double> lens = pick(LENS_CHOICES, pg_lens->currentIndex());
  if (eye) opts["eye_mm"] = *eye;
  if (lens) opts["lens"] = *lens;
  if (sw_side->isChecked()) opts["favor"] = FAVOR_SIDE;
  const std::optional<std::string> front = pick(FRONT_CHOICES, pg_front->currentIndex());
  if (front) opts["front"] = *front;
  return opts;
}

void RevirAzoDialog::_plan() {
  _clear_cards();
  phase = "planning";
  _busy(true);
  lbl_status->setText(tq("sc_status_planning"));
  try {
    if (!bounds) throw orx::ValueError("no selection box to plan for");
    const orx::Json opts = _options();
    planner = host_side().make_planner(probe, bounds->first, bounds->second, samples, opts);
    std::optional<PlanBase> base;
    if (const auto b = bases.find(opts["mode"].get<std::string>()); b != bases.end()) base = b->second;
    planner->begin(base);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Smart camera plan failed: ") + e.what());
    _plan_failed();
    return;
  }
  _start_timer(STEP_MS);
}

void RevirAzoDialog::_plan_failed(const std::string& error) {
  PlanResult failed;
  failed.ok = false;
  failed.error = error;
  result = failed;
  phase = "error";
  _busy(false);
  lbl_status->setText(tq("sc_err_" + error));
}

void RevirAzoDialog::_plan_step() {
  bool done = false;
  try {
    if (!planner) throw orx::ValueError("no plan under way");
    done = planner->step();
  } catch (const std::exception& e) {
    orvex_log::_err("Smart camera plan failed: " + with_trace(e));
    _plan_failed();
    return;
  }
  if (!done) {
    const auto [i, n] = planner->progress();
    lbl_status->setText(tq("sc_status_planning_n")
                            .replace(QStringLiteral("{i}"), QString::number(std::min(i + 1, n)))
                            .replace(QStringLiteral("{n}"), QString::number(n)));
    _start_timer(STEP_MS);
    return;
  }
  result = planner->result();
  if (!result || !result->ok) {
    _plan_failed(result && result->error ? *result->error : "plan_failed");
    return;
  }
  if (const std::optional<PlanBase> base = planner->base()) bases[base->mode_req] = *base;
  const double secs = static_cast<double>(result->ms) / 1000.0;
  plan_seconds = secs;
  mode = result->mode;
  const auto& size = result->size_mm;
  QString sub = tq("sc_sub")
                    .replace(QStringLiteral("{n}"), QString::number(targets.size()))
                    .replace(QStringLiteral("{x}"), fixed(static_cast<double>(size[0]) / 1000.0, 1))
                    .replace(QStringLiteral("{y}"), fixed(static_cast<double>(size[1]) / 1000.0, 1))
                    .replace(QStringLiteral("{z}"), fixed(static_cast<double>(size[2]) / 1000.0, 1))
                    .replace(QStringLiteral("{mode}"), tq("sc_mode_" + mode).toLower())
                    .replace(QStringLiteral("{s}"), fixed(secs, 1));
  if (site_left_out != 0) sub += tq("sc_sub_site").replace(QStringLiteral("{k}"), QString::number(site_left_out));
  lbl_sub->setText(sub);
  _reflow_head();
  orvex_log::_dbg("Smart camera plan: " + mode + " in " + fixed(secs, 2).toStdString() + "s, " +
                  std::to_string(result->rays) + " rays, measure reused " + (result->measure_reused ? "True" : "False") +
                  ", rejects " + orx::dumps(result->rejects));
  try {
    for (const std::string& key : result->order) {
      const orvex_revirazo::ShotEntry* entry = result->shots.find(key);
      _add_item(key, entry != nullptr && entry->shot ? make_shot(*entry->shot) : error_shot());
    }
    const auto hero = std::find_if(items.begin(), items.end(), [](const Item& it) { return it.first == "hero34"; });
    if (hero == items.end() || !has_error(*hero->second)) _set_checked("hero34", true);
    current.reset();
    for (const Item& it : items)
      if (!has_error(*it.second)) {
        current = it.first;
        break;
      }
    if (!current && !items.empty()) current = items.front().first;
    _update_banner();
  } catch (const std::exception& e) {
    orvex_log::_err("Smart camera cards failed: " + with_trace(e));
    _plan_failed();
    return;
  }
  phase = "previews";
  queue.clear();
  for (const Item& it : items)
    if (!has_error(*it.second)) queue.push_back(it.first);
  _render();
  _start_timer(STEP_MS);
}

}  // namespace orvex_revirazo_ui
