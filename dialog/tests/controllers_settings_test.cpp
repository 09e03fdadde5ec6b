// The controller module's class shapes and constants, and the settings controller over a
// sandboxed INI store written by hand: window size per profile with the older keys carried
// over, window place, column widths, and the dialog preferences saved and loaded.
#include "dialog/orvex_controllers.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <type_traits>

namespace {

using namespace orvex_controllers;
using dialog_test::TestViewDialog;
using orx::Json;

// ---- module assembly ----------------------------------------------------------------------

template <class T>
constexpr bool controller_shape = std::is_base_of_v<QObject, T> && std::is_constructible_v<T, QObject*>;

static_assert(std::is_same_v<decltype(BatchController::STOP_GUARD_S), const double>);
static_assert(BatchController::STOP_GUARD_S == 1.5);
static_assert(BatchController::TEST_STOP_HINT_MS == 5000);
static_assert(controller_shape<BatchController> && controller_shape<UpdateController> &&
              controller_shape<SettingsController>);
static_assert(!std::is_base_of_v<BatchController, UpdateController> &&
              !std::is_base_of_v<SettingsController, UpdateController> &&
              !std::is_base_of_v<BatchController, SettingsController>);

TEST(ControllerModule, ConstantTablesKeepTheirOrder) {
  EXPECT_STREQ(SettingsController::SETTINGS_KEY[0], "Velmar");
  EXPECT_STREQ(SettingsController::SETTINGS_KEY[1], "Orvex");
  const std::vector<std::pair<std::string, std::string>> want{
      {"auto_sync", "Options/auto_sync"},     {"auto_layer", "Options/auto_layer"},
      {"layer_name", "Options/layer_name"},   {"hud", "Options/hud"},
      {"out_path", "Batch/out_path"},         {"out_format", "Batch/out_format"},
      {"subfolder", "Batch/subfolder"},       {"res_fixed_w", "Batch/res_fixed_w"},
      {"res_fixed_h", "Batch/res_fixed_h"},   {"res_mode", "Batch/res_mode"},
      {"settings_tab", "General/settings_tab"}, {"update_auto", "Update/auto_check"},
      {"viewport_vis", "Options/viewport_vis"}, {"live_view", "Options/live_view"}};
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& [name, key] : SettingsController::PREFERENCE_KEYS) got.emplace_back(name, key);
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::vector<std::string>(SettingsController::INT_PREFERENCES.begin(),
                                     SettingsController::INT_PREFERENCES.end()),
            (std::vector<std::string>{"res_fixed_w", "res_fixed_h", "res_mode", "settings_tab"}));
  EXPECT_EQ(std::vector<std::string>(SettingsController::PLACE_KEYS.begin(), SettingsController::PLACE_KEYS.end()),
            (std::vector<std::string>{"Window/place_screen", "Window/place_x", "Window/place_y", "Window/place_max"}));
  EXPECT_STREQ(CameraListController::SORT_MODES[0], "scene");
  EXPECT_STREQ(CameraListController::SORT_MODES[2], "za");
}

// ---- the store ------------------------------------------------------------------------------

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    path = QSettings("Velmar", "Orvex").fileName().toStdString();
    std::filesystem::remove(path);
  }
  void TearDown() override { orvex_i18n::set_lang("en"); }

  // Writes the INI file by hand, as a user or an older version left it.
  void write(const std::string& body) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << body;
  }
  // The stored text of a key, or "<none>".
  std::string stored(const char* key) {
    QSettings s("Velmar", "Orvex");
    return s.contains(key) ? s.value(key).toString().toStdString() : "<none>";
  }

  std::string path;
  SettingsController ctl;
};

TEST_F(SettingsStore, UsingTheModuleWritesNoSettings) {
  UpdateController update;
  BatchController batch;
  EXPECT_EQ(update._job, nullptr);
  EXPECT_EQ(update._info, Json::object());
  EXPECT_FALSE(update._deferred_error);
  EXPECT_FALSE(update._manual);
  EXPECT_EQ(BatchController::_terminal_state(Json::object()), "success");
  EXPECT_EQ(SettingsController::_normalize_profile("Compact"), "compact");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SettingsStore, ProfilesPickTheirKeys) {
  for (const auto& [in, out] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {"Compact", "compact"}, {"COMPACT", "compact"}, {std::nullopt, "comfortable"}, {"", "comfortable"},
           {"dense", "comfortable"}, {"Comfortable", "comfortable"}}) {
    EXPECT_EQ(SettingsController::_window_keys(in).first, "Window/" + out + "/width");
    EXPECT_EQ(SettingsController::_column_keys(in).second, "Window/" + out + "/settings_w");
  }
}

TEST_F(SettingsStore, WindowSizeReadsOnlyPositiveWholeNumbers) {
  TestViewDialog host;
  EXPECT_EQ(ctl.load_window_size(host, "comfortable", 660, 620), std::pair(660, 620));
  EXPECT_EQ(stored("Window/comfortable/width"), "660");
  EXPECT_EQ(stored("Window/comfortable/height"), "620");
  for (const char* bad : {"abc", "12.5", "0", "-3", "99999999999", "nan"}) {
    write(std::string("[Window]\ncompact\\width=") + bad + "\ncompact\\height=700\n");
    EXPECT_EQ(ctl.load_window_size(host, "Compact", 460, 680), std::pair(460, 700)) << bad;
  }
}

TEST_F(SettingsStore, OlderSizeKeysAreCarriedOverOnce) {
  TestViewDialog host;
  write("[Window]\nwidth=900\nheight=640\ncompact\\width=500\n[%General]\nwindow_width=1000\nwindow_height=800\n");
  EXPECT_EQ(ctl.load_window_size(host, "compact", 460, 680), std::pair(500, 640));
  EXPECT_EQ(stored("Window/compact/height"), "640");
  for (const char* key : {"Window/width", "Window/height", "General/window_width", "General/window_height"})
    EXPECT_EQ(stored(key), "<none>") << key;
  // The second profile starts from its defaults.
  EXPECT_EQ(ctl.load_window_size(host, "comfortable", 660, 620), std::pair(660, 620));

  write("[%General]\nwindow_width=1000\nwindow_height=800\n[Window]\ncomfortable\\width=900\ncomfortable\\height=700\n");
  EXPECT_EQ(ctl.load_window_size(host, "comfortable", 660, 620), std::pair(900, 700));
  EXPECT_EQ(stored("General/window_width"), "1000");  // nothing carried, nothing removed
}

TEST_F(SettingsStore, ClearForgetsOneProfileAndTheOlderKeys) {
  write("[Window]\nwidth=1\ncompact\\width=5\ncompact\\height=6\ncompact\\list_w=7\ncompact\\settings_w=8\n"
        "comfortable\\width=9\nplace_screen=A\n");
  ctl.clear_window_size("compact");
  for (const char* key : {"Window/compact/width", "Window/compact/list_w", "Window/compact/settings_w", "Window/width"})
    EXPECT_EQ(stored(key), "<none>") << key;
  EXPECT_EQ(stored("Window/comfortable/width"), "9");
  EXPECT_EQ(stored("Window/place_screen"), "A");
}

TEST_F(SettingsStore, PlaceReadsOnlyACompletePlace) {
  struct Case {
    const char* ini;
    std::optional<StoredPlace> want;
  } cases[] = {
      {"", std::nullopt},
      {"[Window]\nplace_screen=\nplace_x=1\nplace_y=2\n", std::nullopt},
      {"[Window]\nplace_screen=S\nplace_x=12.5\nplace_y=2\n", std::nullopt},
      {"[Window]\nplace_screen=S\nplace_y=2\n", std::nullopt},
      {"[Window]\nplace_screen=S\nplace_x=-40\nplace_y=2\n", StoredPlace{"S", -40, 2, false}},
      {"[Window]\nplace_screen=S\nplace_x=1\nplace_y=2\nplace_max=TRUE\n", StoredPlace{"S", 1, 2, true}},
      {"[Window]\nplace_screen=S\nplace_x=1\nplace_y=2\nplace_max=1\n", StoredPlace{"S", 1, 2, true}},
      {"[Window]\nplace_screen=S\nplace_x=1\nplace_y=2\nplace_max=yes\n", StoredPlace{"S", 1, 2, false}},
      {"[Window]\nplace_screen=S\nplace_x=1\nplace_y=2\nplace_max=false\n", StoredPlace{"S", 1, 2, false}},
  };
  for (const auto& c : cases) {
    write(c.ini);
    EXPECT_EQ(ctl.load_window_place(), c.want) << c.ini;
  }
}

TEST_F(SettingsStore, ColumnWidthsKeepPositiveWholeNumbers) {
  EXPECT_EQ(ctl.load_column_widths("compact"), std::pair(std::optional<int>(), std::optional<int>()));
  for (const char* bad : {"0", "-5", "wide", "12.5", "99999999999"}) {
    write(std::string("[Window]\ncompact\\list_w=") + bad + "\ncompact\\settings_w=300\n");
    EXPECT_EQ(ctl.load_column_widths("compact"), std::pair(std::optional<int>(), std::optional<int>(300))) << bad;
  }
  ctl.save_column_widths("compact", 0.0, 250.7);
  EXPECT_EQ(stored("Window/compact/list_w"), "<none>");
  EXPECT_EQ(stored("Window/compact/settings_w"), "250");
}

TEST_F(SettingsStore, SizeAndPlaceAreStoredInDesignPixels) {
  TestViewDialog host;
  orvex_data::set_ui_scale_for_tests(1.5);
  host.resize(990, 930);
  ctl.save_window_size(host, "compact");
  EXPECT_EQ(stored("Window/compact/width"), "660");
  EXPECT_EQ(stored("Window/compact/height"), "620");
  // Never shown: no place to capture, and an earlier place stays.
  write("[Window]\nplace_screen=A\nplace_x=1\nplace_y=2\n");
  EXPECT_FALSE(ctl.save_window_place(host));
  EXPECT_EQ(stored("Window/place_screen"), "A");
  orvex_data::set_ui_scale_for_tests(1.0);
}

// ---- dialog preferences -----------------------------------------------------------------------

class PrefsDialog : public TestViewDialog {
 public:
  using TestViewDialog::TestViewDialog;
  std::optional<std::string> _current_density_profile() const override { return profile; }
  std::optional<std::pair<int, int>> _density_preferred_size() override { return preferred; }
  void show_live_notice() override { ++live_notices; }
  std::optional<std::string> profile;
  std::optional<std::pair<int, int>> preferred;
  int live_notices = 0;
};

TEST_F(SettingsStore, LoadOnAnEmptyStoreGivesTheDefaults) {
  PrefsDialog host;
  orvex_i18n::set_lang("en");
  host._view_mode = "grid";
  ctl.load(host);
  EXPECT_EQ(orvex_i18n::current_lang(), "vi");
  EXPECT_EQ(host._view_mode, "list");
  EXPECT_EQ(host._list_sort, "scene");
  EXPECT_EQ(*host._cam_setup_prefs,
            (Json{{"prefix", "Orvex_"}, {"width", 1920}, {"height", 1080}, {"lock_aspect", true}}));
  EXPECT_EQ(host.live_notices, 1);
  EXPECT_EQ(host._saved_width, 660);
  EXPECT_EQ(stored("Window/comfortable/height"), "620");
  EXPECT_TRUE(host.opt<QAbstractButton>("guide_toggle")->isChecked());
}

TEST_F(SettingsStore, LoadReadsRawValuesByItsOwnRules) {
  PrefsDialog host;
  host.profile = "Compact";
  host.preferred = std::pair(460, 680);
  auto* hud = host.opt<QAbstractButton>("hud_toggle");
  auto* fixed_w = host.opt<QSpinBox>("spin_res_fixed_w");
  auto* auto_sync = host.opt<QAbstractButton>("chk_auto_sync");
  auto* subfolder = host.opt<QAbstractButton>("chk_subfolder");
  fixed_w->setValue(800);
  write("[%General]\nlanguage=fr\nview_mode=cards\nlist_sort=AZ\n"
        "[Options]\nhud=TRUE\nauto_sync=1\nlive_view=false\nlayer_name=L1\n"
        "[Batch]\nres_fixed_w=12.5\nsubfolder=yes\nout_path=/tmp/o\n"
        "[CameraSetup]\nwidth=abc\nheight=-5\nlock_aspect=1\nprefix=Cam_\n"
        "[Window]\ncompact\\width=500\ncompact\\height=640\n[Onboarding]\nseen_v2=True\n");
  hud->setChecked(false);
  auto_sync->setChecked(true);
  subfolder->setChecked(true);
  ctl.load(host);
  EXPECT_EQ(orvex_i18n::current_lang(), "vi");
  EXPECT_EQ(host._view_mode, "list");
  EXPECT_EQ(host._list_sort, "scene");
  EXPECT_TRUE(hud->isChecked());
  EXPECT_FALSE(auto_sync->isChecked());
  EXPECT_FALSE(subfolder->isChecked());
  EXPECT_EQ(fixed_w->value(), 800);  // not a whole number: the widget keeps its value
  EXPECT_EQ(host.live_notices, 0);   // a stored false still counts as stored
  EXPECT_EQ(*host._cam_setup_prefs,
            (Json{{"prefix", "Cam_"}, {"width", 1920}, {"height", -5}, {"lock_aspect", false}}));
  EXPECT_EQ(host._saved_width, 500);
  EXPECT_EQ(host._saved_height, 640);
  EXPECT_FALSE(host.opt<QAbstractButton>("guide_toggle")->isChecked());  // seen, in any letter case

  write("[%General]\nlanguage=en\nview_mode=grid\nlist_sort=za\n");
  ctl.load(host);
  EXPECT_EQ(orvex_i18n::current_lang(), "en");
  EXPECT_EQ(host._view_mode, "grid");
  EXPECT_EQ(host._list_sort, "za");
}

TEST_F(SettingsStore, SaveWritesTrimmedPreferencesAndKeepsWhatItLacks) {
  PrefsDialog host;
  host.resize(700, 650);
  host.opt<QLineEdit>("txt_layer_name")->setText("  Layer A  ");
  host.opt<QLineEdit>("txt_out_path")->setText(" /tmp/out ");
  write("[CameraSetup]\nprefix=Keep_\n");
  host._list_sort = "za";
  ctl.save(host);
  EXPECT_EQ(stored("Options/layer_name"), "Layer A");
  EXPECT_EQ(stored("Batch/out_path"), "/tmp/out");
  EXPECT_EQ(stored("General/list_sort"), "za");
  EXPECT_EQ(stored("General/language"), "en");
  EXPECT_EQ(stored("CameraSetup/prefix"), "Keep_");  // no camera setup record on the dialog
  EXPECT_EQ(stored("Window/comfortable/width"), "700");
  EXPECT_EQ(stored("Window/place_screen"), "<none>");  // never shown: no place

  host._cam_setup_prefs = Json{{"width", 800}};
  ctl.save(host);
  EXPECT_EQ(stored("CameraSetup/prefix"), "Orvex_");
  EXPECT_EQ(stored("CameraSetup/width"), "800");
  EXPECT_EQ(stored("CameraSetup/lock_aspect"), "true");

  // Saved and loaded again, the preferences come back as they were.
  host.opt<QSpinBox>("spin_res_fixed_w")->setValue(2048);
  ctl.save(host);
  host.opt<QSpinBox>("spin_res_fixed_w")->setValue(100);
  host.opt<QLineEdit>("txt_layer_name")->setText("x");
  ctl.load(host);
  EXPECT_EQ(host.opt<QSpinBox>("spin_res_fixed_w")->value(), 2048);
  EXPECT_EQ(host.opt<QLineEdit>("txt_layer_name")->text(), "Layer A");
}

}  // namespace
