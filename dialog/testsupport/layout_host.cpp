#include "dialog/testsupport/layout_host.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>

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

LayoutHost::~LayoutHost() { _remove_dialog_filters(); }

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

}  // namespace dialog_test
