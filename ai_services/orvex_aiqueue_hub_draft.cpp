// Draft renders: a test render made on the spot when a prompt needs an image of a camera that
// has no render yet, with the queue and the dialog's quiet flag put back whatever happens,
// and the memory of which files are drafts.
#include "ai_services/orvex_aiqueue_hub.h"

#include "ai_project/orvex_aiproject.h"
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_disk.h"
#include "scene/orvex_environment.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace orvex_aiqueue_hub {
namespace {

std::string renderer_word() {
  const std::function<std::string()>& detect = DETECT_RENDERER_();
  return orx::py_lower(detect ? detect() : orvex_environment::detect_renderer());
}

// What a draft render touches, watched across the blocking render: the dialog may close
// while it runs, and with it the panel, the hub and its timer.
struct DraftScope {
  QueuePanel* panel;
  QueueDialog* dialog;
  QueueHub* hub;
  QPointer<QObject> panel_alive, dialog_alive, hub_alive;
  QPointer<QTimer> timer;
  bool was_active = false;

  DraftScope(QueuePanel* p, QueueDialog* d, QueueHub* h)
      : panel(p), dialog(d), hub(h), panel_alive(p->panel_object()), dialog_alive(d->dialog_object()),
        hub_alive(h ? h->hub_object() : nullptr), timer(h ? h->_queue_timer() : nullptr) {}
  QueueDialog* live_dialog() const { return dialog_alive ? dialog : nullptr; }
  QueueHub* live_hub() const { return hub && hub_alive ? hub : nullptr; }
  bool panel_live() const { return !panel_alive.isNull(); }

  // The quiet flag, the drafting state and the timer as they were, for what is still there.
  void restore(const std::string& cam_id) {
    if (QueueDialog* d = live_dialog()) d->set_test_render_quiet(false);
    _drafting(live_hub(), cam_id, false);
    if (was_active && timer && live_hub()) timer->start();
  }
};

}  // namespace

void QueueDialog::run_test_render(const Json&) {}

std::function<std::string()>& DETECT_RENDERER_() {
  static std::function<std::string()> detect;
  return detect;
}

bool draft_wanted() {
  try {
    if (!orx::truthy(orvex_aiproject::pref_get(DRAFT_PREF, true))) return false;
    const std::string word = renderer_word();
    return word == "corona" || word == "vray";
  } catch (const std::exception& e) {
    orvex_log::_quiet("draft_wanted", e);
    return false;
  }
}

std::string _render_path(QueueHub* hub, const std::string& cam_id) {
  try {
    if (!hub) return "";
    const std::optional<Json> render = hub->render_source(cam_id);
    if (!render || !render->is_array() || render->empty()) return "";
    const Json& path = (*render)[0];
    return path.is_string() ? path.get<std::string>() : "";
  } catch (const std::exception& e) {
    orvex_log::_quiet("_render_path", e);
    return "";
  }
}

std::string _draft_render(QueuePanel* ai_panel, const Json& cam, QueueHub* hub, const std::string& cam_id) {
  if (!ai_panel) throw orx::RuntimeError("no AI prompt panel");
  QueueDialog* dialog = ai_panel->host();
  if (!dialog) throw orx::RuntimeError("the AI prompt panel has no main dialog");
  if (!dialog->has_run_test_render()) return "";
  DraftScope scope(ai_panel, dialog, hub);
  scope.was_active = scope.timer && scope.timer->isActive();
  if (scope.was_active) scope.timer->stop();
  try {
    _drafting(hub, cam_id, true);  // paints pending events: the dialog may close here
    if (!scope.live_dialog()) {
      scope.restore(cam_id);
      return "";
    }
    dialog->set_test_render_quiet(true);
  } catch (...) {
    scope.restore(cam_id);
    throw;
  }
  bool rendered = false;
  try {
    orvex_log::_dbg("AI queue: draft render for camera " + orx::text_of(orx::get(cam, "handle")));
    dialog->run_test_render(cam);
    rendered = true;
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: draft render failed: " + orx::one_line_report(e));
  }
  scope.restore(cam_id);
  if (!rendered || !scope.live_dialog() || !scope.panel_live()) return "";
  close_vfb();
  QueueHub* live = scope.live_hub();
  const std::string path = _render_path(live, cam_id);
  if (!path.empty() && live) mark_draft(live, path);
  return path;
}

std::optional<DraftKey> _draft_key(const std::string& path) {
  try {
    if (path.find('\0') != std::string::npos) throw orx::ValueError("embedded null byte");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), path);
    const std::int64_t ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return DraftKey{orx::platform::norm_path(path), ns, static_cast<std::int64_t>(st.st_size)};
  } catch (const std::exception& e) {
    orvex_log::_quiet("_draft_key", e, true);
    return std::nullopt;
  }
}

void mark_draft(QueueHub* hub, const std::string& path) {
  const std::optional<DraftKey> key = _draft_key(path);
  if (!key || !hub) return;
  hub->_draft_paths.insert(*key);
}

bool is_draft(QueueHub* hub, const std::string& path) {
  const std::optional<DraftKey> key = _draft_key(path);
  return key && hub && hub->_draft_paths.count(*key) > 0;
}

void _drafting(QueueHub* hub, const std::string& cam_id, bool on) {
  if (!hub) return;
  try {
    if (on) {
      std::string text = _t("hub_q_drafting");
      text = fill(text, {{"cam", hub->name_of(cam_id)}});
      hub->notify(text, true);
    }
    hub->update_views();
    if (on && QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: draft state not shown: " + orx::one_line_report(e));
  }
}

std::string _t(std::string_view key) { return orvex_i18n::t(key); }

bool close_vfb() {
  try {
    if (renderer_word() != "corona") return false;
    orvex_runtime::rt.execute("CoronaRenderer.CoronaFp.showVfb false");
    orvex_log::_dbg("AI queue: Corona VFB hidden after the draft render");
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: Corona VFB not hidden: " + orx::one_line_report(e));
    return false;
  }
}

}  // namespace orvex_aiqueue_hub
