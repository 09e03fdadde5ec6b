// The camera editor, recipe and visibility controllers over the stand-in: the visibility room
// (layers A > B and C, a camera with a target, objects and lights) with a second and third
// camera, a QApplication and the editor's test dialog with a card per camera.
#pragma once

#include "dialog/tests/controllers_edit_host.h"
#include "scene/orvex_core_scene.h"
#include "standin/tests/gui_fixture.h"
#include "standin/tests/visibility_fixture.h"
#include "ui_base/orvex_data.h"

#include <QApplication>

#include <memory>

namespace standin_test {

using edit_test::EditDialog;
using orvex_controllers::CameraEditorController;
using orvex_controllers::RecipeController;
using orvex_controllers::VisibilityController;

class EditRoom : public VisibilityRoom {
 protected:
  void SetUp() override {
    make_gui_app();
    VisibilityRoom::SetUp();
    orvex_data::set_ui_scale_for_tests(1.0);
    orvex_recipe::reset_preview_state();
    cam2 = scene().create_node("Physical", "Cam2");
    cam3 = scene().create_node("Freecamera", "Cam3");
    dlg = std::make_unique<EditDialog>();
    for (const Json& c : orvex_core::get_scene_cameras()) dlg->card(c);
  }
  void TearDown() override {
    dlg.reset();
    orvex_recipe::reset_preview_state();
    VisibilityRoom::TearDown();
  }

  void select(const std::shared_ptr<standin::Node>& n) {
    dlg->_selected_cam_handle = n->handle;
    dlg->_selected_cam_name = n->name;
  }
  // The panel's rows as "name: detail".
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (const auto& row : dlg->_vis_rows)
      if (row) out.push_back(orx::get(row->item, "name").get<std::string>() + ": " + VisibilityController::_detail(row->item).toStdString());
    return out;
  }

  std::shared_ptr<standin::Node> cam2, cam3;
  std::unique_ptr<EditDialog> dlg;
};

}  // namespace standin_test
