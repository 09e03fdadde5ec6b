// The post preset panel over the stand-in: preset files loaded into a camera's record, another
// renderer's file, clearing, the switch, refused files, the renderer notes, and the selection
// moving while the file dialog is open.
#include "dialog/orvex_post_ui.h"
#include "foundation/orvex_appdata.h"
#include "gui_fixture.h"
#include "platform/orx_platform.h"
#include "scene/orvex_postfx.h"
#include "scene/orvex_recipe.h"
#include "ui_base/orx_modal.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <fstream>

namespace standin_test {
namespace {

using orvex_post_ui::PostPresetPanel;
using orx::Json;

class PostPanelHost : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    scene().set_renderer("CoronaRenderer");
    cam_node = scene().create_node("Physical", "Cam");
    cam = cam_node->handle;
    cam2 = scene().create_node("Physical", "Cam2")->handle;
    panel = std::make_unique<PostPresetPanel>(*dialog);
    dialog->detail_layout->addWidget(panel->build_section());
    select(cam);
    previous_sink = orx::platform::set_console_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    orx::platform::set_console_sink(previous_sink);
    panel.reset();
    GuiStandinTest::TearDown();
  }
  // What the dialog does when the user picks a camera.
  void select(orvex_host::Handle h) {
    dialog->_selected_cam_handle = h;
    panel->show_camera(h, orvex_recipe::get_camera_appdata(h));
  }
  static QString fixture(const char* name) {
    return QString::fromStdString(orx_test::source_path(std::string("scene/tests/data/postfx/") + name));
  }
  // Loads `file` through the answered file dialog (and closes any warning that follows).
  bool load(const QString& file) {
    orx_modal::ScopedAnswers answers({[&](QWidget& m) { orx_modal::answer_file(m, file); },
                                      [&](QWidget& m) {
                                        warnings << qobject_cast<QMessageBox*>(&m)->text();
                                        m.close();
                                      }});
    return panel->_on_load_clicked();
  }
  Json stored(orvex_host::Handle h = 0) { return orvex_recipe::get_camera_appdata(h ? h : cam); }
  std::string str(const Json& data, const char* key) { return data.value(key, Json("")).get<std::string>(); }

  std::shared_ptr<standin::Node> cam_node;
  orvex_host::Handle cam = 0, cam2 = 0;
  std::unique_ptr<PostPresetPanel> panel;
  QStringList warnings;
  std::vector<std::string> lines;
  orx::platform::ConsoleSink previous_sink;
};

TEST_F(PostPanelHost, EachPresetFileLoadsIntoItsSlot) {
  struct Case {
    const char* file;
    const char* renderer;
    const char* name_key;
    const char* data_key;
  };
  const Case cases[] = {{"corona_post.conf", "corona", "post_name", "post_data"},
                        {"corona_lightmix.conf", "corona", "post_lm_name", "post_lm_data"},
                        {"tree.vfbl", "vray", "post_name", "post_data"},
                        {"evening.lightmix", "vray", "post_lm_name", "post_lm_data"}};
  for (const auto& c : cases) {
    const auto h = scene().create_node("Physical", c.file)->handle;
    select(h);
    ASSERT_TRUE(load(fixture(c.file))) << c.file;
    const Json data = stored(h);
    EXPECT_EQ(data.value("post_override", false), true) << c.file;
    EXPECT_EQ(str(data, "post_renderer"), c.renderer);
    EXPECT_EQ(str(data, c.name_key), c.file);
    EXPECT_NE(str(data, c.data_key).find(c.renderer == std::string("corona") ? "colorMap" : "{\""), std::string::npos);
    EXPECT_EQ(dialog->opt<QLabel>("status_lbl")->text(), QString("Loaded ") + c.file);
    EXPECT_EQ(panel->_data, data);  // the panel shows the record as stored
  }
  EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(PostPanelHost, AnotherRenderersFileEmptiesBothSlots) {
  ASSERT_TRUE(load(fixture("corona_post.conf")));
  ASSERT_TRUE(load(fixture("corona_lightmix.conf")));
  EXPECT_FALSE(panel->btn_vfb_clear->isHidden());
  EXPECT_FALSE(panel->btn_lm_clear->isHidden());
  ASSERT_TRUE(load(fixture("tree.vfbl")));
  const Json data = stored();
  EXPECT_EQ(str(data, "post_renderer"), "vray");
  EXPECT_EQ(str(data, "post_name"), "tree.vfbl");
  EXPECT_EQ(str(data, "post_lm_name"), "");
  EXPECT_EQ(str(data, "post_lm_data"), "");
  EXPECT_EQ(panel->lbl_lm_name->text(), "none");
  EXPECT_TRUE(panel->btn_lm_clear->isHidden());
}

TEST_F(PostPanelHost, ClearingAndTheSwitch) {
  ASSERT_TRUE(load(fixture("corona_post.conf")));
  ASSERT_TRUE(load(fixture("corona_lightmix.conf")));
  EXPECT_TRUE(panel->_on_clear("lightmix"));
  EXPECT_EQ(stored().value("post_override", false), true);  // one of two cleared: still on
  EXPECT_EQ(str(stored(), "post_name"), "corona_post.conf");

  // Off keeps the file; on again saves without asking, since a file is stored.
  orx_modal::ScopedAnswers none;
  panel->sw->click();
  EXPECT_EQ(stored().value("post_override", true), false);
  EXPECT_EQ(str(stored(), "post_data").empty(), false);
  EXPECT_EQ(panel->lbl_state->text(), "Uses the shared settings");
  panel->sw->click();
  EXPECT_EQ(stored().value("post_override", false), true);
  EXPECT_EQ(none.taken() + none.unanswered(), 0);

  EXPECT_TRUE(panel->_on_clear("post"));  // the only file: the override goes off
  const Json data = stored();
  EXPECT_EQ(data.value("post_override", true), false);
  EXPECT_EQ(str(data, "post_renderer"), "");
  EXPECT_FALSE(panel->sw->isChecked());
  EXPECT_EQ(dialog->recipe.edits.size(), 6u);  // two loads, two clears, two switch saves
}

TEST_F(PostPanelHost, SwitchingOnWithoutFilesOpensTheFileDialog) {
  const QString file = fixture("evening.lightmix");
  orx_modal::ScopedAnswers answers({[&](QWidget& m) {
    EXPECT_EQ(m.windowTitle(), "Load file…");
    orx_modal::answer_file(m, file);
  }});
  panel->sw->click();
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(stored().value("post_override", false), true);
  EXPECT_EQ(str(stored(), "post_lm_name"), "evening.lightmix");
  EXPECT_TRUE(panel->sw->isChecked());
}

TEST_F(PostPanelHost, RefusedFileIsLoggedAndWritesNothing) {
  ASSERT_TRUE(load(fixture("corona_post.conf")));
  const Json before = stored();
  const auto edits = dialog->recipe.edits.size();
  const std::string bad = path("bad.conf");
  std::ofstream(bad) << "no settings in here\n";
  EXPECT_FALSE(load(QString::fromStdString(bad)));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(dialog->recipe.edits.size(), edits);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith("This file could not be loaded."));
  const auto logged = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("ERROR: ORX-ENV-003 post preset file refused: not a Corona settings file") != std::string::npos;
  });
  EXPECT_EQ(logged, 1);
}

TEST_F(PostPanelHost, RendererNotes) {
  const Json vray_lm = {{"post_override", true}, {"post_renderer", "vray"}, {"post_lm_name", "e.lightmix"},
                        {"post_lm_data", "{\"lmElem_A\": 1}"}};
  const Json corona_lm = {{"post_override", true}, {"post_renderer", "corona"}, {"post_lm_name", "m.conf"},
                          {"post_lm_data", "float colorMap.lightmix.a = 1\n"}};
  const QString other_vray =
      "These files are for V-Ray; the scene renders with Corona, so they are not used.";
  const QString vray_note = "V-Ray: LightMix only works with Render Elements on and a VRayLightMix element.";
  const auto note = [&](const Json& data) { return PostPresetPanel::_note(orvex_postfx::camera_preset(data)); };

  EXPECT_EQ(note(vray_lm), other_vray);  // the mismatch wins over the LightMix notes
  EXPECT_TRUE(note(corona_lm).startsWith("Corona: LightMix shows in the VFB"));
  scene().set_renderer("V_Ray_6");
  EXPECT_EQ(note(vray_lm), vray_note);
  scene().content().elements.list.push_back({scene().make_bag("VRayLightMix"), ""});
  EXPECT_EQ(note(vray_lm), "");
  scene().set_renderer("Default_Scanline_Renderer");
  EXPECT_EQ(note(corona_lm), "These files are for Corona; the scene renders with Default, so they are not used.");
  EXPECT_EQ(orvex_post_ui::_renderer_label(), "Default");
  Json off = corona_lm;
  off["post_override"] = false;
  EXPECT_EQ(note(off), "");

  // The panel shows the note only while it has one.
  select(cam);
  EXPECT_TRUE(panel->lbl_note->isHidden());
  ASSERT_TRUE(orvex_appdata::_set_app_data(node_value(cam_node), corona_lm));
  select(cam);
  EXPECT_FALSE(panel->lbl_note->isHidden());
  EXPECT_TRUE(panel->lbl_note->text().startsWith("These files are for Corona"));
}

// The update is computed from the camera the panel shows and written to the selected one: when
// the selection moves while the file dialog is open, or the two differ, nothing is written.
TEST_F(PostPanelHost, SelectionMovingDuringTheFileDialogWritesNothing) {
  const QString file = fixture("corona_post.conf");
  {
    orx_modal::ScopedAnswers answers({[&](QWidget& m) {
      select(cam2);
      orx_modal::answer_file(m, file);
    }});
    EXPECT_FALSE(panel->_on_load_clicked());
  }
  EXPECT_EQ(stored(cam).value("post_override", false), false);
  EXPECT_EQ(stored(cam2).value("post_override", false), false);
  EXPECT_TRUE(dialog->recipe.edits.empty());

  // Shown camera and selected camera differ: no write.
  dialog->_selected_cam_handle = cam;
  EXPECT_FALSE(panel->_save({{"post_override", true}}));
  EXPECT_EQ(stored(cam).value("post_override", false), false);

  // In step again: the write lands and the record is read back from the scene.
  select(cam);
  EXPECT_TRUE(load(file));
  EXPECT_EQ(str(stored(cam), "post_name"), "corona_post.conf");
  EXPECT_EQ(stored(cam2).value("post_override", false), false);
}

}  // namespace
}  // namespace standin_test
