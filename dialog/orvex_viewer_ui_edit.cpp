// The AI edit mode and the comments box in the centre column: the edit mode built into the
// column and kept in step with what the centre shows, the region outline of a region-edited
// version, and the comments of the shown version, which feed the AI prompt and the edit mode.
//
// The edit mode and the comments box come from the AI modules (`center_parts()`); while they
// are not loaded the centre has neither, and logs nothing about it.
#include "dialog/orvex_viewer_ui.h"

#include "core/orx_error.h"
#include "dialog/orvex_main.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets.h"

#include <QBoxLayout>

namespace orvex_viewer_ui {

using orvex_center_links::center_parts;

namespace {

// One log line of the edit mode: "Sửa ảnh: <what not done>: <type and message>".
void log_edit(std::string_view what, const std::exception& e) noexcept {
  try {
    orvex_log::_err("Sửa ảnh: " + std::string(what) + ": " + orx::one_line_report(e));
  } catch (...) {
  }
}

}  // namespace

void CenterViewMixin::_build_edit_mode(QVBoxLayout* layout) {
  auto& dlg = self();
  if (dlg.member("btn_goto_ai") == nullptr || layout == nullptr) return;
  const orvex_center_links::CenterParts* parts = center_parts();
  if (parts == nullptr || !parts->edit_build) return;  // a dialog without edit mode
  try {
    parts->edit_build(dlg, *layout);
  } catch (const std::exception& e) {
    log_edit("not built", e);
  }
}

bool CenterViewMixin::_center_edit(std::optional<Handle> handle, const std::string& cam_id, const QString& kind,
                                   long long v) {
  auto& dlg = self();
  if (dlg.member("edit_panel") == nullptr) return false;
  try {
    const orvex_center_links::CenterParts* parts = center_parts();
    if (parts == nullptr || !parts->edit_follow) throw orx::RuntimeError("the edit mode is not available");
    return parts->edit_follow(dlg, handle, cam_id, kind, v);
  } catch (const std::exception& e) {
    log_edit("edit mode not updated", e);
    return false;
  }
}

bool CenterViewMixin::_center_edit_holds(std::optional<Handle> handle, long long newest) {
  try {
    if (!_edit_on()) return false;
    const orvex_center_links::CenterParts* parts = center_parts();
    return parts && parts->edit_holds && parts->edit_holds(self(), handle, newest);
  } catch (const std::exception&) {
    return false;  // the centre may then switch to the new version: nothing to report
  }
}

bool CenterViewMixin::_edit_on() const {
  const orvex_center_links::CenterParts* parts = center_parts();
  return parts && parts->edit_on && parts->edit_on(const_cast<CenterViewMixin*>(this)->self());
}

void CenterViewMixin::_center_region(const std::string& cam_id, long long v) {
  auto* box = self().preview.data();
  if (box == nullptr) return;
  QString path;
  orvex_center_links::CenterHub* hub = _center_hub();
  if (!cam_id.empty() && v != 0 && hub) {
    try {
      path = QString::fromStdString(hub->edit_mask_path(cam_id, v));
    } catch (const std::exception& e) {
      log_edit("region not read", e);
      path.clear();
    }
  }
  box->set_region(path);
}

orvex_center_links::CommentsBox* CenterViewMixin::_comments_box() {
  auto& dlg = self();
  auto* note = dlg.opt<QWidget>("w_note");
  if (comments_box || note == nullptr) return comments_box;
  const orvex_center_links::CenterParts* parts = center_parts();
  if (parts == nullptr || !parts->make_comments) return nullptr;
  orvex_center_links::CommentsBox* box =
      parts->make_comments([this](const std::string& text) { return _comments_send(text); });
  if (box == nullptr) return nullptr;
  if (dlg.member("edit_panel") != nullptr)
    box->set_edit([this](const std::string& text) { return _comments_edit(text); });
  box->hide();
  if (auto* lay = qobject_cast<QBoxLayout*>(note->layout()))
    lay->addWidget(box, 1);
  else
    box->setParent(note);
  comments_box = box;
  return box;
}

void CenterViewMixin::_center_comments(const std::string& cam_id, long long v) {
  auto& dlg = self();
  const bool on = !cam_id.empty() && v != 0;
  orvex_center_links::CommentsBox* box = on ? _comments_box() : comments_box.data();
  if (box == nullptr) return;
  if (on)
    box->set_target(_center_hub(), cam_id, v);
  else
    box->flush();
  if (box->isHidden() != on) return;  // already as wanted
  box->setVisible(on);
  for (const char* name : {"lbl_note_title", "txt_note"})
    if (auto* w = dlg.opt<QWidget>(name)) w->setVisible(!on);
  if (!dlg.isVisible()) return;
  orvex_widgets::sync_dialog_accessibility(dlg, [](std::string_view key) { return orvex_i18n::t(key); });
}

std::string CenterViewMixin::_comments_send(const std::string& text) {
  auto& dlg = self();
  orvex_center_links::CenterPrompt* panel = orvex_center_links::prompt_of(dlg.ai_prompt.data());
  if (panel == nullptr) return "empty";
  // A comment never goes into another camera's prompt.
  if (panel->_handle() != _center_handle()) return "other";
  return panel->append_extra(text);
}

bool CenterViewMixin::_comments_edit(const std::string& text) {
  const orvex_center_links::CenterParts* parts = center_parts();
  if (parts == nullptr || !parts->edit_from_comments) return false;
  return parts->edit_from_comments(self(), text);
}

bool CenterViewMixin::center_comments_focus(long long v) {
  center_show_ai(v);
  if (!comments_box || !comments_box->isVisible()) return false;
  comments_box->focus_fixes();
  return true;
}

void CenterViewMixin::_center_retranslate_parts() {
  if (set_board) set_board->retranslate();
  if (set_board_window) set_board_window->retranslate();
  if (comments_box) comments_box->retranslate();
  const orvex_center_links::CenterParts* parts = center_parts();
  if (parts && parts->edit_retranslate) parts->edit_retranslate(self());
}

}  // namespace orvex_viewer_ui
