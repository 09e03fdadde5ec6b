// The hide-list controller over the stand-in: the panel and card marks, edits from the
// selection, rows and the layer picker, stale rows and the follow-up of a running preview.
#include "standin/tests/controllers_edit_fixture.h"
#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>

namespace standin_test {
namespace {

// The names of the camera's list, layers first.
std::vector<std::string> listed(std::int64_t handle) {
  std::vector<std::string> out;
  const Json record = vis::hide_items(handle);
  for (const Json& item : record["items"]) out.push_back(item["stored"].get<std::string>());
  return out;
}

using Hide = EditRoom;

TEST_F(Hide, WithoutACameraThePanelIsEmptyAndEditsAskForOne) {
  VisibilityController::refresh(*dlg);
  EXPECT_EQ(dlg->_vis_item_count, 0);
  EXPECT_FALSE(dlg->opt<QAbstractButton>("vis_toggle_sw")->isChecked());
  EXPECT_FALSE(dlg->opt<QWidget>("btn_vis_add_sel")->isEnabled());
  EXPECT_FALSE(VisibilityController::add_selected(*dlg));
  EXPECT_EQ(VisibilityController::remove_selected(*dlg), 0);
  EXPECT_FALSE(VisibilityController::show_layer_menu(*dlg));
  EXPECT_EQ(VisibilityController::select_in_scene(*dlg), 0);
  EXPECT_EQ(dlg->statuses, std::vector<std::string>(4, "Select a camera first"));
  EXPECT_FALSE(VisibilityController::toggle(*dlg, true));
  EXPECT_EQ(dlg->statuses.size(), 4u);
}

TEST_F(Hide, AddingTheSelectionNamesOtherCamerasThatHideItToo) {
  select(cam);
  scene().clear_selection();
  EXPECT_FALSE(VisibilityController::add_selected(*dlg));
  EXPECT_EQ(dlg->last_status(), "No object is selected in the viewport");
  EXPECT_TRUE(listed(h(cam)).empty());

  scene().select({box, lamp_b});
  EXPECT_TRUE(VisibilityController::add_selected(*dlg));
  EXPECT_EQ(dlg->last_status(), "Added 2 item(s) to Cam's hide list");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Box01: object · layer B", "LampB: light · off when applied"}));
  EXPECT_TRUE(vis::hide_items(h(cam))["on"].get<bool>());
  EXPECT_EQ(dlg->take_edits(), std::vector<std::string>{"dots:" + std::to_string(h(cam))});

  // Five other cameras already hide the chair: the first four by name are told.
  for (const char* name : {"e", "d", "c", "b", "a"}) {
    auto other = scene().create_node("Freecamera", name);
    ASSERT_EQ(vis::add_hide_nodes(other->handle, {v(chair)})["added"], 1);
  }
  scene().select({chair});
  EXPECT_TRUE(VisibilityController::add_selected(*dlg));
  EXPECT_EQ(dlg->last_status(), "Added 1 item(s) to Cam's hide list · also hidden in a, b, c, d");

  // An edit of a camera that is not selected refreshes its card only.
  dlg->take_edits();
  const int rows_before = dlg->_vis_item_count;
  scene().select({box});
  EXPECT_TRUE(VisibilityController::add_selected(*dlg, h(cam2)));
  EXPECT_EQ(dlg->take_edits(), std::vector<std::string>{"dots:" + std::to_string(h(cam2))});
  EXPECT_EQ(dlg->_vis_item_count, rows_before);
  EXPECT_EQ(VisibilityController::remove_selected(*dlg, h(cam2)), 1);
  EXPECT_EQ(dlg->last_status(), "Removed 1 item(s) from Cam2's hide list");
}

TEST_F(Hide, AStaleRowRemovesNothingAndTheFreshOneIsRemoved) {
  select(cam);
  scene().select({box, chair});
  VisibilityController::add_selected(*dlg);
  ASSERT_EQ(rows().size(), 2u);
  // Behind the panel's back (a host undo, another window) the first object leaves the list:
  // the row ("node", 0) the panel still shows as Box01 is now the chair.
  ASSERT_EQ(vis::remove_hide_nodes(h(cam), {v(box)}), 1);
  dlg->statuses.clear();
  dlg->_vis_rows.front()->btn_remove->click();
  EXPECT_EQ(listed(h(cam)), std::vector<std::string>{"Chair"});
  EXPECT_EQ(rows(), std::vector<std::string>{"Chair: object · layer C"});
  EXPECT_TRUE(dlg->statuses.empty());

  dlg->_vis_rows.front()->btn_remove->click();
  EXPECT_TRUE(listed(h(cam)).empty());
  EXPECT_EQ(dlg->last_status(), "Removed 1 item(s) from Cam's hide list");
  EXPECT_TRUE(rows().empty());
}

// Answers the layer picker: sets the named boxes, runs `meanwhile`, accepts.
orx_modal::Answer picker(std::map<QString, bool> ticks, std::function<void()> meanwhile = {}) {
  return [=](QWidget& w) {
    for (QCheckBox* box : w.findChildren<QCheckBox*>())
      if (auto it = ticks.find(box->text()); it != ticks.end()) box->setChecked(it->second);
    if (meanwhile) meanwhile();
    static_cast<QDialog&>(w).accept();
  };
}

TEST_F(Hide, ThePickerDropsOnlyLayersTheUserUnticked) {
  select(cam);
  ASSERT_TRUE(vis::add_hide_layers(h(cam), {"A"})["ok"].get<bool>());
  {
    // While the picker is open a layer joins the list elsewhere; its row shifts the indexes.
    orx_modal::ScopedAnswers answers({picker({{"A", false}, {"C", true}}, [&] { vis::add_hide_layers(h(cam), {"B"}); })});
    EXPECT_TRUE(VisibilityController::pick_layers(*dlg, h(cam)));
  }
  EXPECT_EQ(listed(h(cam)), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(dlg->last_status(), "Cam: 1 hidden layer(s)");

  // Confirmed without changes: no writes, the count of ticked layers.
  {
    orx_modal::ScopedAnswers answers({picker({})});
    EXPECT_TRUE(VisibilityController::pick_layers(*dlg, h(cam)));
  }
  EXPECT_EQ(listed(h(cam)), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(dlg->last_status(), "Cam: 2 hidden layer(s)");

  // Cancelled: nothing said, no card refreshed.
  dlg->take_edits();
  dlg->statuses.clear();
  {
    orx_modal::ScopedAnswers answers({[](QWidget& w) { static_cast<QDialog&>(w).reject(); }});
    EXPECT_FALSE(VisibilityController::pick_layers(*dlg, h(cam)));
  }
  EXPECT_TRUE(dlg->statuses.empty());
  EXPECT_TRUE(dlg->take_edits().empty());
}

TEST_F(Hide, EditsFollowARunningPreviewOfThatCamera) {
  select(cam);
  scene().select({chair});
  VisibilityController::add_selected(*dlg);
  // Only the hide list is previewed: removing the last item takes the preview back.
  orvex_recipe::preview_apply(h(cam), true);
  ASSERT_TRUE(orvex_recipe::preview_is_vis_only());
  EXPECT_TRUE(chair->hidden);
  EXPECT_EQ(VisibilityController::remove_selected(*dlg), 1);
  EXPECT_FALSE(orvex_recipe::preview_is_active());
  EXPECT_FALSE(chair->hidden);

  // The whole recipe is previewed: an edit re-applies it with the new list.
  orvex_core::preview_apply(h(cam));
  VisibilityController::add_selected(*dlg);
  EXPECT_TRUE(orvex_recipe::preview_is_active());
  EXPECT_TRUE(chair->hidden);
  orvex_core::preview_restore();
}

TEST_F(Hide, CardMarksCountMissingItemsAndNameThemOnlyWhileTheListIsOn) {
  scene().select({box, chair});
  VisibilityController::add_selected(*dlg, h(cam));
  scene().delete_node(box);
  Json data = VisibilityController::decorate(h(cam), Json{{"vis_override", true}, {"_vis_missing", {"old"}}});
  EXPECT_EQ(data["_vis_count"], 2);
  EXPECT_EQ(data["_vis_missing"], Json::array({"Box01"}));
  data = VisibilityController::decorate(h(cam), Json{{"vis_override", false}, {"_vis_missing", {"old"}}});
  EXPECT_EQ(data["_vis_count"], 2);
  EXPECT_FALSE(data.contains("_vis_missing"));
  EXPECT_EQ(VisibilityController::decorate(h(cam2), nullptr), (Json{{"_vis_count", 0}}));
}

}  // namespace
}  // namespace standin_test
