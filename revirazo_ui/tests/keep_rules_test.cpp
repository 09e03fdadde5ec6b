// The keep button's face, the tick-all rule and the render sizes of kept cameras.
#include "core/orx_error.h"
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace ui = orvex_revirazo_ui;

TEST(KeepButton, TextEnabledAndTooltipByCountAndPhase) {
  orvex_i18n::set_lang("en");
  struct Row {
    std::size_t n;
    const char* phase;
    const char* text;
    bool enabled;
    const char* tip;
  };
  const Row rows[] = {{0, "done", "Keep", false, "Tick at least one shot to keep."},
                      {1, "done", "Keep 1 shots", true, ""},
                      {2, "previews", "Keep 2 shots", true, ""},
                      {2, "planning", "Keep 2 shots", false, ""},
                      {3, "error", "Keep 3 shots", false, ""}};
  for (const Row& r : rows) {
    const ui::KeepButton b = ui::keep_button(r.n, r.phase);
    EXPECT_EQ(b.text, QString(r.text)) << r.n << r.phase;
    EXPECT_EQ(b.enabled, r.enabled) << r.n << r.phase;
    EXPECT_EQ(b.tooltip, QString(r.tip)) << r.n << r.phase;
  }
  orvex_i18n::set_lang("vi");
  EXPECT_EQ(ui::keep_button(2, "done").text, QString("Giữ 2 góc"));
  orvex_i18n::set_lang("en");
}

TEST(KeepButton, TickAllTicksUnlessAllAreTicked) {
  EXPECT_TRUE(ui::tick_all_on({"a", "b"}, {}));
  EXPECT_TRUE(ui::tick_all_on({"a", "b"}, {"a"}));
  EXPECT_FALSE(ui::tick_all_on({"a", "b"}, {"a", "b"}));
  EXPECT_FALSE(ui::tick_all_on({}, {})) << "nothing eligible changes nothing";
}

TEST(KeepSizes, SetupSizeWithItsDefaults) {
  const orx::Json prefs[] = {orx::Json::object(),
                             {{"width", 1920}, {"height", 1080}},
                             {{"width", 1080}, {"height", 1920}},
                             {{"width", 0}, {"height", 0}},
                             {{"width", ""}, {"height", nullptr}},
                             {{"width", "2400"}, {"height", 800}},
                             {{"width", 1000.7}, {"height", "x"}},
                             {{"width", -3000}, {"height", 500}},
                             nullptr};
  const std::pair<int, int> want[] = {{1920, 1080}, {1920, 1080}, {1080, 1920}, {1920, 1080}, {1920, 1080},
                                      {2400, 800},  {1000, 1080}, {1920, 500},  {1920, 1080}};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(ui::setup_size(prefs[i]), want[i]) << prefs[i].dump();
}

TEST(KeepSizes, ResolutionByAspect) {
  struct Row {
    int side;
    double aspect;
    int w, h;
  };
  const Row rows[] = {{1920, 16.0 / 9.0, 1920, 1080}, {1920, 1.5, 1920, 1280}, {1920, 1.0, 1920, 1920},
                      {1920, 0.8, 1536, 1920},        {1920, 0.75, 1440, 1920}, {1000, 1.6, 1000, 625},
                      {1001, 2.0, 1001, 500},  // 500.5: halves to even
                      {1003, 2.0, 1003, 502}};  // 501.5
  for (const Row& r : rows)
    EXPECT_EQ(ui::resolution_for(r.side, r.aspect), std::make_pair(r.w, r.h)) << r.side << " " << r.aspect;
  for (const double bad : {0.0, -1.5, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_THROW(ui::resolution_for(1920, bad), orx::ValueError) << bad;
}

}  // namespace
