// The test dialog for the camera editor, recipe and visibility controllers: the view contract's
// test dialog with the real controllers behind it, the dialog operations these controllers call
// (card clicks, card marks and the recipe summary forwarded as the dialog does; the rest
// recorded), every status line kept, and the recipe preview service scriptable.
#pragma once

#include "dialog/orvex_controllers.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_recipe.h"

#include <QAbstractButton>
#include <QLabel>

#include <string>
#include <vector>

namespace edit_test {

using orvex_controllers::CameraEditorController;
using orvex_controllers::Handle;
using orvex_controllers::Json;
using orvex_controllers::RecipeController;
using orvex_controllers::VisibilityController;

class EditDialog : public dialog_test::TestViewDialog {
 public:
  explicit EditDialog(std::set<std::string> without = {}) : TestViewDialog(std::move(without)) {
    orvex_i18n::set_lang("en");
    rebuild_card_area("list");
  }

  // Adds a card for the record (its handle must be set) and lists the record.
  orvex_widgets::CameraCard* card(const Json& cam) {
    _all_cameras.push_back(cam);
    auto* c = add_camera_card(cam, QString(), "list");
    _camera_cards.set(*orvex_host::handle_of(cam), c);
    return c;
  }

  void show_status(const QString& text) override {
    statuses.push_back(text.toStdString());
    TestViewDialog::show_status(text);
  }
  std::string last_status() const { return statuses.empty() ? std::string() : statuses.back(); }

  // What the preview banner says: "" while idle.
  std::string banner() const {
    auto* label = opt<QLabel>("lbl_preview_state");
    auto* stop = opt<QAbstractButton>("btn_preview_restore");
    return stop && !stop->isHidden() && label ? label->text().toStdString() : std::string();
  }

  bool _on_camera_card_clicked(const Json& cam, bool force_lazy) override {
    edits.push_back("clicked");
    return CameraEditorController::handle_card_clicked(*this, cam, force_lazy);
  }
  void _update_card_dots(Handle handle) override {
    edits.push_back("dots:" + std::to_string(handle));
    auto* found = _camera_cards.find(handle);
    if (!found || !*found) return;
    const Json data = VisibilityController::decorate(handle, orvex_recipe::get_camera_appdata(handle));
    (*found)->_payload["_appdata"] = data;
    if (_selected_cam_handle == handle) _update_recipe_summary(data);
  }
  void _update_recipe_summary(const Json& app_data) override {
    RecipeController::update_summary(*this, app_data);
  }
  void _update_hud() override { edits.push_back("hud"); }
  void _update_selected_summary(const Json&) override { edits.push_back("summary"); }
  void _mark_onboarding_step(std::string_view step) override { edits.push_back("step:" + std::string(step)); }
  void _sync_safe_frame_button() override { edits.push_back("safe_frame"); }
  void _flush_pending_resolution_update() override { edits.push_back("flush"); }
  void _build_dynamic_panel(std::optional<Handle> handle) override {
    edits.push_back("panel:" + (handle ? std::to_string(*handle) : std::string("none")));
  }
  void refresh_cameras(bool force_rebuild) override {
    edits.push_back("refresh");
    TestViewDialog::refresh_cameras(force_rebuild);
  }
  orvex_host::VisibilityControllerApi* visibility_controller() override { return &vis_ctl; }
  orvex_host::RecipeControllerApi* recipe_controller() override { return &recipe_ctl; }

  // The recorded dialog operations since the last call.
  std::vector<std::string> take_edits() { return std::exchange(edits, {}); }

  std::vector<std::string> statuses;
  std::vector<std::string> edits;
  RecipeController recipe_ctl;
  VisibilityController vis_ctl;
};

// Replaces the recipe preview service for one test; the defaults come back at the end.
struct ScopedPreview {
  explicit ScopedPreview(orvex_controllers::PreviewServices services) {
    orvex_controllers::set_preview_services_for_tests(std::move(services));
  }
  ~ScopedPreview() { orvex_controllers::set_preview_services_for_tests({}); }
  ScopedPreview(const ScopedPreview&) = delete;
  ScopedPreview& operator=(const ScopedPreview&) = delete;
};

}  // namespace edit_test
