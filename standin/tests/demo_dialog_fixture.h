// The camera manager on the shipped demo room: the whole plug-in started as the host's entry
// starts it, no automatic update check, an empty working folder, the demo room open and a host
// main window; the dialog the test opened is destroyed at the end.
#pragma once

#include "gui_fixture.h"

#include "dialog/orvex_host.h"
#include "dialog/orvex_main.h"
#include "platform/orx_settings.h"
#include "plugin/orx_plugin_start.h"
#include "scene/orvex_core_scene.h"

#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

namespace standin_test {

class DemoDialogTest : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    dialog.reset();  // the fixture's small test dialog plays no part here
    // A fresh working folder, as a process of its own would have: no test renders or captures
    // of an earlier test in this process.
    std::error_code gone;
    std::filesystem::remove_all(orvex_host::private_temp_dir(), gone);
    orx::start_plugin();
    orx::Settings settings;
    settings.set_bool("Update/auto_check", false);
    settings.sync();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    main_window = std::make_unique<QWidget>();
    main_window->show();
    scene().host.main_window = static_cast<std::int64_t>(main_window->winId());
  }
  void TearDown() override {
    delete orvex_main::current_dialog();
    QApplication::processEvents();
    main_window.reset();
    GuiStandinTest::TearDown();
  }

  // Shows the dialog on the open scene, in `language` when one is named (the saved setting the
  // dialog opens in), and waits until its list holds every camera.
  orvex_main::OrvexDialog* open_listed(const std::string& language = {}) {
    if (!language.empty()) {
      orx::Settings settings;
      settings.set_str("General/language", language);
      settings.sync();
    }
    orvex_main::OrvexDialog* shown = orvex_main::show_dialog();
    EXPECT_TRUE(shown != nullptr && list_loaded(shown));
    return shown;
  }
  // Whether the dialog's list, loaded to the end, holds a card for each of the scene's cameras
  // within ten seconds.
  static bool list_loaded(orvex_main::OrvexDialog* d) {
    return wait_for(
        [&] { return !d->_camera_list_loading && d->_camera_cards.size() == orvex_core::get_scene_cameras().size(); },
        10000);
  }

  std::unique_ptr<QWidget> main_window;
};

}  // namespace standin_test
