// The dialog's construction: the steps in their fixed order, the widget tree's root with the
// application focus hook, and the class-level helpers.
#include "dialog/orvex_main.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_owned.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "widgets/orvex_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvex_main {

QTimer* OrvexDialog::make_timer(int interval_ms, bool single_shot, void (OrvexDialog::*step)()) {
  auto* timer = new QTimer(this);
  timer->setInterval(interval_ms);
  timer->setSingleShot(single_shot);
  connect(timer, &QTimer::timeout, this, orvex_qt::qslot([this, step]() noexcept {
            guarded("OrvexDialog timer", [&] { (this->*step)(); });
          }));
  return timer;
}

OrvexDialog::OrvexDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("OrvexDialog");
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setStyleSheet(orvex_data::qss(orvex_data::DARK_STYLE()));
  _initialize_adaptive_density();

  temp_dir = orvex_host::private_temp_dir();
  orx::platform::ensure_owned_folder(temp_dir);

  orvex_host::init_workflow_state(*this);

  camera_list_controller_ = std::make_unique<ctl::CameraListController>();
  thumbnail_controller = std::make_unique<ctl::ThumbnailController>();
  camera_editor_controller = std::make_unique<ctl::CameraEditorController>();
  recipe_controller_ = new ctl::RecipeController(this);
  visibility_controller_ = new ctl::VisibilityController(this);
  batch_controller = new ctl::BatchController(this);
  settings_controller = new ctl::SettingsController(this);
  update_controller = new ctl::UpdateController(this);

  _RATIOS = ratio_table();
  _RES_PRESETS = preset_table();

  _build_ui();
  _load_settings();
  _sync_cam_setup_fields();
  _apply_window_size();
  _reflow_body();
  // The first texts come from the same pass as a language switch, in the saved language.
  _retranslate_ui();
  _start_update();

  _res_timer = make_timer(800, true, &OrvexDialog::_delayed_res_update);
  _thumb_timer = make_timer(600, false, &OrvexDialog::_process_next_thumbnail);
  _idle_timer = make_timer(1000, true, &OrvexDialog::_on_user_idle);
  _search_timer = make_timer(180, true, &OrvexDialog::refresh_cameras_step);
  _active_cam_timer = make_timer(700, false, &OrvexDialog::_sync_active_camera_indicator);
  _active_cam_timer->start();

  ctl::ThumbnailController::initialize(*this);

  setMouseTracking(true);
  if (auto* scroll = opt<QScrollArea>("scroll_area")) {
    scroll->setMouseTracking(true);
    scroll->viewport()->setMouseTracking(true);
  }

  _startup_timer = make_timer(50, true, &OrvexDialog::refresh_cameras_step);
  _startup_timer->start();
}

// The layout's filters go first: no event may reach a dialog whose parts are being destroyed.
OrvexDialog::~OrvexDialog() {
  disconnect(focus_hook_);
  _esc_guard_done = true;
  _remove_dialog_filters();
}

std::vector<RatioEntry> ratio_table() {
  return {{"16:9", 16.0, 9.0}, {"4:3", 4.0, 3.0}, {"1:1", 1.0, 1.0}, {"9:16", 9.0, 16.0}, {"4:5", 4.0, 5.0},
          {"5:4", 5.0, 4.0},   {"3:4", 3.0, 4.0}, {"3:2", 3.0, 2.0}, {"2.35:1", 2.35, 1.0}};
}

std::vector<PresetEntry> preset_table() { return {{"HD", 1280}, {"FHD", 1920}, {"2K", 2560}, {"4K", 3840}}; }

void OrvexDialog::refresh_cameras_step() { refresh_cameras(false); }

void OrvexDialog::_build_ui() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  _build_header(root);
  _build_body(root);
  _build_footer(root);
  _build_settings_dialog();

  zoom_overlay = new orvex_widgets::PreviewZoomOverlay(this);
  _esc_guard_was.reset();
  _esc_guard_done = false;

  // The application outlives every dialog: the hook holds the dialog weakly, and dies with it.
  try {
    const QPointer<OrvexDialog> ref(this);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) throw orx::RuntimeError("no application object");
    focus_hook_ = connect(app, &QApplication::focusChanged, this,
            orvex_qt::qslot([ref](QWidget* old, QWidget* now) noexcept { _focus_from(ref, old, now); }));
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Esc guard not connected: ") + e.what());
  }
  auto* hud = opt<QAbstractButton>("hud_toggle");
  _on_hud_toggled(hud && hud->isChecked());
}

void OrvexDialog::clear_layout(QLayout* layout) {
  if (layout == nullptr) return;
  while (layout->count() > 0) {
    QLayoutItem* item = layout->takeAt(0);
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* nested = item->layout()) {
      clear_layout(nested);
      nested->deleteLater();
      continue;  // the nested layout is its own item; it goes with deleteLater
    }
    delete item;
  }
}

QStringList OrvexDialog::_camera_type_items() {
  QStringList items;
  for (std::string_view key : _CAMERA_TYPE_KEYS) items << orvex_i18n::tq(key);
  return items;
}

// ---- Qt overrides ----

void OrvexDialog::showEvent(QShowEvent* e) { density_showEvent(e, [&] { QDialog::showEvent(e); }); }
void OrvexDialog::moveEvent(QMoveEvent* e) { density_moveEvent(e, [&] { QDialog::moveEvent(e); }); }
void OrvexDialog::resizeEvent(QResizeEvent* e) { density_resizeEvent(e, [&] { QDialog::resizeEvent(e); }); }
void OrvexDialog::keyPressEvent(QKeyEvent* e) { layout_keyPressEvent(e, [&] { QDialog::keyPressEvent(e); }); }

// ---- Needs of the adaptive density ----

QLabel* OrvexDialog::density_status_label() { return opt<QLabel>("status_lbl"); }
QWidget* OrvexDialog::density_body_widget() { return opt<QWidget>("body_widget"); }
QWidget* OrvexDialog::density_list_widget() { return opt<QWidget>("list_widget"); }
QWidget* OrvexDialog::density_details_panel() { return opt<QWidget>("details_panel"); }

std::string OrvexDialog::density_normalize(const std::string& value) {
  return orvex_widgets::normalize_ui_density(value);
}

std::vector<std::string> OrvexDialog::density_reapply(QWidget* root, const std::string& profile) {
  return orvex_widgets::reapply_registered_density(root, profile);
}

int OrvexDialog::density_apply_height(QWidget* widget, const std::string& role, const std::string& profile,
                                      const QString& selector, std::optional<int> vertical_padding,
                                      std::optional<int> horizontal_padding, std::optional<int> border) {
  return orvex_widgets::apply_density_height(widget, role, profile, selector, vertical_padding, horizontal_padding,
                                             border.value_or(0));
}

int OrvexDialog::density_apply_square(QWidget* widget, const std::string& profile, const std::string& role) {
  return orvex_widgets::apply_density_square(widget, profile, role);
}

bool OrvexDialog::density_guard_typing(QWidget* widget) { return orvex_widgets::guard_max_typing(widget); }

}  // namespace orvex_main
