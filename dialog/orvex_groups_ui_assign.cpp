// Naming groups and moving cameras into and out of them: the name prompt, a card's group
// submenu, the one assignment every group change goes through, and a header's fold and batch
// clicks.
#include "dialog/orvex_groups_ui.h"

#include "dialog/orvex_groups_ui_p.h"
#include "dialog/orvex_main.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace orvex_groups_ui {

using orvex_data::COLORS;
using orvex_data::FONTS;
using orvex_data::RADIUS;
using orvex_i18n::tq;

namespace {

QString sheet(std::initializer_list<const char*> pieces) {
  QString out;
  for (const char* p : pieces) out += QString::fromUtf8(p);
  return orvex_data::qss(out);
}

}  // namespace

QString CameraGroupsMixin::_prompt_group_name(const QString& title, const QString& initial) {
  auto& d = self();
  const int max_chars = orvex_core::GROUP_NAME_MAX;
  QPointer<QDialog> box = new QDialog(&d);
  box->setWindowTitle(title);
  box->setMinimumWidth(orvex_data::px(420));
  box->setStyleSheet(orvex_data::qss(d.styleSheet()));
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(orvex_data::px(12));
  auto* label = new QLabel(tq("dlg_group_label"), box);
  label->setStyleSheet(sheet({"color: ", COLORS["text"], "; font-size: ", FONTS["m"], ";"}));
  layout->addWidget(label);
  auto* edit = new QLineEdit(initial, box);
  // The length limit is in characters; the line edit counts UTF-16 units, so it only bounds a
  // paste, and the cut below keeps whole characters.
  edit->setMaxLength(2 * max_chars);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, max_chars](const QString& text) noexcept {
    group_step("the name field not cut", [&] {
      if (char_count(text) > max_chars) edit->setText(char_left(text, max_chars));
    });
  });
  edit->setPlaceholderText(tq("dlg_group_ph"));
  d._apply_input_role(edit);
  edit->setStyleSheet(sheet({"border: 1px solid ", COLORS["border"], "; border-radius: ", RADIUS,
                             "; background-color: ", COLORS["bg_light"], "; color: ", COLORS["text"], ";"}));
  edit->selectAll();
  layout->addWidget(edit);
  auto* row = new QHBoxLayout();
  row->addStretch();
  auto* cancel = new QPushButton(tq("dlg_cancel"), box);
  auto* ok = new QPushButton(tq("dlg_ok"), box);
  for (QPushButton* b : {cancel, ok}) b->setCursor(Qt::PointingHandCursor);
  d._apply_button_role(cancel, "control");
  d._apply_button_role(ok, "cta");
  cancel->setStyleSheet(sheet({"background: ", COLORS["bg_dark"], "; color: ", COLORS["text_muted"],
                               "; border: 1px solid ", COLORS["border"], "; border-radius: ", RADIUS,
                               "; padding: 6px 20px;"}));
  ok->setStyleSheet(sheet({"background: ", COLORS["primary"], "; color: ", COLORS["bg_dark"],
                           "; font-weight: bold; border-radius: ", RADIUS, "; padding: 6px 20px; border: none;"}));
  QObject::connect(cancel, &QPushButton::clicked, box.data(), orvex_qt::qslot([b = box.data()]() noexcept { b->reject(); }));
  QObject::connect(ok, &QPushButton::clicked, box.data(), orvex_qt::qslot([b = box.data()]() noexcept { b->accept(); }));
  row->addWidget(cancel);
  row->addWidget(ok);
  layout->addLayout(row);
  const int answer = orx_modal::exec(box);
  const QString typed = box ? edit->text() : QString();
  delete box.data();
  if (answer != QDialog::Accepted) return QString();
  return QString::fromStdString(orvex_core::camera_group_name(orx::Json{{"group", typed.toStdString()}}));
}

std::map<QAction*, QString> CameraGroupsMixin::_add_group_submenu(QMenu& menu, const orx::Json& cam) {
  std::map<QAction*, QString> values;
  const QString current = orvex_host::group_of(cam);
  QString title = tq("ctx_group");
  if (!current.isEmpty()) title += QStringLiteral(": ") + current;
  QMenu* sub = menu.addMenu(title);
  const QStringList groups = _scene_groups();
  for (const QString& g : groups) {
    QAction* a = sub->addAction(g);
    a->setCheckable(true);
    a->setChecked(g == current);
    values[a] = g;
  }
  if (!groups.isEmpty()) sub->addSeparator();
  values[sub->addAction(tq("ctx_group_new"))] = QStringLiteral("__new__");
  QAction* clear = sub->addAction(tq("ctx_group_clear"));
  clear->setEnabled(!current.isEmpty());
  values[clear] = QString();
  return values;
}

void CameraGroupsMixin::_apply_group_action(const orx::Json& cam, const QString& value) {
  group_step("the camera group not changed", [&] {
    // A copy before the prompt's loop: a rebuild meanwhile takes the card that holds `cam`.
    const orx::Json record = cam;
    QString group = value;
    if (value == QLatin1String("__new__")) {
      group = _prompt_group_name(tq("dlg_group_new_title"));
      if (group.isEmpty()) return;
    }
    _set_camera_group(record, group);
  });
}

bool CameraGroupsMixin::_set_camera_group(const orx::Json& cam, const QString& group, bool refresh) {
  auto& d = self();
  const std::optional<Handle> handle = orvex_host::handle_of(cam);
  if (!handle) return false;
  const QString name = cam.is_object() && cam.contains("name") && cam["name"].is_string()
                           ? QString::fromStdString(cam["name"].get<std::string>())
                           : QString();
  const std::optional<bool> saved = orvex_core::set_camera_group(*handle, group.toStdString());
  d.report_save_result(handle, saved);  // may run a message box: nothing read before is held
  if (saved == false) return false;
  for (orx::Json& rec : d._all_cameras)
    if (orvex_host::handle_of(rec) == handle) rec["group"] = group.toStdString();
  // The card may be the one whose signal brought us here: it leaves the list now and is
  // destroyed once its signal has returned.
  if (const QPointer<orvex_host::CameraCard>* found = d._camera_cards.find(*handle)) {
    const QPointer<orvex_host::CameraCard> card = *found;
    d._camera_cards.erase(*handle);
    if (card) {
      card->hide();
      card->deleteLater();
    }
  }
  const QString words = group.isEmpty()
                            ? orvex_host::fill(tq("status_group_cleared"), {{"cam", name}})
                            : orvex_host::fill(tq("status_group_set"), {{"cam", name}, {"grp", group}});
  d.show_status(words);
  if (refresh) _rebuild_saying(words);
  return true;
}

void CameraGroupsMixin::_on_group_header_toggled(const QString& group) {
  group_step("the group not folded or unfolded", [&] {
    auto& d = self();
    std::set<QString>& folded = collapsed_groups();
    if (!folded.erase(group)) folded.insert(group);
    _save_collapsed_groups();
    d.sync_group_headers();
    d._reflow_body();
  });
}

void CameraGroupsMixin::_on_group_batch_toggled(const QString& group_in, bool checked) {
  group_step("the group batch marks not changed", [&] {
    auto& d = self();
    const QString group = group_in;  // the header's own text; the header may go meanwhile
    // Handles first: a refused save shows a message box, and the list may be rebuilt meanwhile.
    std::vector<Handle> changing;
    for (const orx::Json& rec : d._all_cameras) {
      if (orvex_host::group_of(rec) != group) continue;
      const bool in_batch = !rec.contains("checked") || orx::truthy(rec["checked"]);
      if (in_batch == checked) continue;
      if (auto h = orvex_host::handle_of(rec)) changing.push_back(*h);
    }
    for (Handle h : changing) {
      d.report_save_result(h, orvex_core::set_camera_batch_status(h, checked));
      for (orx::Json& rec : d._all_cameras)
        if (orvex_host::handle_of(rec) == h) rec["checked"] = checked;
    }
    if (changing.empty()) {
      d.sync_group_headers();
      return;
    }
    d._mark_onboarding_step("batch");
    d.refresh_cameras(false);
    d._update_batch_summary();
    d.show_status(orvex_host::fill(tq(checked ? "status_batch_added" : "status_batch_removed"),
                                   {{"cam", group}, {"n", QString::number(d._checked_camera_count())}}));
  });
}

}  // namespace orvex_groups_ui
