// The viewport hide mode and the hide list's menus over the stand-in: the mode's state table,
// the "more" menu, copies, relinking, clearing and the card's context actions.
#include "standin/tests/controllers_edit_fixture.h"
#include "standin/layer_faults.h"
#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

namespace standin_test {
namespace {

class HideView : public EditRoom {
 protected:
  void SetUp() override {
    EditRoom::SetUp();
    dlg->opt<QAbstractButton>("chk_viewport_vis")->setChecked(true);
    // Cam hides the box (since deleted) and the chair: one item left to hide.
    scene().select({box, chair});
    VisibilityController::add_selected(*dlg, h(cam));
    scene().delete_node(box);
    dlg->statuses.clear();
  }
  void look_through(const std::shared_ptr<standin::Node>& camera) {
    scene().set_active_viewport(4);
    scene().set_viewport_camera(4, camera);
  }
};

TEST_F(HideView, ViewingACameraHidesItsListUntilTheViewportLeavesIt) {
  look_through(cam);
  EXPECT_TRUE(VisibilityController::on_view(*dlg, h(cam)));
  EXPECT_TRUE(chair->hidden);
  EXPECT_EQ(dlg->banner().find("Viewport hides 1 item(s) for Cam") != std::string::npos, true) << dlg->banner();
  EXPECT_EQ(dlg->last_status(), "The viewport hides 1 item(s) for Cam · they come back when you leave this camera");

  // Still in view: the tick leaves it.
  EXPECT_FALSE(VisibilityController::check_viewport(*dlg));
  look_through(cam2);
  EXPECT_TRUE(VisibilityController::check_viewport(*dlg));
  EXPECT_FALSE(chair->hidden);
  EXPECT_EQ(dlg->last_status(), "Items hidden for Cam are shown again");
  EXPECT_EQ(dlg->banner(), "");
}

TEST_F(HideView, ACameraWithoutAListEndsTheModeAndAFullTrialIsNeverTouched) {
  look_through(cam);
  VisibilityController::on_view(*dlg, h(cam));
  dlg->statuses.clear();
  EXPECT_FALSE(VisibilityController::on_view(*dlg, h(cam2)));
  EXPECT_FALSE(orvex_recipe::preview_is_active());
  EXPECT_FALSE(chair->hidden);
  EXPECT_EQ(dlg->banner(), "");

  orvex_core::preview_apply(h(cam));  // the whole recipe, by the user
  EXPECT_FALSE(VisibilityController::on_view(*dlg, h(cam)));
  EXPECT_FALSE(VisibilityController::check_viewport(*dlg));
  EXPECT_TRUE(VisibilityController::viewport_mode_toggled(*dlg, false));
  EXPECT_TRUE(orvex_recipe::preview_is_active());
  EXPECT_FALSE(orvex_recipe::preview_is_vis_only());
  orvex_core::preview_restore();

  // The switch: off never hides; on with a camera in view applies it; off again restores.
  dlg->opt<QAbstractButton>("chk_viewport_vis")->setChecked(false);
  EXPECT_FALSE(VisibilityController::on_view(*dlg, h(cam)));
  EXPECT_FALSE(chair->hidden);
  EXPECT_TRUE(VisibilityController::viewport_mode_toggled(*dlg, true) == false);  // the switch reads off
  dlg->opt<QAbstractButton>("chk_viewport_vis")->setChecked(true);
  EXPECT_TRUE(VisibilityController::viewport_mode_toggled(*dlg, true));
  EXPECT_TRUE(chair->hidden);
  EXPECT_TRUE(VisibilityController::viewport_mode_toggled(*dlg, false));
  EXPECT_FALSE(chair->hidden);
}

TEST_F(HideView, EditingTheViewedListUpdatesTheBannerQuietly) {
  look_through(cam);
  select(cam);
  VisibilityController::on_view(*dlg, h(cam));
  dlg->statuses.clear();
  scene().select({lamp_c});
  VisibilityController::add_selected(*dlg);
  EXPECT_NE(dlg->banner().find("Viewport hides 2 item(s) for Cam"), std::string::npos) << dlg->banner();
  EXPECT_EQ(dlg->statuses, std::vector<std::string>{"Added 1 item(s) to Cam's hide list"});
}

// ---- the "more" menu and the card's context actions ----

// The menu's actions as "label", disabled ones "label(off)", submenus "label[...]", separators "-".
std::string describe(QMenu& menu) {
  std::string out;
  for (QAction* a : menu.actions()) {
    if (!out.empty()) out += " ";
    if (a->isSeparator()) out += "-";
    else if (a->menu()) out += a->text().toStdString() + (a->isEnabled() ? "" : "(off)") + "[" + describe(*a->menu()) + "]";
    else out += a->text().toStdString() + (a->isEnabled() ? "" : "(off)");
  }
  return out;
}

orx_modal::Answer pick(std::string* seen, const QString& label = {}) {
  return [=](QWidget& m) {
    auto& menu = static_cast<QMenu&>(m);
    if (seen) *seen = describe(menu);
    for (QAction* a : menu.actions())
      if (!label.isEmpty() && a->text() == label) {
        menu.setActiveAction(a);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&menu, &enter);
        return;
      }
    menu.close();
  };
}

void group(std::int64_t handle, const char* name) {
  orvex_appdata::_set_app_data(rt.call("getAnimByHandle", handle), Json{{"group", name}});
}

TEST_F(HideView, TheMoreMenuOffersGroupsByCodePointThenCameras) {
  auto cam4 = scene().create_node("Freecamera", "Cam4");
  group(h(cam2), "b");
  group(h(cam3), "A");
  group(h(cam), "b");  // the current camera's own group counts only the others
  std::string seen;
  {
    orx_modal::ScopedAnswers answers({pick(&seen)});
    EXPECT_FALSE(VisibilityController::show_more_menu(*dlg, h(cam)));
  }
  EXPECT_EQ(seen,
            "Copy the list to[Whole group A (1) Whole group b (1) - Cam2 Cam3 Cam4] Relink by name "
            "Remove items missing from the scene - Clear the list");

  // An empty list that is off: nothing to copy or clear, nothing to relink or prune.
  {
    orx_modal::ScopedAnswers answers({pick(&seen)});
    VisibilityController::show_more_menu(*dlg, h(cam2));
  }
  EXPECT_NE(seen.find("Clear the list(off)"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Copy the list to(off)[]"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Relink by name(off)"), std::string::npos) << seen;
}

TEST_F(HideView, CopyingRefreshesEveryWrittenTargetAndCountsOnlyThose) {
  select(cam2);
  VisibilityController::refresh(*dlg);
  ASSERT_EQ(dlg->_vis_item_count, 0);
  dlg->take_edits();
  scene().delete_node(cam3);  // a target that fails: its save failure is reported once
  std::vector<QString> boxes;
  orx_modal::ScopedAnswers answers({[&](QWidget& w) {
    boxes.push_back(static_cast<QMessageBox&>(w).text());
    static_cast<QDialog&>(w).accept();
  }});
  EXPECT_TRUE(VisibilityController::copy_to(*dlg, h(cam), {h(cam2), h(cam3), h(cam)}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].indexOf(QStringLiteral("Cam3")), -1);
  EXPECT_EQ(dlg->last_status(), "Copied the hide list to 1 camera(s)");
  // The selected target's panel shows its new list at once.
  EXPECT_EQ(dlg->_vis_item_count, 2);
  EXPECT_EQ(dlg->take_edits(), std::vector<std::string>{"dots:" + std::to_string(h(cam2))});
}

TEST_F(HideView, ClearingAsksFirstAndRelinkNamesAtMostFourNames) {
  {
    orx_modal::ScopedAnswers answers({[](QWidget& w) { orx_modal::click_button(w, "No"); }});
    EXPECT_FALSE(VisibilityController::clear(*dlg, h(cam)));
  }
  EXPECT_EQ(vis::hide_items(h(cam))["items"].size(), 2u);
  {
    orx_modal::ScopedAnswers answers({[](QWidget& w) { orx_modal::click_button(w, "Yes"); }});
    EXPECT_TRUE(VisibilityController::clear(*dlg, h(cam)));
  }
  EXPECT_TRUE(vis::hide_items(h(cam))["items"].empty());
  EXPECT_EQ(dlg->last_status(), "Cleared Cam's hide list");

  // Six broken references, and two objects for each of their names.
  const std::vector<std::string> names{"n1", "n2", "n3", "n4", "n5", "n6"};
  vis::HideRefs refs;
  std::vector<std::shared_ptr<standin::Node>> gone;
  for (const auto& name : names) {
    gone.push_back(scene().create_node("Box", name));
    refs.push_back({v(gone.back()), name});
  }
  ASSERT_TRUE(vis::_write_refs(v(cam2), refs));
  for (const auto& g : gone) scene().delete_node(g);
  for (const auto& name : names) {
    scene().create_node("Box", name);
    scene().create_node("Box", name);
  }
  EXPECT_FALSE(VisibilityController::relink(*dlg, h(cam2)));
  EXPECT_EQ(dlg->last_status(), "Relinked 0 object(s) by name · same name used twice, not linked: n1, n2, n3, n4");
}

TEST_F(HideView, TheCardsEditEntrySelectsTheCameraUnlessTheTrialRefuses) {
  const Json card = dlg->_camera_cards.find(h(cam))->data()->_payload;
  EXPECT_TRUE(VisibilityController::handle_context_action(*dlg, card, "edit"));
  EXPECT_EQ(dlg->_selected_cam_handle, h(cam));

  // A full trial of another camera that cannot be taken off keeps the selection.
  select(cam2);
  ASSERT_TRUE(vis::add_hide_layers(h(cam2), {"C"})["ok"].get<bool>());
  orvex_core::preview_apply(h(cam2));
  const auto refused = standin::refuse_layer_switch(*sim, "C");
  EXPECT_TRUE(VisibilityController::handle_context_action(*dlg, card, "edit"));
  EXPECT_EQ(dlg->_selected_cam_handle, h(cam2));
  EXPECT_FALSE(VisibilityController::handle_context_action(*dlg, card, nullptr));
  *refused = false;
  orvex_core::preview_restore();
}

}  // namespace
}  // namespace standin_test
