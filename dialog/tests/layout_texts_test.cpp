// The short texts of the layout: camera class names, the field of view and the camera's
// meta line (without the host: the focal formula), the footer's output summary line, the
// settings tab clamp and the output folder's states.
#include "dialog/orvex_layout.h"
#include "i18n/orvex_i18n.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using orvex_layout::DialogLayoutMixin;
using orx::Json;

class LayoutTexts : public ::testing::Test {
 protected:
  void SetUp() override { orvex_i18n::set_lang("en"); }
  void TearDown() override { orvex_i18n::set_lang("en"); }
};

TEST_F(LayoutTexts, ClassLabelsAndTheFieldOfView) {
  EXPECT_EQ(DialogLayoutMixin::_class_label("Physical"), "Physical Camera");
  EXPECT_EQ(DialogLayoutMixin::_class_label("VRayPhysicalCamera"), "V-Ray Camera");
  EXPECT_EQ(DialogLayoutMixin::_class_label("CoronaCam"), "Corona Camera");
  EXPECT_EQ(DialogLayoutMixin::_class_label(""), "Camera");
  EXPECT_EQ(DialogLayoutMixin::_class_label("Targetcamera"), "Standard Camera");
  orvex_i18n::set_lang("vi");
  EXPECT_EQ(DialogLayoutMixin::_class_label("Targetcamera"), orvex_i18n::tq("cam_type_standard"));
  EXPECT_EQ(DialogLayoutMixin::_class_label("CoronaCam"), "Corona Camera");  // names stay

  const struct {
    Json focal;
    const char* en;
    const char* vi;
  } cases[] = {
      {35.0, "63.4", "63,4"}, {50, "46.8", "46,8"},  {24.0, "84.1", "84,1"}, {"85", "28.6", "28,6"},
      {0.0, "", ""},          {-5.0, "", ""},        {"abc", "", ""},        {nullptr, "", ""},
      // "nan" and "inf" read as numbers, but neither has a field of view.
      {"nan", "", ""},        {"inf", "", ""},       {"-inf", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DialogLayoutMixin::fov_text(c.focal, "en"), QString::fromUtf8(c.en)) << c.focal.dump();
    EXPECT_EQ(DialogLayoutMixin::fov_text(c.focal, "vi"), QString::fromUtf8(c.vi)) << c.focal.dump();
  }
}

TEST_F(LayoutTexts, OutputSummaryLine) {
  using orvex_host::OutputSettings;
  EXPECT_EQ(DialogLayoutMixin::output_summary_text(OutputSettings{"D:/out", "exr", false, std::nullopt}),
            "Output: D:/out · EXR");
  EXPECT_EQ(DialogLayoutMixin::output_summary_text(OutputSettings{"   ", "png", true, std::nullopt}),
            "Output: no folder chosen · PNG · one folder per camera");
  EXPECT_EQ(DialogLayoutMixin::output_summary_text(OutputSettings{"/r", "", false, std::nullopt}), "Output: /r · ");
}

TEST_F(LayoutTexts, SettingsTabIndexIsClamped) {
  const int pages = 3;
  for (const auto& [index, shown] : {std::pair{-4, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}})
    EXPECT_EQ(DialogLayoutMixin::settings_tab_index(index, pages), shown) << index;
  EXPECT_EQ(DialogLayoutMixin::settings_tab_index(3, 4), 3);
}

TEST_F(LayoutTexts, OutputFolderStates) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.path();
  const QString file = dir + "/taken.txt";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString locked = dir + "/locked";
  ASSERT_TRUE(QDir(dir).mkdir("locked"));
  // Whether a folder can be written is the file system's answer; this test runs as any user,
  // so the locked folder is locked by the answer.
  const auto writable = [&](const QString& path) { return QDir(path) != QDir(locked); };
  const struct {
    QString text;
    const char* key;
    const char* color;
    bool open;
  } cases[] = {
      {"", "output_state_empty", "text_muted", false},
      {"  \t ", "output_state_empty", "text_muted", false},
      {dir, "output_state_valid", "primary_light", true},
      {"  " + dir + "  ", "output_state_valid", "primary_light", true},
      {locked, "output_state_readonly", "error", true},
      {dir + "/new", "output_state_will_create", "warning", false},
      {locked + "/new", "output_state_invalid", "error", false},
      {dir + "/no/such/new", "output_state_invalid", "error", false},
      // A file where the folder should go: it cannot be created there.
      {file, "output_state_invalid", "error", false},
  };
  for (const auto& c : cases) {
    const auto state = DialogLayoutMixin::output_path_state(c.text, writable);
    EXPECT_STREQ(state.key, c.key) << c.text.toStdString();
    EXPECT_STREQ(state.color, c.color) << c.text.toStdString();
    EXPECT_EQ(state.open_enabled, c.open) << c.text.toStdString();
  }
  // The file system's own answer for a real folder and a folder to make.
  EXPECT_STREQ(DialogLayoutMixin::output_path_state(dir).key, "output_state_valid");
  EXPECT_STREQ(DialogLayoutMixin::output_path_state(dir + "/new").key, "output_state_will_create");
  // A relative path is judged from the working folder.
  const QString here = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir));
  EXPECT_STREQ(DialogLayoutMixin::output_path_state("relative_out").key, "output_state_will_create");
  QDir::setCurrent(here);
}

}  // namespace
