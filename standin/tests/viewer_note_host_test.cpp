// Camera notes on the stand-in host: a note typed in the main dialog lives in the camera's
// data record, so it survives a scene save and reopen; a refused store changes nothing.
#include "gui_fixture.h"

#include "dialog/orvex_main.h"
#include "dialog/testsupport/layout_host.h"
#include "platform/orx_settings.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orx_modal.h"
#include "widgets/orvex_widgets.h"

#include <QElapsedTimer>
#include <QLabel>

namespace standin_test {
namespace {

using orvex_main::OrvexDialog;

class NoteHostTest : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    dialog.reset();
    dialog_test::install_test_ai_links();  // the AI modules stand above the dialog's folder
    orx::Settings settings;
    settings.set_bool("Update/auto_check", false);
    settings.sync();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
  }
  void TearDown() override {
    d.reset();
    QApplication::processEvents();
    GuiStandinTest::TearDown();
  }
  void open_dialog() {
    d = std::make_unique<OrvexDialog>();
    ASSERT_TRUE(wait_for([&] { return d->_camera_cards.size() == orvex_core::get_scene_cameras().size(); }, 10000));
  }
  // The dialog's record of the camera named `name`.
  orx::Json record(const std::string& name) {
    for (const orx::Json& c : d->_all_cameras)
      if (c.value("name", std::string()) == name) return c;
    return nullptr;
  }
  std::unique_ptr<OrvexDialog> d;
};

TEST_F(NoteHostTest, ATypedNoteSurvivesASceneSaveAndReopen) {
  open_dialog();
  const orx::Json first = d->_all_cameras.at(0);
  const std::string name = first["name"];
  d->_show_camera_note(first);
  auto* editor = d->opt<orvex_widgets::NoteEdit>("txt_note");
  ASSERT_TRUE(editor);
  editor->setPlainText(QString::fromUtf8("Góc nhìn sảnh\r\nánh chiều  "));
  Q_EMIT editor->editingFinished();
  EXPECT_EQ(record(name)["note"], "Góc nhìn sảnh\nánh chiều");

  const std::string file = path("noted.json");
  scene().save(file);
  d.reset();
  scene().reset();
  scene().open(file);
  open_dialog();
  EXPECT_EQ(record(name)["note"], "Góc nhìn sảnh\nánh chiều");
  d->_show_camera_note(record(name));
  EXPECT_EQ(d->opt<orvex_widgets::NoteEdit>("txt_note")->toPlainText(), QString::fromUtf8("Góc nhìn sảnh\nánh chiều"));
}

TEST_F(NoteHostTest, ARefusedStoreLeavesRecordsCardAndLabelAsTheyWere) {
  open_dialog();
  const orx::Json first = d->_all_cameras.at(0);
  const std::string name = first["name"];
  const orx::Json before = first.value("note", orx::Json(""));
  const auto handle = orvex_host::handle_of(first);
  ASSERT_TRUE(handle);
  d->_show_camera_note(first);
  const QString label = d->opt<QLabel>("lbl_note_line")->text();
  scene().delete_node(scene().node_by_name(name));
  orx_modal::ScopedAnswers answers;  // the warning box closes at once
  EXPECT_FALSE(d->_save_camera_note(*handle, "lost"));
  EXPECT_EQ(record(name).value("note", orx::Json("")), before);
  EXPECT_EQ(d->opt<QLabel>("lbl_note_line")->text(), label);
}

}  // namespace
}  // namespace standin_test
