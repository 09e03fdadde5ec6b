// The camera note of the centre column: the inline editor with its debounced save, the
// one-line note label, the modal note dialog and the status after a save.
//
// No pointer into the camera records is kept across a save, the note dialog or the timer: a
// save can open a warning box, and a list refresh in that time replaces the records.
#include "dialog/orvex_viewer_ui.h"

#include "core/orx_text.h"
#include "dialog/orvex_main.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"
#include "widgets/orvex_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace orvex_viewer_ui {

using orvex_i18n::tq;
using orvex_data::px;
using orvex_data::qss;

namespace {

QString color_of(const char* role) {
  const char* c = orvex_data::COLORS.get(role);
  return QString::fromUtf8(c ? c : orvex_data::COLORS["text_muted"]);
}

QString font_s() { return QString::fromUtf8(orvex_data::FONTS["s"]); }

// The note as stored: "\r\n" and lone "\r" become "\n", trailing white space goes, at most
// NOTE_MAX_CHARS characters.
std::string clean_note(const std::string& raw) {
  return orvex_core::camera_note_text(orx::Json::object({{"note", raw}}));
}

// The text of a record's `note` field; empty when it is absent or no text.
std::string note_of(const orx::Json& cam) {
  const auto it = cam.find("note");
  return it != cam.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whether the raw text loses characters on the way into the store (line breaks folded and
// trailing white space dropped first, so a long text of "\r\n" breaks is not called cut).
bool note_cut(const std::string& raw) {
  std::string folded;
  folded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      folded += raw[i];
    } else {
      folded += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
  }
  return orx::cp_len(orx::py_rstrip(folded)) > static_cast<std::size_t>(orvex_core::NOTE_MAX_CHARS);
}

void set_silently(QPlainTextEdit* editor, const QString& text) {
  const bool was = editor->blockSignals(true);
  editor->setPlainText(text);
  editor->blockSignals(was);
}

}  // namespace

QTimer* CenterViewMixin::_note_timer_obj() {
  if (_note_timer) return _note_timer;
  auto& dlg = self();
  auto* timer = new QTimer(&dlg);
  timer->setSingleShot(true);
  timer->setInterval(NOTE_SAVE_DELAY_MS);
  QObject::connect(timer, &QTimer::timeout, &dlg,
                   [this]() noexcept { orvex_main::OrvexDialog::guarded("Note save", [this] { _flush_camera_note(); }); });
  _note_timer = timer;
  return timer;
}

void CenterViewMixin::_on_note_text_changed() {
  if (!_note_handle) return;  // text typed while the editor belongs to no camera is never saved
  _note_dirty = true;
  _note_timer_obj()->start();
}

bool CenterViewMixin::_flush_camera_note() {
  if (_note_timer) _note_timer->stop();
  if (!_note_dirty) return true;
  // Clean before the save: a refused save is retried only after the next change.
  _note_dirty = false;
  if (!_note_handle) return true;
  auto* editor = self().opt<QPlainTextEdit>("txt_note");
  return _save_camera_note(*_note_handle, editor ? editor->toPlainText() : QString(), true);
}

bool CenterViewMixin::_save_camera_note(std::int64_t handle, const QString& text, bool from_editor) {
  auto& dlg = self();
  const std::string raw = text.toStdString();
  const std::string clean = clean_note(raw);
  const std::optional<bool> result = orvex_core::set_camera_note(handle, clean);
  // A refusal may show a warning box: every record is looked up again after it.
  dlg.report_save_result(handle, result);
  if (result == false) return false;

  std::string name;
  if (orx::Json* payload = _camera_payload(handle)) {
    name = payload->value("name", std::string());
    if (!payload->is_object()) *payload = orx::Json::object();
    (*payload)["note"] = clean;
    if (auto app = payload->find("_appdata"); app != payload->end() && app->is_object()) (*app)["note"] = clean;
  }
  for (orx::Json& record : dlg._all_cameras) {
    if (orvex_host::handle_of(record) != handle) continue;
    record["note"] = clean;
    if (auto app = record.find("_appdata"); app != record.end() && app->is_object()) (*app)["note"] = clean;
  }
  if (dlg._camera_cards.find(handle) != nullptr) dlg._update_card_dots(handle);

  const QString shown = QString::fromStdString(clean);
  if (_note_handle == handle) {
    _render_note_line(shown);
    auto* editor = dlg.opt<QPlainTextEdit>("txt_note");
    if (!from_editor && editor && editor->toPlainText() != shown) set_silently(editor, shown);
  }
  const QString cam = QString::fromStdString(name);
  if (note_cut(raw))
    dlg.show_status(orvex_host::fill(tq("status_note_truncated"), {{"n", QString::number(orvex_core::NOTE_MAX_CHARS)}}));
  else if (!clean.empty())
    dlg.show_status(orvex_host::fill(tq("status_note_saved"), {{"cam", cam}}));
  else
    dlg.show_status(orvex_host::fill(tq("status_note_cleared"), {{"cam", cam}}));
  return true;
}

void CenterViewMixin::_show_camera_note(const std::optional<orx::Json>& cam_in) {
  // A copy: the save below may refresh the list that the caller's record lives in.
  const std::optional<orx::Json> cam = cam_in;
  _flush_camera_note();
  auto& dlg = self();
  const bool has_cam = cam && cam->is_object() && !cam->empty();
  const std::optional<std::int64_t> handle = has_cam ? orvex_host::handle_of(*cam) : std::nullopt;
  const QString text = has_cam ? QString::fromStdString(clean_note(note_of(*cam))) : QString();
  _note_handle = handle;
  _note_handle_set = true;
  _note_dirty = false;
  if (auto* editor = dlg.opt<QPlainTextEdit>("txt_note")) {
    if (editor->toPlainText() != text) set_silently(editor, text);
    editor->setEnabled(handle.has_value());
  }
  _render_note_line(text);
  dlg._sync_note_widgets();
  if (auto* prompt = orvex_center_links::prompt_of(dlg.ai_prompt.data())) prompt->show_camera(cam);
  center_sync();
}

void CenterViewMixin::_render_note_line(const QString& text) {
  auto* line = self().opt<QLabel>("lbl_note_line");
  if (line == nullptr) return;
  const std::string whole = text.toStdString();
  std::string first;
  if (!orx::is_blank(whole)) {
    const std::string stripped = orx::py_strip(whole);
    const std::size_t cut = stripped.find_first_of("\r\n");
    first = stripped.substr(0, cut);
  }
  QString color;
  if (!first.empty()) {
    line->setText(tq("sec_note") + ": " + QString::fromStdString(first));
    line->setToolTip(tq("tt_note_line") + "\n" + QString::fromStdString(orx::cp_left(whole, NOTE_TOOLTIP_CHARS)));
    color = color_of("text_secondary");
  } else {
    line->setText(tq("note_add"));
    line->setToolTip(tq("tt_note_line"));
    color = color_of("text_muted");
  }
  line->setStyleSheet(qss("color:" + color + "; font-size:" + font_s() + "; background:transparent;"));
  line->setAccessibleName(line->text());
}

void CenterViewMixin::_on_note_line_clicked() {
  auto& dlg = self();
  const std::optional<std::int64_t> handle = dlg._selected_cam_handle;
  if (!handle || *handle == 0) return;
  const orx::Json* cam = _camera_payload(handle);
  if (cam == nullptr || !cam->is_object() || cam->empty()) return;
  _edit_camera_note(orx::Json(*cam));
}

bool CenterViewMixin::_edit_camera_note(const orx::Json& cam_in) {
  // Copied before anything runs: the flush and the dialog's own event loop may replace the
  // record the caller passed.
  const orx::Json cam = cam_in;
  _flush_camera_note();
  auto& dlg = self();
  const std::optional<std::int64_t> handle = orvex_host::handle_of(cam);
  const QString name = QString::fromStdString(cam.is_object() ? cam.value("name", std::string()) : std::string());

  QPointer<QDialog> box = new QDialog(&dlg);
  box->setWindowTitle(orvex_host::fill(tq("dlg_note_title"), {{"cam", name}}));
  box->setMinimumWidth(px(460));
  box->setStyleSheet(qss(dlg.styleSheet()));
  auto* lay = new QVBoxLayout(box);
  lay->setSpacing(px(10));

  auto* label = new QLabel(tq("dlg_note_label"), box);
  label->setStyleSheet(qss("color: " + color_of("text_muted") + "; font-size: " + font_s() + ";"));
  lay->addWidget(label);

  auto* editor = new orvex_widgets::NoteEdit(box);
  editor->setObjectName(QStringLiteral("OrxNoteEdit"));
  editor->setPlaceholderText(tq("note_placeholder"));
  editor->setTabChangesFocus(true);
  editor->setPlainText(QString::fromStdString(clean_note(note_of(cam))));
  editor->setMinimumHeight(px(160));
  if (auto* inline_editor = dlg.opt<QWidget>("txt_note")) editor->setStyleSheet(inline_editor->styleSheet());
  lay->addWidget(editor, 1);

  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* cancel = new QPushButton(tq("dlg_cancel"), box);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setStyleSheet(qss("background: " + color_of("bg_dark") + "; color: " + color_of("text_muted") +
                            "; border: 1px solid " + color_of("border") + "; border-radius: " + orvex_data::RADIUS +
                            "; padding: 6px 20px;"));
  dlg._apply_button_role(cancel, "control");
  QObject::connect(cancel, &QPushButton::clicked, box, &QDialog::reject);
  row->addWidget(cancel);
  auto* save = new QPushButton(tq("dlg_save"), box);
  save->setCursor(Qt::PointingHandCursor);
  save->setStyleSheet(qss("background: " + color_of("primary") + "; color: " + color_of("bg_dark") +
                          "; font-weight: bold; border-radius: " + orvex_data::RADIUS + "; padding: 6px 20px; border: none;"));
  dlg._apply_button_role(save, "cta");
  QObject::connect(save, &QPushButton::clicked, box, &QDialog::accept);
  row->addWidget(save);
  lay->addLayout(row);

  editor->setFocus();
  const QPointer<QWidget> alive(&dlg);
  const int answer = orx_modal::exec(box);
  const QString text = box ? editor->toPlainText() : QString();
  delete box.data();
  if (alive.isNull() || answer != QDialog::Accepted || !handle) return false;
  return _save_camera_note(*handle, text, false);
}

}  // namespace orvex_viewer_ui
