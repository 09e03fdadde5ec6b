// The preview folder: capture names that never overwrite, and a clean-up that deletes only
// regular files and follows no link.
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace ui = orvex_revirazo_ui;

void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }

// A scratch folder of the test's own (the sandbox's temp folder).
std::string scratch(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("run_files_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

TEST(RunFiles, CaptureNamesNeverOverwrite) {
  const std::string dir = scratch("names");

  EXPECT_EQ(ui::capture_path(dir, "hero34", 1234504217), dir + "/hero34_4217.bmp");
  touch(dir + "/hero34_4217.bmp");
  EXPECT_EQ(ui::capture_path(dir, "hero34", 4217), dir + "/hero34_4217_2.bmp");
  fs::create_symlink("/nonexistent", dir + "/hero34_4217_2.bmp");
  EXPECT_EQ(ui::capture_path(dir, "hero34", 4217), dir + "/hero34_4217_3.bmp") << "a dangling link counts as taken";
  fs::remove_all(dir);
}

TEST(RunFiles, ClearDeletesOnlyRegularFiles) {
  const std::string dir = scratch("clear");
  const std::string outside = scratch("outside");
  touch(dir + "/a.bmp");
  touch(dir + "/b.bmp");
  fs::create_directory(dir + "/sub");
  touch(dir + "/sub/c.bmp");
  touch(outside + "/canary.bmp");
  fs::create_symlink(outside + "/canary.bmp", dir + "/link.bmp");
  fs::create_directory_symlink(outside, dir + "/linked_dir");

  ui::clear_files(dir);
  EXPECT_FALSE(fs::exists(dir + "/a.bmp"));
  EXPECT_FALSE(fs::exists(dir + "/b.bmp"));
  EXPECT_TRUE(fs::exists(dir + "/sub/c.bmp"));
  EXPECT_TRUE(fs::is_symlink(dir + "/link.bmp"));
  EXPECT_TRUE(fs::exists(outside + "/canary.bmp"));

  // A folder given by a link is not entered.
  const std::string via = dir + "/linked_dir";
  ui::clear_files(via);
  EXPECT_TRUE(fs::exists(outside + "/canary.bmp"));
  ui::clear_files("");
  ui::clear_files(dir + "/missing");
  fs::remove_all(dir);
  fs::remove_all(outside);
}

}  // namespace
