#include "dialog/testsupport/test_view_dialog.h"

#include "ui_base/orvex_data.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace dialog_test {

using namespace orvex_widgets;

template <class T>
T* TestViewDialog::put(const char* name, T* widget) {
  widget->setObjectName(QString::fromLatin1(name));
  if (has(name)) ui[name] = widget;
  else widget->hide();  // built for the layout's sake, but the dialog "lacks" it
  return widget;
}

TestViewDialog::TestViewDialog(std::set<std::string> without, QWidget* parent)
    : QDialog(parent), without_(std::move(without)) {
  setWindowTitle(QStringLiteral("Orvex view test"));
  setStyleSheet(orvex_data::qss(orvex_data::DARK_STYLE()));
  orvex_host::init_workflow_state(*this);
  auto* root = new QVBoxLayout(this);

  // Header.
  auto* header = new QHBoxLayout;
  auto* lang = put("lang_combo", new LanguageSwitch);
  lang->addItem(QStringLiteral("VI"), QStringLiteral("vi"));
  lang->addItem(QStringLiteral("EN"), QStringLiteral("en"));
  header->addWidget(lang);
  auto* guide = put("guide_toggle", new QCheckBox(QStringLiteral("Guide")));
  guide->setCheckable(true);
  header->addWidget(guide);
  header->addWidget(put("btn_reset_size", new QPushButton(QStringLiteral("Reset size"))));
  header->addWidget(put("btn_settings", new QPushButton(QStringLiteral("Settings"))));
  header->addStretch();
  root->addLayout(header);
  auto* onboarding = put("onboarding_bar", new QLabel(QStringLiteral("Quick guide")));
  onboarding->hide();
  root->addWidget(onboarding);

  // Body: camera list on the left, detail panel on the right.
  auto* body = put("body_widget", new QWidget);
  auto* cols = new QHBoxLayout(body);
  auto* left = new QVBoxLayout;
  auto* bar = new QHBoxLayout;
  bar->addWidget(put("lbl_list_count", new QLabel));
  bar->addWidget(put("btn_batch_select", new QPushButton(QStringLiteral("Tick"))));
  bar->addWidget(put("chk_batch_all", new QCheckBox));
  auto* thumbs = put("btn_thumbs", new QPushButton(QStringLiteral("Thumbs")));
  thumbs->setCheckable(true);
  bar->addWidget(thumbs);
  for (const char* name : {"btn_list", "btn_grid"}) {
    auto* b = put(name, new QPushButton(QString::fromLatin1(name + 4)));
    b->setCheckable(true);
    bar->addWidget(b);
  }
  left->addLayout(bar);
  left->addWidget(put("txt_camera_search", new QLineEdit));
  auto* area = put("scroll_area", new QScrollArea);
  area->setWidgetResizable(true);
  auto* content = put("scroll_content", new QWidget);
  area->setWidget(content);
  area->setMinimumWidth(260);
  left->addWidget(area, 1);
  cols->addLayout(left, 0);

  auto* detail = new QVBoxLayout;
  detail_layout = detail;
  auto* shift = put("w_shift_fix_box", new QWidget);
  auto* shift_row = new QHBoxLayout(shift);
  shift_row->addWidget(new QLabel(QStringLiteral("Lens shift")));
  shift_row->addWidget(put("btn_shift_fix_all", new QPushButton));
  shift->hide();
  detail->addWidget(shift);
  auto* res = new QHBoxLayout;
  for (const char* name : {"w_spin", "h_spin"}) {
    auto* spin = put(name, new QSpinBox);
    spin->setRange(0, 100000);
    res->addWidget(spin);
  }
  QStringList guides;
  for (auto g : orvex_host::_EDITOR_GUIDES) guides << QString::fromUtf8(g.data(), int(g.size()));
  res->addWidget(put("guide_combo", new PillGroup(guides)));
  detail->addLayout(res);
  auto* actions = new QHBoxLayout;
  for (const char* name : {"btn_view_camera", "btn_update_preview", "btn_test_render", "btn_goto_ai"})
    actions->addWidget(put(name, new QPushButton(QString::fromLatin1(name + 4))));
  detail->addLayout(actions);
  auto* preview = new QHBoxLayout;
  auto* banner = put("lbl_preview_state", new QLabel);
  auto* stop = put("btn_preview_restore", new QPushButton(QStringLiteral("Stop trying")));
  preview->addWidget(banner, 1);
  preview->addWidget(put("btn_preview_apply", new QPushButton(QStringLiteral("Try Recipe"))));
  preview->addWidget(stop);
  banner->hide();
  stop->hide();
  detail->addLayout(preview);
  detail->addWidget(put("lbl_recipe_summary", new QLabel));
  auto* env_row = new QHBoxLayout;
  env_row->addWidget(put("env_toggle_sw", new ToggleSwitch));
  auto* env_opts = put("w_env_opts", new QWidget);
  auto* env_lay = new QHBoxLayout(env_opts);
  env_lay->addWidget(put("txt_hdri", new QLineEdit));
  for (const char* name : {"spin_env_rot", "spin_env_int"}) {
    auto* spin = put(name, new QDoubleSpinBox);
    spin->setRange(-1000, 1000);
    env_lay->addWidget(spin);
  }
  env_row->addWidget(env_opts, 1);
  detail->addLayout(env_row);
  auto* vis = put("sec_vis", new CollapsibleSection(QStringLiteral("Visibility")));
  vis->body_layout()->addWidget(put("vis_toggle_sw", new ToggleSwitch));
  auto* vis_scroll = put("vis_scroll", new QScrollArea);
  vis_scroll->setWidgetResizable(true);
  auto* vis_content = new QWidget;
  auto* vis_list = new QVBoxLayout(vis_content);
  vis_list->addWidget(put("lbl_vis_empty", new QLabel(QStringLiteral("Nothing hidden"))));
  vis_list->addStretch();
  vis_scroll->setWidget(vis_content);
  if (has("vis_list_layout")) ui["vis_list_layout"] = vis_list;
  vis->body_layout()->addWidget(vis_scroll);
  auto* vis_buttons = new QHBoxLayout;
  for (const char* name : {"btn_vis_add_sel", "btn_vis_add_layer", "btn_vis_select", "btn_vis_more"})
    vis_buttons->addWidget(put(name, new QPushButton(QString::fromLatin1(name + 8))));
  vis->body_layout()->addLayout(vis_buttons);
  detail->addWidget(vis);
  detail->addStretch();
  cols->addLayout(detail, 1);
  root->addWidget(body, 1);

  // Footer.
  auto* footer = new QHBoxLayout;
  footer_status = new QVBoxLayout;
  auto* status_row = new QHBoxLayout;
  status_row->addWidget(put("status_lbl", new QLabel), 1);
  auto* link = put("btn_status_link", new QPushButton);
  link->hide();
  status_row->addWidget(link);
  footer_status->addLayout(status_row);
  footer->addLayout(footer_status, 1);
  auto* progress = put("progress_bar", new QProgressBar);
  progress->hide();
  footer->addWidget(progress);
  footer->addWidget(put("btn_output_summary", new QPushButton(QStringLiteral("Output"))));
  footer->addWidget(put("capture_btn", new QPushButton(QStringLiteral("Quick export"))));
  footer->addWidget(put("render_btn", new QPushButton(QStringLiteral("Render"))));
  root->addLayout(footer);

  // Settings page: built, never shown here.
  auto* settings = put("settings_dialog", new QWidget(this));
  settings->hide();
  auto* s = new QVBoxLayout(settings);
  auto* tabs = put("settings_tabs", new QTabBar);
  for (const char* tab : {"General", "Output", "Update"}) tabs->addTab(QString::fromLatin1(tab));
  s->addWidget(tabs);
  s->addWidget(put("txt_out_path", new QLineEdit));
  s->addWidget(put("cmb_format", new PillGroup({"JPG", "PNG", "TIF", "EXR", "BMP", "TGA", "HDR"})));
  s->addWidget(put("chk_subfolder", new ToggleSwitch));
  s->addWidget(put("cmb_res_mode", new PillGroup({"From F10", "Fixed"})));
  for (const char* name : {"spin_res_fixed_w", "spin_res_fixed_h"}) {
    auto* spin = put(name, new QSpinBox);
    spin->setRange(0, 100000);
    s->addWidget(spin);
  }
  for (const char* name : {"chk_auto_sync", "chk_auto_layer", "hud_toggle", "chk_update_auto", "chk_viewport_vis"})
    s->addWidget(put(name, new ToggleSwitch));
  auto* live = put("btn_live", new QPushButton(QStringLiteral("Live")));
  live->setCheckable(true);
  s->addWidget(live);
  s->addWidget(put("txt_layer_name", new QLineEdit));
  s->addWidget(put("lbl_upd_state", new QLabel));
  s->addWidget(put("lbl_upd_notes", new QLabel));
  s->addWidget(put("btn_upd_check", new QPushButton(QStringLiteral("Check"))));
  s->addWidget(put("btn_upd_download", new QPushButton));
  resize(820, 600);
}

std::vector<std::string> TestViewDialog::take_calls() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}

void TestViewDialog::record(std::string what, const orx::Json& cam) {
  if (cam.is_object() && cam.contains("name") && cam.at("name").is_string())
    what += ":" + cam.at("name").get<std::string>();
  calls.push_back(std::move(what));
}

void TestViewDialog::hook(const char* name, std::string arg) {
  if (!has(name)) return;
  calls.push_back(arg.empty() ? std::string(name) : std::string(name) + ":" + arg);
}

bool TestViewDialog::_on_camera_card_clicked(const orx::Json& cam, bool) {
  record("clicked", cam);
  _selected_cam_handle = orvex_host::handle_of(cam);
  _selected_cam_name = orx::get(cam, "name").is_string() ? orx::get(cam, "name").get<std::string>() : std::string();
  return true;
}

void TestViewDialog::clear_layout(QLayout* layout) {
  calls.emplace_back("clear_layout");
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

QGridLayout* TestViewDialog::_section_grid(CollapsibleSection& section) {
  auto* grid = new QGridLayout;
  grid->setColumnMinimumWidth(0, orvex_data::px(orvex_data::SECTION_LABEL_W));
  section.body_layout()->addLayout(grid);
  return grid;
}

QLabel* TestViewDialog::_row_label(const QString& text) {
  auto* lbl = new QLabel(text);
  lbl->setWordWrap(true);
  lbl->setFixedWidth(orvex_data::px(orvex_data::SECTION_LABEL_W));
  return lbl;
}

int TestViewDialog::_apply_button_role(QPushButton* button, const std::string& role,
                                       const std::optional<QString>& padding) {
  const int h = orvex_data::px(orvex_data::CONTROL_H_COMFORTABLE);
  button->setFixedHeight(h);
  return h;
}

void activate(QWidget& window) {
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
}

}  // namespace dialog_test
