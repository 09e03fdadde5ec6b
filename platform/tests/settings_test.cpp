#include "platform/orx_settings.h"

#include "platform/orx_platform.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

using orx_test::read_all;

// The test environment points XDG_CONFIG_HOME at this process's own sandbox folder before Qt
// opens its first store (Qt fixes the folder then); the stores' files lie under it.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orx::Settings s;
    s.qt().clear();
    s.sync();
  }
  static std::string config_home() {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    return home ? home : "";
  }
  static std::string conf_file() { return config_home() + "/Velmar/Orvex.conf"; }
};

TEST_F(SettingsTest, LenientGettersTable) {
  struct Row {
    std::optional<const char*> text;  // as an INI file gives it back; nullopt: not stored
    long long as_int;
    double as_float;
    std::optional<bool> as_bool;  // nullopt: the caller's fallback
  };
  const long long FI = -1;
  const double FF = -1.5;
  const Row rows[] = {
      {std::nullopt, FI, FF, std::nullopt},
      {"12", 12, 12.0, std::nullopt},
      {" 7 ", 7, 7.0, std::nullopt},
      {"3.9", 3, 3.9, std::nullopt},
      {"-3.9", -3, -3.9, std::nullopt},
      {"1e3", 1000, 1000.0, std::nullopt},
      {"abc", FI, FF, std::nullopt},
      {"12abc", FI, FF, std::nullopt},
      {"", FI, FF, std::nullopt},
      {"nan", FI, FF, std::nullopt},
      {"inf", FI, FF, std::nullopt},
      {"1e300", FI, 1e300, std::nullopt},                // beyond the integer range
      {"99999999999999999999", FI, 1e20, std::nullopt},  // likewise
      {"true", FI, FF, true},
      {" Yes ", FI, FF, true},
      {"ON", FI, FF, true},
      {"off", FI, FF, false},
      {"False", FI, FF, false},
      {"1", 1, 1.0, true},
      {"0", 0, 0.0, false},
  };
  orx::Settings s;
  for (const auto& r : rows) {
    const std::string shown = r.text ? std::string("\"") + *r.text + "\"" : "(missing)";
    SCOPED_TRACE(shown);
    s.remove("Table/value");
    if (r.text) s.qt().setValue("Table/value", QString::fromUtf8(*r.text));
    EXPECT_EQ(s.contains("Table/value"), r.text.has_value());
    EXPECT_EQ(s.get_int("Table/value", FI), r.as_int);
    EXPECT_DOUBLE_EQ(s.get_float("Table/value", FF), r.as_float);
    EXPECT_EQ(s.get_bool("Table/value", true), r.as_bool.value_or(true));
    EXPECT_EQ(s.get_bool("Table/value", false), r.as_bool.value_or(false));
    EXPECT_EQ(s.get_str("Table/value").has_value(), r.text.has_value());
    EXPECT_EQ(s.get_str("Table/value", "fb"), r.text ? std::string(*r.text) : "fb");
  }
}

TEST_F(SettingsTest, JsonValuesReadLeniently) {
  orx::Settings s;
  EXPECT_EQ(s.get_json("Json/missing", orx::Json("fb")), orx::Json("fb"));
  s.set_str("Json/bad", "{not json");
  EXPECT_EQ(s.get_json("Json/bad", orx::Json("fb")), orx::Json("fb"));
  s.set_json("Json/place", orx::Json{{"x", 10}, {"y", -4}, {"max", true}});
  orx::Json back = s.get_json("Json/place");
  ASSERT_TRUE(back.is_object());
  EXPECT_EQ(back.value("x", 0), 10);
  EXPECT_EQ(back.value("y", 0), -4);
  EXPECT_EQ(back.value("max", false), true);
}

TEST_F(SettingsTest, ValuesRoundTripThroughTheFileInTheConfigFolder) {
  {
    orx::Settings s;
    s.set_int("Batch/res_fixed_w", 1920);
    s.set_float("UI/scale", 1.25);
    s.set_bool("Options/hud", false);
    s.set_str("Batch/out_path", "D:/Renders, final/Vi\xe1\xbb\x87t");  // a comma and non-ASCII text
    s.sync();
  }
  const std::string text = read_all(conf_file());  // the store lies under XDG_CONFIG_HOME, as text
  EXPECT_NE(text.find("res_fixed_w=1920"), std::string::npos) << text;
  EXPECT_NE(text.find("hud=false"), std::string::npos) << text;
  orx::Settings again;
  EXPECT_EQ(again.get_int("Batch/res_fixed_w", 0), 1920);
  EXPECT_DOUBLE_EQ(again.get_float("UI/scale", 0), 1.25);
  EXPECT_FALSE(again.get_bool("Options/hud", true));
  EXPECT_EQ(again.get_str("Batch/out_path", ""), "D:/Renders, final/Vi\xe1\xbb\x87t");
  again.remove("Batch/res_fixed_w");
  again.sync();
  EXPECT_EQ(orx::Settings().get_int("Batch/res_fixed_w", 7), 7);
}

TEST_F(SettingsTest, TextWrittenByHandReadsLikeTypedValues) {
  fs::create_directories(fs::path(conf_file()).parent_path());
  orx_test::write_all(conf_file(), "[Batch]\nres_fixed_w=2560\nres_mode=x\n\n[Options]\nhud=TRUE\nauto_sync=0\n\n[UI]\nscale=1.5\n");
  orx::Settings s;
  EXPECT_EQ(s.get_int("Batch/res_fixed_w", 0), 2560);
  EXPECT_EQ(s.get_int("Batch/res_mode", 3), 3);
  EXPECT_TRUE(s.get_bool("Options/hud", false));
  EXPECT_FALSE(s.get_bool("Options/auto_sync", true));
  EXPECT_DOUBLE_EQ(s.get_float("UI/scale", 1.0), 1.5);
  EXPECT_EQ(s.get_str("UI/scale", ""), "1.5");
}

TEST_F(SettingsTest, OrganisationWideValuesAreNotRead) {
  fs::create_directories(config_home());
  orx_test::write_all(config_home() + "/Velmar.conf", "[Options]\nlayer_name=ORG\n");
  orx::Settings s;
  EXPECT_FALSE(s.contains("Options/layer_name"));
  EXPECT_EQ(s.get_str("Options/layer_name", "VLM__CAMERAS"), "VLM__CAMERAS");
  fs::remove(config_home() + "/Velmar.conf");
}

}  // namespace
