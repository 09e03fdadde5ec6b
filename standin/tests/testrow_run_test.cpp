// The test-render row over the stand-in: the main dialog test-renders cameras of the demo room
// one after another (renders deliver the dialog's events, except under V-Ray), with stops by
// the button and by Esc, the sky offer, a close asked meanwhile and the dialog destroyed
// during a render; the renderer check and the checks that need the host.
#include "gui_fixture.h"
#include "testrow_fixture.h"

#include "dialog/orvex_main.h"
#include "dialog/orvex_sky.h"
#include "dialog/orvex_testrow.h"
#include "dialog/testsupport/layout_host.h"
#include "platform/orx_settings.h"
#include "scene/orvex_core_scene.h"
#include "standin/render_pace.h"
#include "ui_base/orx_modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace standin_test {
namespace {

using testrow_test::click;
using testrow_test::wait_for;

namespace tr = orvex_testrow;
using orvex_main::OrvexDialog;
using orx::Json;
using orx_modal::ScopedAnswers;


class TestRowRun : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    dialog.reset();
    dialog_test::install_test_ai_links();
    orx::Settings settings;
    settings.set_bool("Update/auto_check", false);
    settings.set_str("General/language", "en");
    settings.sync();
    orvex_sky::_reset_state();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    scene().set_render_size(320, 180);
    pace = standin::attach_render_pace(scene());
    // Renders counted by camera; a camera in `flat` renders one grey colour.
    base_image = scene().render_image;
    scene().render_image = [this](const Scene& s, const standin::RenderRequest& r) {
      // The camera rendered, or the one the active view shows.
      std::int64_t cam = r.camera;
      if (!cam)
        if (auto shown = s.viewport_camera(s.content().views.active)) cam = shown->handle;
      ++renders[cam];
      if (flat.count(cam)) {
        QImage img(static_cast<int>(r.width), static_cast<int>(r.height), QImage::Format_RGB32);
        img.fill(QColor(128, 128, 128));
        return img;
      }
      return base_image(s, r);
    };
    d = new OrvexDialog;
    d->_thumbnail_cache_root = path("cache");
    ASSERT_TRUE(wait_for([&] { return d->_camera_cards.size() == orvex_core::get_scene_cameras().size(); }, 10000));
    d->show();
    for (const char* name : {"CAM_Living_Wide", "CAM_Dining", "CAM_Living_Sofa"}) cams.push_back(record(name));
  }
  void TearDown() override {
    delete d.data();
    QApplication::processEvents();
    tr::testing::set_unusable({});
    orvex_sky::_reset_state();
    GuiStandinTest::TearDown();
  }
  Json record(const std::string& name) {
    auto node = scene().node_by_name(name);
    EXPECT_TRUE(node) << name;
    return {{"handle", node ? node->handle : 0}, {"name", name}, {"checked", true}};
  }
  std::int64_t handle(std::size_t i) { return cams[i]["handle"].get<std::int64_t>(); }
  QString status() { return d->opt<QLabel>("status_lbl")->text(); }
  QPushButton* test_all() { return d->opt<QPushButton>("btn_test_all"); }
  // Every light off and no environment: renders come out nearly black.
  void lights_off() {
    for (const auto& node : scene().nodes())
      if (node->is(standin::SUPER_LIGHT)) node->props.set("on", false);
    scene().content().env.map = HostValue();
  }
  // Runs `action` during the n-th render from now (1: the next one).
  void during_render(int n, std::function<void()> action) {
    if (n <= 1) {
      scene().queue_during_next_render(std::move(action));
      return;
    }
    scene().queue_during_next_render([this, n, action = std::move(action)]() mutable { during_render(n - 1, action); });
  }
  // A follow-up that counts its calls and keeps the record it got.
  std::function<void(const Json&)> follow() {
    return [this](const Json& row) {
      ++thens;
      last_row = row;
    };
  }

  QPointer<OrvexDialog> d;
  std::vector<Json> cams;
  std::shared_ptr<standin::RenderPace> pace;
  std::function<QImage(const Scene&, const standin::RenderRequest&)> base_image;
  std::map<std::int64_t, int> renders;
  std::set<std::int64_t> flat;
  int thens = 0;
  Json last_row;
};

TEST_F(TestRowRun, ThreeCamerasGoodBlankAndBlack) {
  flat.insert(handle(1));
  const std::string black = "CAM_Living_Sofa";
  tr::testing::set_unusable([&](const std::string& path) {
    return path.find(black) != std::string::npos ? "black" : "";
  });
  EXPECT_EQ(tr::run(*d, cams, follow()), 1);
  EXPECT_EQ(thens, 1);
  EXPECT_EQ(last_row["good"], 1);
  EXPECT_EQ(last_row["total"], 3);
  EXPECT_EQ(last_row["bad"], Json::array({Json::array({"CAM_Dining", "blank"}), Json::array({black, "black"})}));
  EXPECT_FALSE(last_row["on"].get<bool>());
  EXPECT_EQ(status().toStdString(), "Test renders done: 1 of 3 cameras · 2 cameras gave no usable image: CAM_Dining, " + black);
  EXPECT_FALSE(d->_test_render_quiet.value_or(false));
  EXPECT_EQ(renders[handle(0)] + renders[handle(1)] + renders[handle(2)], 3);
  // The good and the black camera have a fresh render now (the blank one kept none): with only
  // those two ticked the button has nothing left to do.
  d->_all_cameras = {cams[0], cams[2]};
  tr::sync(*d);
  EXPECT_EQ(test_all()->text(), "Test render");
  EXPECT_EQ(test_all()->toolTip(), orvex_i18n::tq("tt_test_all_fresh"));
  EXPECT_EQ(tr::run(*d), 0);
  EXPECT_EQ(status(), orvex_i18n::tq("status_test_all_none"));
}

TEST_F(TestRowRun, AClickDuringTheSecondRenderStopsTheRun) {
  QString shown;
  during_render(2, [&] {
    shown = test_all()->text();
    click(test_all());
  });
  EXPECT_EQ(tr::run(*d, cams, follow()), 1);
  EXPECT_EQ(shown, "Stop · 2/3");
  EXPECT_EQ(thens, 0);
  EXPECT_EQ(renders[handle(2)], 0);
  EXPECT_EQ(status().toStdString(), "Test renders stopped: 1 of 3 cameras done, they keep their images");
  EXPECT_FALSE(tr::running(*d));
  // A second press starts nothing while a run is on: `run` inside a run only stops it.
  during_render(1, [&] { EXPECT_EQ(tr::run(*d, cams), 0); });
  EXPECT_EQ(tr::run(*d, std::vector<Json>{cams[2]}, follow()), 0);
  EXPECT_EQ(thens, 0);
}

TEST_F(TestRowRun, UnderVRayOnlyEscStopsAndTheButtonSaysSo) {
  scene().set_renderer("V_Ray_6");
  QString first, second;
  bool hint = false, enabled = true;
  during_render(1, [&] {
    first = test_all()->text();
    scene().set_renderer("CoronaRenderer");  // a change during the run keeps the Esc form
  });
  during_render(2, [&] {
    second = test_all()->text();
    hint = test_all()->property("orxEscHint").toBool();
    enabled = test_all()->isEnabled();
    scene().press_esc(true);
    scene().press_esc(false);
  });
  EXPECT_EQ(tr::run(*d, cams, follow()), 1);
  EXPECT_EQ(first, "Esc to stop · 1/3");
  EXPECT_EQ(second, "Esc to stop · 2/3");
  EXPECT_TRUE(hint);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(last_row.is_null());
  EXPECT_TRUE(d->_test_row && (*d->_test_row)["esc"].get<bool>());
  EXPECT_FALSE(test_all()->property("orxEscHint").toBool());
  EXPECT_EQ(renders[handle(2)], 0);
}

TEST_F(TestRowRun, VRayHoldsClicksUntilTheRenderEnds) {
  scene().set_renderer("V_Ray_6");
  bool running_after_click = false;
  during_render(1, [&] {
    click(test_all());  // held by the host
    running_after_click = tr::running(*d) && !(*d->_test_row)["stop"].get<bool>();
  });
  EXPECT_EQ(tr::run(*d, std::vector<Json>{cams[0]}, follow()), 1);
  EXPECT_TRUE(running_after_click);
  EXPECT_EQ(thens, 1);
}

TEST_F(TestRowRun, SkyOfferedOnceARunAndAnAddedSkyRendersTheCameraAgain) {
  lights_off();
  ScopedAnswers answers({[](QWidget& m) { orx_modal::click_button(m, "Add and render again"); }});
  tr::run(*d, std::vector<Json>{cams[0], cams[1]}, follow());
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(answers.unanswered(), 0);
  EXPECT_EQ(renders[handle(0)], 2);
  EXPECT_EQ(renders[handle(1)], 1);
  EXPECT_TRUE(last_row["sky_asked"].get<bool>());
}

TEST_F(TestRowRun, SkyDeclinedIsNotAskedAgainInTheRun) {
  lights_off();
  scene().save(path("room.max"));
  ScopedAnswers answers({[](QWidget& m) { orx_modal::click_button(m, "No"); },
                         [](QWidget& m) { orx_modal::click_button(m, "No"); }});
  orvex_sky::_reset_state();
  tr::run(*d, cams, follow());
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(renders[handle(0)] + renders[handle(1)] + renders[handle(2)], 3);
}

TEST_F(TestRowRun, OutsideARunTheFollowUpOffersOnceAndRepeatsOnce) {
  lights_off();
  ScopedAnswers answers({[](QWidget& m) { orx_modal::click_button(m, "Add and render again"); }});
  d->_run_test_render(cams[0]);
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(answers.unanswered(), 0);
  EXPECT_EQ(renders[handle(0)], 2);
  EXPECT_FALSE(d->_test_row_repeating);
  // A quiet render (a caller that follows up itself) is never offered a sky.
  orvex_sky::_reset_state();
  d->_test_render_quiet = true;
  d->_run_test_render(cams[1]);
  d->_test_render_quiet = false;
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(answers.unanswered(), 0);
}

TEST_F(TestRowRun, ACloseAskedDuringARenderEndsTheRunBeforeTheNextCamera) {
  during_render(1, [&] { d->close(); });
  tr::run(*d, cams, follow());
  EXPECT_EQ(thens, 0);
  EXPECT_EQ(renders[handle(1)], 0);
  EXPECT_TRUE(wait_for([&] { return d.isNull() || !d->isVisible(); }, 3000));
}

TEST_F(TestRowRun, TheDialogDestroyedDuringARenderEndsTheRunQuietly) {
  during_render(2, [&] { delete d.data(); });
  EXPECT_EQ(tr::run(*d, cams, follow()), 1);
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(thens, 0);
  EXPECT_EQ(renders[handle(2)], 0);
}

TEST_F(TestRowRun, RendererCheckSetsMeasuredRendersAsideOnAChange) {
  d->_all_cameras = cams;
  d->_test_renders = std::map<tr::Handle, Json>{{handle(0), {{"when", "10:00"}, {"seconds", 30}}}};
  d->_test_row_renderer.reset();
  EXPECT_FALSE(tr::renderer_check(*d));  // the first check records the renderer
  EXPECT_EQ(d->_test_row_renderer, "corona");
  EXPECT_FALSE(tr::renderer_check(*d));
  EXPECT_EQ(tr::estimate(*d, 3), std::make_pair(2LL, false));
  scene().set_renderer("V_Ray_6");
  EXPECT_TRUE(tr::renderer_check(*d));
  EXPECT_EQ(d->_test_row_renderer, "vray");
  EXPECT_EQ(d->_test_row_old, (std::vector<Json>{Json::array({handle(0), "10:00", 30})}));
  EXPECT_EQ(tr::estimate(*d, 3), std::make_pair(7LL, true));  // 3 x 135 s, a first guess again
  EXPECT_TRUE(test_all()->toolTip().endsWith(orvex_i18n::tq("tt_test_all_guess")));
}

TEST_F(TestRowRun, ChecksThatNeedTheHost) {
  // A batch render counts while its file exists and the camera's key still matches.
  const std::string file = path("batch.png");
  QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(file));
  const auto key = orvex_core::camera_test_render_key(handle(0));
  ASSERT_TRUE(key && !key->empty());
  d->ai_prompt = nullptr;
  d->_batch_renders = std::map<tr::Handle, Json>{{handle(0), {{"path", file}, {"key", *key}}},
                                                 {handle(1), {{"path", file}, {"key", "0000"}}},
                                                 {handle(2), {{"path", path("gone.png")}, {"key", *key}}}};
  EXPECT_TRUE(tr::has_render(*d, cams[0]));
  EXPECT_FALSE(tr::has_render(*d, cams[1]));
  EXPECT_FALSE(tr::has_render(*d, cams[2]));
  // A noted test render counts, and is what the image check looks at: for a record without a
  // handle, the selected camera's.
  d->_batch_renders.reset();
  d->_run_test_render(cams[1]);
  EXPECT_TRUE(tr::has_render(*d, cams[1]));
  std::string checked;
  tr::testing::set_unusable([&](const std::string& p) {
    checked = p;
    return "black";
  });
  d->_selected_cam_handle = handle(1);
  EXPECT_EQ(tr::image_problem(*d, Json::object()), "black");
  EXPECT_NE(checked.find("CAM_Dining"), std::string::npos);
  EXPECT_EQ(tr::sky_helps(*d, Json::object(), true), "black");
  EXPECT_EQ(tr::sky_helps(*d, Json::object(), false), "");
  // After a draft render for an AI draw: the sky offered with the draw's note.
  lights_off();
  {
    ScopedAnswers answers({[](QWidget& m) { orx_modal::click_button(m, "No"); }});
    EXPECT_FALSE(tr::draft_sky(*d, cams[1], true));
    EXPECT_EQ(answers.taken(), 1);
  }
  orvex_sky::_reset_state();
  {
    ScopedAnswers answers({[](QWidget& m) { orx_modal::click_button(m, "Add and render again"); }});
    EXPECT_TRUE(tr::draft_sky(*d, cams[1], true));
  }
}

// The footer as a user sees it, each picture with the pop-up that goes with it (a tooltip, the
// merged menu). With ORX_VIEW_SHOTS=<folder> the pictures are kept there for viewing.
class TestRowScreens : public TestRowRun {
 protected:
  void shot(const char* name, QWidget* popup = nullptr) {
    QApplication::processEvents();
    std::vector<QPixmap> parts{d->req<QWidget>("footer_bar")->grab()};
    if (popup) parts.push_back(popup->grab());
    int w = 0, h = 0;
    for (const QPixmap& p : parts) {
      EXPECT_FALSE(p.isNull()) << name;
      w = std::max(w, p.width());
      h += p.height() + 6;
    }
    QPixmap out(w, h);
    out.fill(QColor(40, 40, 44));
    QPainter painter(&out);
    int y = 0;
    for (const QPixmap& p : parts) {
      painter.drawPixmap(0, y, p);
      y += p.height() + 6;
    }
    painter.end();
    if (const char* dir = std::getenv("ORX_VIEW_SHOTS"); dir && *dir)
      out.save(QString::fromUtf8(dir) + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png"));
  }
  QWidget* tooltip_of(QWidget* w) {
    QToolTip::showText(w->mapToGlobal(QPoint(4, 4)), w->toolTip(), w);
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->inherits("QTipLabel") && top->isVisible()) return top;
    return nullptr;
  }
};

TEST_F(TestRowScreens, IdleRunningVRayAndNarrow) {
  d->resize(1500, 900);
  QApplication::processEvents();
  d->_all_cameras = {cams[0], cams[1], cams[2], record("CAM_Entrance")};
  tr::sync(*d);
  ASSERT_EQ(test_all()->text(), "Test render 4 cameras");
  QWidget* tip = tooltip_of(test_all());
  EXPECT_NE(tip, nullptr);
  shot("testrow_idle", tip);
  QToolTip::hideText();

  const std::vector<Json> four = d->_all_cameras;
  during_render(2, [&] {
    EXPECT_EQ(test_all()->text(), "Stop · 2/4");
    shot("testrow_running");
    (void)tr::stop(*d);
  });
  tr::run(*d, four);

  scene().set_renderer("V_Ray_6");
  during_render(1, [&] {
    EXPECT_EQ(test_all()->text(), "Esc to stop · 1/4");
    shot("testrow_vray");
    scene().press_esc(true);
    scene().press_esc(false);
  });
  tr::run(*d, four);

  d->resize(560, 900);
  auto* more = d->opt<QPushButton>("btn_footer_more");
  ASSERT_TRUE(wait_for([&] { return more->isVisible(); }, 3000)) << d->width() << " min " << d->minimumWidth();
  EXPECT_FALSE(test_all()->isVisible());
  more->menu()->popup(more->mapToGlobal(QPoint(0, more->height())));
  shot("testrow_narrow_menu", more->menu());
  more->menu()->hide();
}

}  // namespace
}  // namespace standin_test
