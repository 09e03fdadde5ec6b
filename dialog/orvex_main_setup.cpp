// Settings access, the camera-type and guide item lists, the create button's texts and type
// menu, the smart-camera entry, and the new-camera setup fields.
#include "dialog/orvex_main.h"

#include "core/orx_numbers.h"
#include "dialog/orvex_newcam.h"
#include "dialog/orx_providers.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"
#include "ui_base/orvex_winplace.h"
#include "widgets/orvex_widgets.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace orvex_main {

using orvex_i18n::tq;

void OrvexDialog::_open_settings(bool focus_output) {
  guarded("Open settings", [&] { open_settings(focus_output); });
}

bool OrvexDialog::open_settings(bool focus_output) {
  auto* settings = opt<QDialog>("settings_dialog");
  if (settings == nullptr) return false;
  if (!settings->isVisible()) orvex_winplace::center_on(settings, this);
  _no_default_buttons(settings);
  settings->show();
  settings->raise();
  settings->activateWindow();
  _reflow_responsive_buttons();
  if (focus_output) {
    _select_settings_tab(SETTINGS_TAB_OUTPUT);
    _highlight_output_section();
    if (auto* out = opt<QWidget>("txt_out_path")) out->setFocus(Qt::OtherFocusReason);
  }
  update_controller->refresh(*this);
  return true;
}

void OrvexDialog::_focus_output_section() {
  try {
    open_settings(true);
  } catch (...) {
  }
}

void OrvexDialog::_highlight_output_section() {
  try {
    auto* output = opt<QWidget>("w_output");
    if (output == nullptr) return;
    output->setObjectName("w_output");
    output->setStyleSheet(orvex_data::qss(QString("QWidget#w_output { border:1px solid %1; border-radius:%2; }")
                                              .arg(orvex_data::COLORS["primary"], orvex_data::RADIUS_CARD)));
    QTimer::singleShot(1400, this, orvex_qt::qslot([this]() noexcept {
                         guarded("Output outline", [&] { _clear_output_highlight(); });
                       }));
  } catch (...) {
  }
}

void OrvexDialog::_clear_output_highlight() {
  if (auto* output = opt<QWidget>("w_output")) output->setStyleSheet(QString());
}

QStringList OrvexDialog::camera_type_short_items() {
  QStringList items;
  for (std::string_view key : _CAMERA_TYPE_SHORT_KEYS) items << tq(key);
  return items;
}

QStringList OrvexDialog::guide_items() {
  QStringList items;
  for (std::string_view key : _GUIDE_KEYS) items << tq(key);
  return items;
}

QString OrvexDialog::_camera_type_display(std::optional<int> index) {
  if (!index) {
    auto* combo = opt<orvex_widgets::PillGroup>("add_type_combo");
    index = combo ? combo->currentIndex() : 0;
  }
  return tq(_CAMERA_TYPE_KEYS[std::clamp(*index, 0, 3)]);
}

void OrvexDialog::_update_add_button_text() {
  const QString label = _camera_type_display();
  if (auto* add = opt<QAbstractButton>("add_btn")) {
    orvex_widgets::set_button_text(add, tq("btn_add_short"));
    add->setToolTip(orvex_newcam::add_tip(label));
    add->setAccessibleName(orvex_host::fill(tq("btn_add_camera_type"), {{"type", label}}));
  }
  if (auto* empty = opt<QAbstractButton>("btn_empty_action"); empty && _all_cameras.empty())
    empty->setText(orvex_host::fill(tq("btn_add_camera_type"), {{"type", label}}));
  _reflow_responsive_buttons();
}

void OrvexDialog::_show_add_type_menu(QWidget* anchor) {
  guarded("Camera type menu", [&] { show_add_type_menu(anchor); });
}

void OrvexDialog::show_add_type_menu(QWidget* anchor) {
  if (anchor == nullptr) anchor = opt<QWidget>("add_btn");
  if (anchor == nullptr) return;
  QPointer<QMenu> menu = new QMenu(this);
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  auto* combo = opt<orvex_widgets::PillGroup>("add_type_combo");
  const QStringList names = _camera_type_items();
  for (int i = 0; i < names.size(); ++i) {
    QAction* action = menu->addAction(names[i]);
    action->setCheckable(true);
    action->setChecked(combo && i == combo->currentIndex());
    group->addAction(action);
    connect(action, &QAction::triggered, this, orvex_qt::qslot([this, i](bool) noexcept {
              guarded("Camera type menu", [&] {
                if (auto* c = opt<orvex_widgets::PillGroup>("add_type_combo")) c->setCurrentIndex(i);
              });
            }));
  }
  orvex_newcam::type_icons(menu);
  menu->addSeparator();
  QAction* smart = menu->addAction(
      orvex_widgets::action_icon("revirazo", orvex_data::COLORS["text"], 14), tq("menu_revirazo"));
  connect(smart, &QAction::triggered, this, orvex_qt::qslot([this](bool) noexcept {
            guarded("Smart camera entry", [&] { _on_revirazo_clicked(); });
          }));
  orx_modal::exec(menu, anchor->mapToGlobal(QPoint(0, anchor->height())));
  if (menu) menu->deleteLater();
}

void OrvexDialog::_on_revirazo_clicked() {
  if (_batch_ui_locked) {
    show_status(tq("status_revirazo_busy"));
    return;
  }
  if (const orx::providers::RevirazoUi* ui = orx::providers::revirazo_ui(); ui && ui->open_for_host) {
    ui->open_for_host(*this);
    return;
  }
  // The smart-camera window stands above this library: without it loaded there is nothing to open.
  orvex_log::_info("The smart-camera window is not available");
}

Json OrvexDialog::_default_cam_setup_prefs() { return orvex_newcam::default_prefs(); }

namespace {

Json overlaid_prefs(const Json& stored) {
  Json prefs = orvex_newcam::default_prefs();
  if (stored.is_object())
    for (const auto& [key, value] : stored.items()) prefs[key] = value;
  return prefs;
}

// A stored size as the spin box takes it: a finite number cut toward zero, else none.
std::optional<int> stored_int(const Json& v) {
  if (v.is_number_integer()) return orx::trunc_int32(double(v.get<long long>()));
  if (v.is_number_float()) return orx::trunc_int32(v.get<double>());
  return std::nullopt;
}

}  // namespace

void OrvexDialog::_sync_cam_setup_fields() {
  const Json prefs = overlaid_prefs(_cam_setup_prefs.value_or(Json()));
  if (auto* prefix = opt<QLineEdit>("txt_cam_prefix")) {
    const bool was = prefix->blockSignals(true);
    prefix->setText(prefs.contains("prefix") ? QString::fromStdString(orx::text_of(prefs["prefix"])) : QString());
    prefix->blockSignals(was);
  }
  const std::pair<const char*, const char*> fields[] = {{"spin_cam_w", "width"}, {"spin_cam_h", "height"}};
  for (const auto& [widget, key] : fields) {
    auto* spin = opt<QSpinBox>(widget);
    if (spin == nullptr) continue;
    const bool was = spin->blockSignals(true);
    if (const std::optional<int> value = prefs.contains(key) ? stored_int(prefs[key]) : spin->value())
      spin->setValue(*value);
    spin->blockSignals(was);
  }
}

void OrvexDialog::_on_cam_setup_field_changed() {
  Json prefs = overlaid_prefs(_cam_setup_prefs.value_or(Json()));
  if (auto* prefix = opt<QLineEdit>("txt_cam_prefix")) {
    const QString text = prefix->text().trimmed();
    if (!text.isEmpty()) prefs["prefix"] = text.toStdString();
  }
  if (auto* w = opt<QSpinBox>("spin_cam_w")) prefs["width"] = w->value();
  if (auto* h = opt<QSpinBox>("spin_cam_h")) prefs["height"] = h->value();
  if (_cam_setup_prefs && _cam_setup_prefs->is_object() && orx::same_value(prefs, *_cam_setup_prefs)) return;
  _cam_setup_prefs = prefs;
  _save_settings();
}

}  // namespace orvex_main
