// The run after planning: one preview capture per tick of the step timer (or a picture reused
// from the signature cache), the alternatives search once the main previews exist, and the end
// of the run.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>

#include <sys/stat.h>

#include <cerrno>

namespace orvex_revirazo_ui {

using orvex_i18n::tq;

namespace {

bool regular_file(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const ShotRef* shot_of(const std::vector<Item>& items, const std::string& key) {
  for (const Item& it : items)
    if (it.first == key) return &it.second;
  return nullptr;
}

}  // namespace

void RevirAzoDialog::_step() noexcept {
  detail::guarded("step", [&] {
    if (phase == "planning") {
      _plan_step();
      return;
    }
    if (!queue.empty()) {
      const std::string key = queue.front();
      queue.pop_front();
      _capture(key);
      _render();
      _start_timer(STEP_MS);
      return;
    }
    if (phase == "previews") {
      phase = "alts";
      lbl_alts_state->setText(tq("sc_alts_searching"));
      lbl_strip_alts->setText(tq("sc_alts_searching"));
      lbl_status->setText(tq("sc_status_alts"));
      // A run dropped or re-planned within the pause leaves the search undone.
      defer(this, 30, [this] {
        if (phase == "alts" && planner) _run_alts();
      });
      return;
    }
    _finish();
  });
}

void RevirAzoDialog::_capture(const std::string& key) {
  const ShotRef* shot = shot_of(items, key);
  std::string path;
  try {
    if (shot == nullptr || !*shot) throw orx::KeyError("no shot " + key);
    // Keyed by the signature's text: a value that is not a number still finds its entry.
    const std::string sig = image_signature(**shot).text();
    const auto hit = img_cache.find(sig);
    if (hit != img_cache.end() && regular_file(hit->second)) {
      path = hit->second;
      ++reused_images;
    } else {
      if (tmp.empty()) throw orx::OSError(ENOENT, "no folder for the preview pictures");
      if (!preview) preview = host_side().make_preview();
      const std::string file = capture_path(tmp, key, QDateTime::currentMSecsSinceEpoch());
      path = preview->capture(**shot, file, PREVIEW_LONG);
      if (!path.empty()) img_cache[sig] = path;
    }
  } catch (const std::exception& e) {
    orvex_log::_err("Smart camera preview " + key + " failed: " + e.what());
    path.clear();
  }
  const QPixmap pm = path.empty() ? QPixmap() : QPixmap(QString::fromStdString(path));
  pixmaps[key] = pm;
  if (const auto c = cards.find(key); c != cards.end() && c->second) c->second->set_image(pm);
  if (const auto t = thumbs.find(key); t != thumbs.end() && t->second) t->second->set_image(pm);
}

void RevirAzoDialog::_run_alts() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<orvex_revirazo::PlannedShot> alts;
  try {
    if (!planner) throw orx::ValueError("no plan");
    alts = planner->alternatives().alts;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Smart camera alternatives failed: ") + e.what());
    alts.clear();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < alts.size(); ++i) {
    const std::string key = "alt" + std::to_string(i + 1);
    _add_item(key, make_shot(alts[i]));
    keys.push_back(key);
  }
  const QString none = keys.empty() ? tq("sc_alts_none") : QString();
  lbl_alts_state->setText(keys.empty() ? none : tq("sc_alts_hint"));
  lbl_strip_alts->setText(none);
  lbl_strip_alts->setVisible(keys.empty());
  queue.assign(keys.begin(), keys.end());
  phase = "alt_previews";
  _render();
  _start_timer(STEP_MS);
}

void RevirAzoDialog::_finish() {
  phase = "done";
  _busy(false);
  const ShotRef* wanted = want_view ? shot_of(items, *want_view) : nullptr;
  if (want_view && (wanted == nullptr || !has_error(**wanted)))
    _view(*want_view);
  else
    _view_back();
  _render();
}

}  // namespace orvex_revirazo_ui
