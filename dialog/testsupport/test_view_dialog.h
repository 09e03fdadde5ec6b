// A small dialog that carries the view contract for tests: it builds every widget the view
// operations name (each optional one can be left out by name), registers them in `ui`, and
// records every dialog hook, card slot, `clear_layout` and `_sync_ratio_combo` in `calls`.
// The two controllers the views call back are recording fakes.
#pragma once

#include "dialog/orvex_host.h"
#include "dialog/orvex_post_ui.h"

#include <QDialog>
#include <QGridLayout>

#include <set>
#include <string>
#include <vector>

class QVBoxLayout;

namespace dialog_test {

using orvex_host::Handle;

class RecordingVisibility : public orvex_host::VisibilityControllerApi {
 public:
  struct Removal {
    std::optional<Handle> handle;
    QString kind;
    int index;
  };
  void remove_item(orvex_host::LegacyWidgetView& host, std::optional<Handle> handle, const QString& kind,
                   int index) override {
    removals.push_back({handle, kind, index});
  }
  std::vector<Removal> removals;
};

class RecordingRecipe : public orvex_host::RecipeControllerApi {
 public:
  void after_edit(orvex_host::LegacyWidgetView& host, std::optional<Handle> handle) override {
    edits.push_back(handle);
  }
  std::vector<std::optional<Handle>> edits;
};

class TestViewDialog : public QDialog, public orvex_host::LegacyWidgetView, public orvex_post_ui::PanelLayoutHost {
  Q_OBJECT
 public:
  // `without`: widget members and hook names the dialog lacks.
  explicit TestViewDialog(std::set<std::string> without = {}, QWidget* parent = nullptr);

  bool has(std::string_view name) const { return !without_.count(std::string(name)); }
  // The calls recorded since the last `take_calls`.
  std::vector<std::string> take_calls();

  std::vector<std::string> calls;
  RecordingVisibility visibility;
  RecordingRecipe recipe;
  QVBoxLayout* detail_layout = nullptr;  // where panels put their sections
  QVBoxLayout* footer_status = nullptr;  // beside the status line (the sky remove button)

  // ---- The dialog's slots and hooks ----
  void clear_layout(QLayout* layout) override;
  void _sync_ratio_combo() override { record("_sync_ratio_combo"); }
  void _on_camera_card_picked(const orx::Json& cam) override { record("picked", cam); }
  void _on_camera_card_live(const orx::Json& cam) override { record("live", cam); }
  void _on_camera_card_context(QContextMenuEvent*, const orx::Json& cam) override { record("context", cam); }
  void _on_camera_card_double_clicked(const orx::Json& cam) override { record("double", cam); }
  void _on_camera_card_check_toggled(const orx::Json& cam, bool on) override {
    record(on ? "check:on" : "check:off", cam);
  }
  void _on_camera_card_action(const QString& action, const orx::Json& cam) override {
    record("action:" + action.toStdString(), cam);
  }
  orvex_host::VisibilityControllerApi* visibility_controller() override {
    return has("visibility_controller") ? &visibility : nullptr;
  }
  orvex_host::RecipeControllerApi* recipe_controller() override {
    return has("recipe_controller") ? &recipe : nullptr;
  }
  void _refresh_filter_chips() override { hook("_refresh_filter_chips"); }
  void _sync_list_more() override { hook("_sync_list_more"); }
  void _on_batch_action_changed(std::string_view kind) override {
    hook("_on_batch_action_changed", std::string(kind));
  }
  void _on_editor_resolution_shown() override { hook("_on_editor_resolution_shown"); }
  void _update_preview_frame() override { hook("_update_preview_frame"); }
  void _sync_recipe_rows() override { hook("_sync_recipe_rows"); }
  void show_detail_tab(int index) override { hook("show_detail_tab", std::to_string(index)); }
  void refresh_cameras(bool force_rebuild) override { hook("refresh_cameras", force_rebuild ? "rebuild" : "keep"); }
  void _sync_active_camera_indicator() override { hook("_sync_active_camera_indicator"); }
  // Selecting a camera sets the selection as the camera editor would.
  bool _on_camera_card_clicked(const orx::Json& cam, bool force_lazy = false) override;
  void _update_batch_summary() override { hook("_update_batch_summary"); }
  void _update_list_header_state() override { hook("_update_list_header_state"); }
  void _update_selected_summary(const orx::Json& cam) override {
    const orx::Json name = orx::get(cam, "name");
    hook("_update_selected_summary", name.is_string() ? name.get<std::string>() : "none");
  }
  void _update_recipe_summary(const orx::Json& app_data) override {
    hook("_update_recipe_summary", app_data.empty() ? "empty" : "data");
  }
  void _update_empty_state(int total_count, int visible_count) override {
    hook("_update_empty_state", std::to_string(total_count) + "/" + std::to_string(visible_count));
  }
  void _refresh_shift_fix(bool scan_all, bool announce) override {
    hook("_refresh_shift_fix", std::string(scan_all ? "all" : "some") + (announce ? ",announce" : ""));
  }

  // ---- Layout needs of the panels ----
  QGridLayout* _section_grid(orvex_widgets::CollapsibleSection& section) override;
  QLabel* _row_label(const QString& text) override;
  int _apply_button_role(QPushButton* button, const std::string& role,
                         const std::optional<QString>& padding) override;
  std::string post_density_profile() const override { return "comfortable"; }

 private:
  void record(std::string what, const orx::Json& cam = nullptr);
  void hook(const char* name, std::string arg = {});
  template <class T>
  T* put(const char* name, T* widget);

  std::set<std::string> without_;
};

// Offscreen screens report no focus changes unless a window is active: shows the dialog and
// makes it the active window.
void activate(QWidget& window);

}  // namespace dialog_test
