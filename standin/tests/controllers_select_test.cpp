// Card selection, camera view, the active camera and live follow over the stand-in.
#include "standin/tests/controllers_edit_fixture.h"

#include <QAbstractButton>
#include <QSpinBox>

namespace standin_test {
namespace {

using orvex_controllers::Handle;

class Select : public EditRoom {
 protected:
  void SetUp() override {
    EditRoom::SetUp();
    orvex_appdata::_set_app_data(v(cam), Json{{"width", 1920}, {"height", 1080}, {"guide_mode", "Golden Ratio"}});
    dlg->_camera_cards.find(h(cam))->data()->_payload["resolution"] = "1920\u00d71080";
    scene().set_render_size(800, 600);
    orvex_controllers::ThumbnailServices services;
    services.capture_thumbnail = [this](Handle, const std::string&, bool) {
      ++captures;
      return std::string();
    };
    orvex_controllers::set_thumbnail_services_for_tests(services);
    orvex_controllers::ThumbnailController::initialize(*dlg);
  }
  void TearDown() override {
    orvex_controllers::ThumbnailController::shutdown(*dlg);
    orvex_controllers::set_thumbnail_services_for_tests({});
    EditRoom::TearDown();
  }
  int captures = 0;
  Json payload(const std::shared_ptr<standin::Node>& n) { return dlg->_camera_cards.find(h(n))->data()->_payload; }
  std::pair<int, int> editor() const { return dlg->editor_resolution(); }
  std::pair<long long, long long> render_size() {
    return {scene().content().render.width, scene().content().render.height};
  }
  void look_through(const std::shared_ptr<standin::Node>& camera) {
    scene().set_active_viewport(4);
    scene().set_viewport_camera(4, camera);
  }
  void fixed_resolution(int w, int h) {
    orvex_host::set_current_index(dlg->member("cmb_res_mode"), 1);
    dlg->opt<QSpinBox>("spin_res_fixed_w")->setValue(w);
    dlg->opt<QSpinBox>("spin_res_fixed_h")->setValue(h);
  }
};

TEST_F(Select, AClickFillsTheEditorWithoutMovingTheViewport) {
  look_through(cam3);
  EXPECT_TRUE(CameraEditorController::handle_card_clicked(*dlg, payload(cam), true));
  EXPECT_EQ(dlg->_selected_cam_handle, h(cam));
  EXPECT_EQ(dlg->_selected_cam_name, "Cam");
  EXPECT_EQ(editor(), std::make_pair(1920, 1080));
  EXPECT_FALSE(dlg->_editor_res_is_default);
  EXPECT_EQ(dlg->last_status(), "Editing Cam · Enter = go to");
  EXPECT_EQ(orvex_core::get_active_camera_handle(), h(cam3));
  EXPECT_TRUE(dlg->_camera_cards.find(h(cam))->data()->_selected);
  EXPECT_EQ(captures, 0);  // a selection captures nothing at once

  // Another camera without a resolution of its own: the scene's, then the fixed shared one,
  // marked as default; no status on the plain path, and the pending edit of the previous
  // camera is committed first.
  dlg->take_edits();
  dlg->statuses.clear();
  EXPECT_TRUE(CameraEditorController::handle_card_clicked(*dlg, payload(cam2)));
  EXPECT_EQ(editor(), std::make_pair(800, 600));
  EXPECT_TRUE(dlg->_editor_res_is_default);
  EXPECT_TRUE(dlg->statuses.empty());
  const auto edits = dlg->take_edits();
  EXPECT_EQ(edits.front(), "flush");
  EXPECT_FALSE(dlg->_camera_cards.find(h(cam))->data()->_selected);
  fixed_resolution(1000, 500);
  CameraEditorController::handle_card_clicked(*dlg, payload(cam2));
  EXPECT_EQ(editor(), std::make_pair(1000, 500));
  EXPECT_EQ(dlg->take_edits().front(), "step:select");  // the same camera again: no flush

  // A record without a handle changes nothing.
  EXPECT_THROW(CameraEditorController::handle_card_clicked(*dlg, Json{{"name", "x"}}), orx::KeyError);
  EXPECT_EQ(dlg->_selected_cam_handle, h(cam2));
}

TEST_F(Select, ViewingSwitchesTheViewportOrSaysWhyNot) {
  select(cam2);
  scene().clear_selection();
  scene().set_safe_frames(false);
  EXPECT_TRUE(CameraEditorController::view_camera(*dlg, payload(cam), true));
  EXPECT_EQ(orvex_core::get_active_camera_handle(), h(cam));
  EXPECT_EQ(dlg->last_status(), "Viewport → Cam");
  EXPECT_TRUE(scene().selection().empty());
  EXPECT_FALSE(scene().content().views.safe_frames);
  EXPECT_EQ(dlg->_selected_cam_handle, h(cam2));  // viewing never selects
  EXPECT_EQ(dlg->_hero_capture_gen, 0);
  EXPECT_EQ(captures, 0);
  EXPECT_EQ(dlg->_active_camera_handle, h(cam));

  EXPECT_TRUE(CameraEditorController::view_camera(*dlg, payload(cam3)));
  EXPECT_EQ(dlg->last_status(), "Viewport is using Cam3");
  EXPECT_EQ(dlg->_hero_capture_gen, 1);
  EXPECT_EQ(captures, 1);
  EXPECT_TRUE(scene().content().views.safe_frames);

  const Json gone = payload(cam2);
  scene().delete_node(cam2);
  EXPECT_FALSE(CameraEditorController::view_camera(*dlg, gone));
  EXPECT_EQ(dlg->last_status(), "Could not switch the viewport to Cam2. If the camera was deleted, press Refresh");
  EXPECT_FALSE(CameraEditorController::view_camera(*dlg, gone, true));
  EXPECT_EQ(dlg->last_status(), "Editing Cam2 · Enter = go to");
  EXPECT_EQ(logged("View switch was not confirmed for camera handle " + std::to_string(gone["handle"].get<long long>())), 2u);
}

TEST_F(Select, TheActiveCameraSyncsTheRenderSizeFromTheFirstSourceThatAnswers) {
  dlg->opt<QAbstractButton>("chk_auto_sync")->setChecked(true);
  look_through(cam);
  // Selected too: the editor wins over the record.
  select(cam);
  dlg->show_editor_resolution(1280, 720);
  CameraEditorController::apply_active_state(*dlg, h(cam), true);
  EXPECT_EQ(render_size(), std::make_pair(1280LL, 720LL));
  // Not selected: the record's own text.
  select(cam2);
  CameraEditorController::apply_active_state(*dlg, h(cam), true);
  EXPECT_EQ(render_size(), std::make_pair(1920LL, 1080LL));
  // A first source with a zero side syncs nothing and tries nothing else.
  select(cam);
  dlg->show_editor_resolution(0, 720);
  CameraEditorController::apply_active_state(*dlg, h(cam), true);
  EXPECT_EQ(render_size(), std::make_pair(1920LL, 1080LL));
  // Without a resolution text: the fixed shared size.
  look_through(cam2);
  select(cam3);
  fixed_resolution(640, 640);
  CameraEditorController::apply_active_state(*dlg, h(cam2), true);
  EXPECT_EQ(render_size(), std::make_pair(640LL, 640LL));
  // Auto sync off: nothing.
  dlg->opt<QAbstractButton>("chk_auto_sync")->setChecked(false);
  fixed_resolution(320, 240);
  CameraEditorController::apply_active_state(*dlg, h(cam2), true);
  EXPECT_EQ(render_size(), std::make_pair(640LL, 640LL));

  CameraEditorController::apply_active_state(*dlg, std::nullopt, true);
  EXPECT_EQ(dlg->_active_camera_handle, std::nullopt);
  for (const auto& [handle, card] : dlg->_camera_cards) EXPECT_FALSE(card->_active) << handle;
}

TEST_F(Select, LiveFollowRefusesWhileAnythingHoldsTheSelection) {
  select(cam);
  dlg->opt<QAbstractButton>("btn_live")->setCheckable(true);
  EXPECT_FALSE(CameraEditorController::follow_viewport(*dlg, h(cam), h(cam2)));  // live view off
  dlg->opt<QAbstractButton>("btn_live")->setChecked(true);
  EXPECT_FALSE(CameraEditorController::follow_viewport(*dlg, h(box), h(cam2)));  // previous not listed
  EXPECT_FALSE(CameraEditorController::follow_viewport(*dlg, h(cam), h(box)));   // no card
  EXPECT_FALSE(CameraEditorController::follow_viewport(*dlg, h(cam), h(cam)));   // already shown
  dlg->_batch_ui_locked = true;
  EXPECT_FALSE(CameraEditorController::follow_viewport(*dlg, h(cam), h(cam2)));
  dlg->_batch_ui_locked = false;
  orvex_core::preview_apply(h(cam));
  EXPECT_FALSE(CameraEditorController::follow_viewport(*dlg, h(cam), h(cam2)));
  orvex_core::preview_restore();
  EXPECT_TRUE(dlg->statuses.empty());
  EXPECT_EQ(dlg->_selected_cam_handle, h(cam));

  EXPECT_TRUE(CameraEditorController::follow_viewport(*dlg, std::nullopt, h(cam2)));
  EXPECT_EQ(dlg->_selected_cam_handle, h(cam2));
  EXPECT_EQ(dlg->last_status(), "Selected from the viewport: Cam2");
}

}  // namespace
}  // namespace standin_test
