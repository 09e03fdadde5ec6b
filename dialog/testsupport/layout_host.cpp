#include "dialog/testsupport/layout_host.h"

#include "dialog/orvex_controllers.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>

#include <cerrno>

namespace dialog_test {

namespace {

QString text_of(std::string_view key) { return QString::fromStdString(orvex_i18n::t(key)); }

class TestPromptPanel : public orvex_layout::AiPromptPanelLink {
 public:
  using AiPromptPanelLink::AiPromptPanelLink;
  orvex_widgets::CollapsibleSection* build_section() override {
    return new orvex_widgets::CollapsibleSection(text_of("sec_ai"), false);
  }
};

}  // namespace

int& footer_syncs() {
  static int n = 0;
  return n;
}

void install_test_ai_links() {
  auto& links = orvex_layout::ai_links();
  if (!links.make_prompt_panel)
    links.make_prompt_panel = [](orvex_host::LegacyWidgetView& host) -> orvex_layout::AiPromptPanelLink* {
      return new TestPromptPanel(host.dialog_widget());
    };
  if (!links.make_hub)
    links.make_hub = [](orvex_host::LegacyWidgetView& host) -> QObject* { return new QObject(host.dialog_widget()); };
  if (!links.sync_footer) links.sync_footer = [](orvex_host::LegacyWidgetView&) { ++footer_syncs(); };
}

LayoutHost::LayoutHost(bool build, const std::string& density, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Orvex"));
  setStyleSheet(orvex_data::qss(orvex_data::DARK_STYLE()));
  orvex_host::init_workflow_state(*this);
  _density_profile = density_normalize(density);
  install_test_ai_links();
  if (build) build_ui();
}

// As the dialog does: the focus hook goes first, since hiding the window in QDialog's own
// destructor changes the focus after this object's members are gone.
LayoutHost::~LayoutHost() {
  disconnect(focus_guard_);
  _remove_dialog_filters();
}

void LayoutHost::build_ui() {
  auto* main_layout = new QVBoxLayout(this);
  main_layout->setContentsMargins(0, 0, 0, 0);
  main_layout->setSpacing(0);
  _build_header(main_layout);
  _build_body(main_layout);
  _build_footer(main_layout);
  _build_settings_dialog();
}

std::vector<std::string> LayoutHost::take_calls() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}

void LayoutHost::record(const std::string& name, const std::string& args) {
  calls.push_back(args.empty() ? name : name + ":" + args);
}

bool LayoutHost::layout_edit_on() const {
  if (_edit_on.is_null()) return false;
  if (_edit_on.is_object() || _edit_on.is_array() || _edit_on.is_string()) return !_edit_on.empty();
  if (_edit_on.is_boolean()) return _edit_on.get<bool>();
  return true;
}

std::vector<QWidget*> LayoutHost::a11y_widgets(std::string_view name) const {
  if (name != "_filter_buttons") return LegacyWidgetView::a11y_widgets(name);
  std::vector<QWidget*> out;
  for (const auto& [key, chip] : _filter_buttons)
    if (chip) out.push_back(chip);
  return out;
}

bool LayoutHost::eventFilter(QObject* obj, QEvent* event) {
  if (foot_event_route(obj, event)) return true;
  if (event->type() == QEvent::Resize) {
    if (obj == member("_filter_row_widget")) _reflow_filter_row();
    else if (obj == member("_list_bar_widget")) _reflow_list_bar();
  }
  return QDialog::eventFilter(obj, event);
}

// ---- Layout operations the builders connect ----

void LayoutHost::_refresh_filter_chips() {
  record("_refresh_filter_chips");
  DialogLayoutMixin::_refresh_filter_chips();
}
void LayoutHost::_sync_live_icon(std::optional<bool> checked) {
  record("_sync_live_icon", checked ? (*checked ? "true" : "false") : "");
  DialogLayoutMixin::_sync_live_icon(checked);
}
void LayoutHost::_reflow_filter_row() {
  record("_reflow_filter_row");
  DialogLayoutMixin::_reflow_filter_row();
}
void LayoutHost::_reflow_list_bar() {
  record("_reflow_list_bar");
  DialogLayoutMixin::_reflow_list_bar();
}
void LayoutHost::_on_batch_all_clicked(bool checked) {
  record("_on_batch_all_clicked");
  DialogLayoutMixin::_on_batch_all_clicked(checked);
}
void LayoutHost::_show_list_more_menu() {
  record("_show_list_more_menu");
  DialogLayoutMixin::_show_list_more_menu();
}
void LayoutHost::_on_list_handle_dragged(int dx) {
  record("_on_list_handle_dragged", std::to_string(dx));
  DialogLayoutMixin::_on_list_handle_dragged(dx);
}
void LayoutHost::_on_settings_handle_dragged(int dx) {
  record("_on_settings_handle_dragged", std::to_string(dx));
  DialogLayoutMixin::_on_settings_handle_dragged(dx);
}
void LayoutHost::_on_column_handle_released() {
  record("_on_column_handle_released");
  DialogLayoutMixin::_on_column_handle_released();
}
void LayoutHost::_on_list_handle_reset() {
  record("_on_list_handle_reset");
  DialogLayoutMixin::_on_list_handle_reset();
}
void LayoutHost::_on_settings_handle_reset() {
  record("_on_settings_handle_reset");
  DialogLayoutMixin::_on_settings_handle_reset();
}
void LayoutHost::_reflow_strip_fit() {
  record("_reflow_strip_fit");
  DialogLayoutMixin::_reflow_strip_fit();
}

// ---- View contract ----

void LayoutHost::clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clear_layout(inner);
    }
    delete item;
  }
}

bool LayoutHost::_on_camera_card_clicked(const orx::Json& cam, bool force_lazy) {
  record("_on_camera_card_clicked");
  _selected_cam_handle = orvex_host::handle_of(cam);
  const orx::Json& name = orx::get(cam, "name");
  _selected_cam_name = name.is_string() ? name.get<std::string>() : std::string();
  return true;
}

// ---- Handlers ----

void LayoutHost::_open_settings(bool focus_output) { record("_open_settings", focus_output ? "true" : "false"); }
void LayoutHost::_on_language_changed(int index) { record("_on_language_changed", std::to_string(index)); }
void LayoutHost::refresh_cameras(bool force_rebuild) { record("refresh_cameras", force_rebuild ? "true" : "false"); }

QStringList LayoutHost::_camera_type_short_items() {
  return {text_of("cam_type_standard_short"), text_of("cam_type_physical_short"), text_of("cam_type_corona_short"),
          text_of("cam_type_vray_short")};
}

void LayoutHost::_show_add_type_menu(QWidget* anchor_widget) {
  record("_show_add_type_menu", anchor_widget ? anchor_widget->objectName().toStdString() : "");
}
void LayoutHost::_on_camera_search_changed(const QString& text) {
  record("_on_camera_search_changed", text.toStdString());
}
void LayoutHost::_set_list_filter(const std::string& mode) {
  record("_set_list_filter", mode);
  _list_filter = mode;
}

bool LayoutHost::camera_editor_fix_shift_cameras(bool everything) {
  record("fix_shift_cameras", everything ? "everything" : "");
  return has_camera_editor;
}
bool LayoutHost::camera_editor_ignore_shift_fix() {
  record("ignore_shift_fix");
  return has_camera_editor;
}
bool LayoutHost::camera_editor_refresh_shift_fix() {
  record("refresh_shift_fix");
  return has_camera_editor;
}

QStringList LayoutHost::_guide_items() {
  return {text_of("guide_off"), text_of("guide_thirds_short"), text_of("guide_golden_short"), text_of("guide_cross_short"),
          text_of("guide_diag_short")};
}

void LayoutHost::_build_view_bar(QVBoxLayout* layout) {
  if (auto* preview = opt<orvex_widgets::HeroPreviewBox>("preview")) preview->set_mode(QStringLiteral("viewport"));
}

void LayoutHost::_on_goto_ai_clicked() {
  record("_on_goto_ai_clicked");
  show_detail_tab(DETAIL_TAB_AI);
}

// ---- Density needs ----

std::string LayoutHost::density_normalize(const std::string& value) { return orvex_widgets::normalize_ui_density(value); }

std::vector<std::string> LayoutHost::density_reapply(QWidget* root, const std::string& profile) {
  return orvex_widgets::reapply_registered_density(root, profile);
}

int LayoutHost::density_apply_height(QWidget* widget, const std::string& role, const std::string& profile,
                                     const QString& selector, std::optional<int> vertical_padding,
                                     std::optional<int> horizontal_padding, std::optional<int> border) {
  return orvex_widgets::apply_density_height(widget, role, profile, selector, vertical_padding, horizontal_padding,
                                             border.value_or(0));
}

int LayoutHost::density_apply_square(QWidget* widget, const std::string& profile, const std::string& role) {
  return orvex_widgets::apply_density_square(widget, profile, role);
}

bool LayoutHost::density_guard_typing(QWidget* widget) { return orvex_widgets::guard_max_typing(widget); }

// ---- Reflow, columns and lens panel: needs ----

// The settings controller's store of the column widths.
std::pair<std::optional<int>, std::optional<int>> LayoutHost::layout_load_column_widths(const std::string& profile) {
  return orvex_controllers::SettingsController().load_column_widths(profile);
}

void LayoutHost::layout_save_column_widths(const std::string& profile, std::optional<int> list_w,
                                           std::optional<int> settings_w) {
  record("save_column_widths", profile);
  if (column_save_fails) throw orx::OSError(EROFS, "settings store is read-only");
  auto wide = [](std::optional<int> w) { return w ? std::optional<double>(*w) : std::nullopt; };
  orvex_controllers::SettingsController().save_column_widths(profile, wide(list_w), wide(settings_w));
}

// The camera editor's lens write: the selected camera's setting, one undo step.
bool LayoutHost::layout_set_lens(const std::string& key, const orx::Json& value) {
  lens_writes.push_back(key + "=" + orx::text_of(value));
  if (!_selected_cam_handle) return false;
  return orvex_core::set_camera_advanced_setting(*_selected_cam_handle, key, value).value_or(false);
}

}  // namespace dialog_test

// ---- Footer, settings window, Esc guard, chips and list bar ----
#include "dialog/orvex_controllers.h"
#include "scene/orvex_core_scene.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace dialog_test {

using DialogLayoutMixin = orvex_layout::DialogLayoutMixin;

void LayoutHost::_esc_guard(bool on) {
  const bool wanted = on || _esc_render;
  if (wanted && !_esc_guard_was) {
    _esc_guard_was = orvex_core::esc_interrupt(false);  // stays empty without the host
  } else if (!wanted && _esc_guard_was) {
    if (orvex_core::esc_down()) return;  // put back by a tick once Esc is let go
    orvex_core::esc_interrupt(*_esc_guard_was);
    _esc_guard_was.reset();
  }
}

void LayoutHost::_esc_guard_end() {
  if (isVisible()) return;
  _esc_guard(false);
  _esc_guard_close();
  _esc_guard_done = true;
}

bool LayoutHost::_owns_window(QWidget* widget) {
  if (!widget) return false;
  QWidget* window = widget->window();
  for (int i = 0; i < 8; ++i) {
    if (window == this) return true;
    if (!window) return false;
    QWidget* parent = window->parentWidget();
    window = parent ? parent->window() : nullptr;
  }
  return false;
}

void LayoutHost::_on_app_focus_changed(QWidget* old, QWidget* now) {
  _esc_guard(_owns_window(now));
  _renderer_recheck(old, now);
}

void LayoutHost::connect_focus_guard() {
  QPointer<LayoutHost> self(this);
  focus_guard_ = QObject::connect(qApp, &QApplication::focusChanged, this, [self](QWidget* old, QWidget* now) noexcept {
    if (!self || self->_esc_guard_done) return;
    orvex_qt::contain("Focus change: ", [&] { self->_on_app_focus_changed(old, now); });
  });
}

void LayoutHost::_update_output_path_state(const std::optional<QString>& text) {
  auto* path = opt<QLineEdit>("txt_out_path");
  const OutputPathState state = output_path_state(text ? *text : path ? path->text() : QString());
  if (auto* label = opt<QLabel>("lbl_output_state")) {
    label->setText(orvex_i18n::tq(state.key));
    label->setStyleSheet(orvex_data::qss(QStringLiteral("color:%1; font-size:%2; background:transparent;")
                                             .arg(QString::fromLatin1(orvex_data::COLORS.at(state.color)),
                                                  QString::fromLatin1(orvex_data::FONTS.at("s")))));
  }
  if (auto* open = opt<QWidget>("btn_open_out")) open->setEnabled(state.open_enabled);
  _update_output_summary();
}

void LayoutHost::_on_res_mode_changed(int /*index*/) {
  auto* mode = opt<orvex_widgets::PillGroup>("cmb_res_mode");
  if (auto* fixed = opt<QWidget>("w_res_fixed")) fixed->setVisible(mode && mode->currentIndex() == 1);
  _sync_fixed_res_presets();
  record("_refresh_default_resolution_view");
}

void LayoutHost::_on_res_fixed_changed() {
  _sync_fixed_res_presets();
  record("_refresh_default_resolution_view");
}

void LayoutHost::_on_res_fixed_preset(int index) {
  if (index < 0 || index >= static_cast<int>(orvex_layout::_RES_PRESETS.size())) return;
  auto* w_spin = opt<QSpinBox>("spin_res_fixed_w");
  auto* h_spin = opt<QSpinBox>("spin_res_fixed_h");
  if (!w_spin || !h_spin || w_spin->value() <= 0 || h_spin->value() <= 0) return;
  const double e = orvex_layout::_RES_PRESETS[static_cast<std::size_t>(index)].long_edge;
  const double w = w_spin->value(), h = h_spin->value();
  // Nearest whole number, halves to even; never below 1.
  auto edge = [](double x) { return std::max(1, static_cast<int>(std::nearbyint(x))); };
  const int new_w = w >= h ? static_cast<int>(e) : edge(e * w / h);
  const int new_h = w >= h ? edge(e * h / w) : static_cast<int>(e);
  w_spin->setValue(new_w);
  h_spin->setValue(new_h);
  record("_refresh_default_resolution_view");
}

void LayoutHost::_sync_fixed_res_presets() {
  auto* presets = opt<orvex_widgets::PillGroup>("res_fixed_presets");
  auto* w_spin = opt<QSpinBox>("spin_res_fixed_w");
  auto* h_spin = opt<QSpinBox>("spin_res_fixed_h");
  if (!presets || !w_spin || !h_spin) return;
  int found = -1;
  if (w_spin->value() > 0 && h_spin->value() > 0) {
    const int edge = std::max(w_spin->value(), h_spin->value());
    for (std::size_t i = 0; i < orvex_layout::_RES_PRESETS.size(); ++i)
      if (orvex_layout::_RES_PRESETS[i].long_edge == edge) {
        found = static_cast<int>(i);
        break;
      }
  }
  const QSignalBlocker quiet(presets);
  presets->setCurrentIndex(found);
}

bool LayoutHost::foot_event_route(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == member("settings_dialog")) _reflow_responsive_buttons();
  if (event->type() != QEvent::MouseButtonDblClick || watched != member("txt_out_path")) return false;
  _on_browse_clicked();
  return true;
}

int LayoutHost::_recipe_camera_count() {
  return static_cast<int>(std::count_if(_all_cameras.begin(), _all_cameras.end(), [](const orx::Json& cam) {
    return orvex_controllers::CameraListController::has_recipe(cam);
  }));
}

LayoutHost::ManageActions LayoutHost::_add_list_manage_actions(QMenu* menu) {
  ManageActions out;
  menu->addSeparator();
  menu->addAction(orvex_i18n::tq("list_sort_head"))->setEnabled(false);
  for (const char* mode : orvex_controllers::CameraListController::SORT_MODES) {
    QAction* sort = menu->addAction(orvex_i18n::tq(std::string("list_sort_") + mode));
    sort->setCheckable(true);
    sort->setChecked(_list_sort == mode);
    out.emplace_back(sort, [this, mode] { record("_set_list_sort", mode); });
  }
  menu->addSeparator();
  if (_scene_has_groups()) {
    out.emplace_back(menu->addAction(orvex_i18n::tq("list_fold_all")), [this] { record("_fold_all_groups", "true"); });
    out.emplace_back(menu->addAction(orvex_i18n::tq("list_unfold_all")), [this] { record("_fold_all_groups", "false"); });
  }
  QAction* group = menu->addAction(orvex_i18n::tq("list_auto_group"));
  group->setToolTip(orvex_i18n::tq("tt_list_auto_group"));
  out.emplace_back(group, [this] { record("_auto_group_by_name"); });
  return out;
}

}  // namespace dialog_test
