// A small stand-in for the main dialog: a QDialog with AdaptiveDensityMixin as a base that
// offers what the mixin needs of the dialog, its settings controller (sizes and place kept
// in the user's settings under a group of this process, so that test programs running side by
// side do not share them), its layout and the widget base, and counts what the mixin asks of them.
#pragma once

#include "core/orx_error.h"
#include "platform/orx_settings.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_density.h"
#include "ui_base/orvex_winplace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class DensityTestDialog : public QDialog, public orvex_density::AdaptiveDensityMixin {
 public:
  struct HeightCall {
    std::string role, profile, selector;
    std::optional<int> vertical, horizontal, border;
  };
  struct Counts {
    int reflow_body = 0, filter_chips = 0, reapply = 0, save_size = 0, load_size = 0, clear_size = 0,
        clear_columns = 0, load_place = 0, save_place = 0, guard_typing = 0;
  };

  Counts counts;
  std::vector<HeightCall> height_calls;
  std::vector<std::string> saved_size_profiles;
  std::string profile_when_widgets_built;     // `_density_profile` as the first control took its role
  std::vector<std::string> reapply_issues;    // what the widget base reports on the next re-application
  std::map<std::string, int> column_prefs_cache{{"compact", 1}};
  bool offers_place_store = true;
  // A settings store that fails: the named operation throws orx::RuntimeError("settings store failed").
  bool fail_save_size = false, fail_load_place = false, fail_save_place = false;

  QPointer<QLabel> status_lbl;
  QPointer<QWidget> body_widget, list_widget, details_panel;
  QPointer<QPushButton> cta_btn;
  QPointer<QLineEdit> name_edit;
  QPointer<QToolButton> icon_btn;

  // `before_sizing` runs between the widget tree and the first sizing pass.
  explicit DensityTestDialog(QWidget* parent = nullptr,
                             const std::function<void(DensityTestDialog&)>& before_sizing = {})
      : QDialog(parent) {
    _initialize_adaptive_density();
    build_ui();
    if (before_sizing) before_sizing(*this);
    _apply_window_size();
    _reflow_body();
  }

  static std::string group() { return "DensityTest_" + std::to_string(QCoreApplication::applicationPid()); }
  static std::string key(const std::string& name) { return group() + "/" + name; }
  static void clear_store() {
    orx::Settings s;
    s.remove(group());
    s.sync();
  }
  static void store_size(const std::string& profile, int w, int h) {
    orx::Settings s;
    s.set_int(key(profile + "_w"), w);
    s.set_int(key(profile + "_h"), h);
    s.sync();
  }
  static std::optional<std::pair<long long, long long>> stored_size(const std::string& profile) {
    orx::Settings s;
    if (!s.contains(key(profile + "_w"))) return std::nullopt;
    return std::pair{s.get_int(key(profile + "_w"), -1), s.get_int(key(profile + "_h"), -1)};
  }
  // Stores a place as separate text values, as the settings file hands them back.
  static void store_place(const std::string& screen, const std::string& x, const std::string& y, bool max) {
    orx::Settings s;
    s.set_str(key("place_screen"), screen);
    s.set_str(key("place_x"), x);
    s.set_str(key("place_y"), y);
    s.set_bool(key("place_max"), max);
    s.sync();
  }

 protected:
  void showEvent(QShowEvent* e) override { density_showEvent(e, [&] { QDialog::showEvent(e); }); }
  void moveEvent(QMoveEvent* e) override { density_moveEvent(e, [&] { QDialog::moveEvent(e); }); }
  void resizeEvent(QResizeEvent* e) override { density_resizeEvent(e, [&] { QDialog::resizeEvent(e); }); }
  void closeEvent(QCloseEvent* e) override {
    _stop_screen_reflow();  // before the settings are saved
    if (property("orxWindowSizingApplied").toBool()) density_save_window_size(_density_profile);
    density_save_window_place();
    QDialog::closeEvent(e);
  }

  // ---- the dialog ----
  QDialog& density_dialog() override { return *this; }

  // ---- the settings controller ----
  void density_save_window_size(const std::string& profile) override {
    ++counts.save_size;
    if (fail_save_size) throw orx::RuntimeError("settings store failed");
    saved_size_profiles.push_back(profile);
    const QSize n = orvex_winplace::normal_size(this);
    store_size(density_normalize(profile), orvex_data::unpx(n.width()), orvex_data::unpx(n.height()));
  }
  QSize density_load_window_size(const std::string& profile, int default_w, int default_h) override {
    ++counts.load_size;
    orx::Settings s;
    return QSize(static_cast<int>(s.get_int(key(profile + "_w"), default_w)),
                 static_cast<int>(s.get_int(key(profile + "_h"), default_h)));
  }
  void density_clear_window_size(const std::string& profile) override {
    ++counts.clear_size;
    orx::Settings s;
    s.remove(key(profile + "_w"));
    s.remove(key(profile + "_h"));
    s.sync();
  }
  orx::Json density_load_window_place() override {
    ++counts.load_place;
    if (fail_load_place) throw orx::RuntimeError("settings store failed");
    if (!offers_place_store) return nullptr;
    orx::Settings s;
    if (!s.contains(key("place_x"))) return nullptr;
    orx::Json rec = orx::Json::object();
    rec["screen"] = s.get_str(key("place_screen"), "");
    rec["x"] = s.get_str(key("place_x"), "");
    rec["y"] = s.get_str(key("place_y"), "");
    rec["max"] = s.get_bool(key("place_max"), false);
    return rec;
  }
  void density_save_window_place() override {
    if (!offers_place_store) return;
    ++counts.save_place;
    if (fail_save_place) throw orx::RuntimeError("settings store failed");
    const orx::Json rec = orvex_winplace::capture(this, false);
    if (!rec.is_object()) return;
    orx::Settings s;
    s.set_str(key("place_screen"), rec["screen"].get<std::string>());
    s.set_int(key("place_x"), rec["x"].get<long long>());
    s.set_int(key("place_y"), rec["y"].get<long long>());
    s.set_bool(key("place_max"), rec["max"].get<bool>());
    s.sync();
  }

  // ---- the layout ----
  void _style_filter_chips() override { ++counts.filter_chips; }
  void _reflow_body() override { ++counts.reflow_body; }
  void density_clear_column_prefs() override {
    ++counts.clear_columns;
    column_prefs_cache.clear();
  }
  QLabel* density_status_label() override { return status_lbl; }
  QWidget* density_body_widget() override { return body_widget; }
  QWidget* density_list_widget() override { return list_widget; }
  QWidget* density_details_panel() override { return details_panel; }

  // ---- the widget base ----
  static int role_height(const std::string& role, const std::string& profile) {
    const bool compact = profile == orvex_data::UI_DENSITY_COMPACT;
    if (role == "cta") return compact ? orvex_data::CTA_H_COMPACT : orvex_data::CTA_H_COMFORTABLE;
    if (role == "icon") return compact ? orvex_data::ICON_BTN_H_COMPACT : orvex_data::ICON_BTN_H_COMFORTABLE;
    if (role == "toggle") return compact ? orvex_data::TOGGLE_H_COMPACT : orvex_data::TOGGLE_H_COMFORTABLE;
    return compact ? orvex_data::CONTROL_H_COMPACT : orvex_data::CONTROL_H_COMFORTABLE;
  }
  std::string density_normalize(const std::string& value) override {
    return QString::fromStdString(value).toLower() == "compact" ? orvex_data::UI_DENSITY_COMPACT
                                                               : orvex_data::UI_DENSITY_COMFORTABLE;
  }
  std::vector<std::string> density_reapply(QWidget* root, const std::string& profile) override {
    ++counts.reapply;
    for (QWidget* child : root->findChildren<QWidget*>()) {
      const QVariant role = child->property("orxTestDensityRole");
      if (role.isValid()) child->setFixedHeight(orvex_data::px(role_height(role.toString().toStdString(), profile)));
    }
    return reapply_issues;
  }
  int density_apply_height(QWidget* widget, const std::string& role, const std::string& profile,
                           const QString& selector, std::optional<int> vertical, std::optional<int> horizontal,
                           std::optional<int> border) override {
    if (profile_when_widgets_built.empty()) profile_when_widgets_built = profile;
    height_calls.push_back({role, profile, selector.toStdString(), vertical, horizontal, border});
    const int h = orvex_data::px(role_height(role, profile));
    widget->setFixedHeight(h);
    widget->setProperty("orxTestDensityRole", QString::fromStdString(role));
    return h;
  }
  int density_apply_square(QWidget* widget, const std::string& profile, const std::string& role) override {
    const int side = orvex_data::px(role_height(role, profile));
    widget->setFixedSize(side, side);
    return side;
  }
  bool density_guard_typing(QWidget*) override {
    ++counts.guard_typing;
    return false;
  }

 private:
  void build_ui() {
    auto* root = new QVBoxLayout(this);
    body_widget = new QWidget(this);
    auto* body = new QHBoxLayout(body_widget);
    list_widget = new QWidget(body_widget);
    details_panel = new QWidget(body_widget);
    body->addWidget(list_widget);
    body->addWidget(details_panel);
    cta_btn = new QPushButton(QStringLiteral("Render"), this);
    _apply_button_role(cta_btn, "cta", QStringLiteral("0px 8px"));
    name_edit = new QLineEdit(this);
    _apply_input_role(name_edit);
    icon_btn = new QToolButton(this);
    _apply_square_role(icon_btn);
    status_lbl = new QLabel(this);
    root->addWidget(body_widget);
    root->addWidget(cta_btn);
    root->addWidget(name_edit);
    root->addWidget(icon_btn);
    root->addWidget(status_lbl);
  }
};
