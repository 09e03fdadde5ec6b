// The render watcher following the user's renders in the stand-in: its registration, how each
// kind of render is recognised and judged, Esc after the render, and stale finishes.
#include "maxrender_fixture.h"

#include "foundation/orvex_appdata.h"
#include "i18n/orvex_i18n.h"
#include "standin/host_faults.h"

#include <gmock/gmock.h>

namespace {

using namespace standin_test;
using ::testing::HasSubstr;

std::vector<std::string> watcher_events(Scene& s) {
  std::vector<std::string> out;
  for (const auto& c : s.callbacks())
    if (c.id == mr::CALLBACK_ID) out.push_back(c.event);
  return out;
}

TEST_F(MaxRenderTest, StartRegistersOnceAndStopLeavesRendersUnwatched) {
  const long long seq = mr::W_().seq;
  EXPECT_TRUE(mr::stop()) << "a stop before any start";
  EXPECT_EQ(mr::W_().seq, seq);
  ASSERT_TRUE(mr::start(dialog.get()));
  ASSERT_TRUE(mr::start(dialog.get()));
  EXPECT_THAT(watcher_events(scene()),
              ::testing::ElementsAre("preRender", "preRenderFrame", "postRenderFrame", "postRender"));
  EXPECT_TRUE(mr::W_().on);
  EXPECT_EQ(mr::_host(), dialog.get());

  sim->user_render();
  EXPECT_EQ(mr::W_().seq, seq + 1);
  EXPECT_TRUE(mr::stop());
  EXPECT_TRUE(watcher_events(scene()).empty());
  EXPECT_FALSE(mr::W_().on);
  EXPECT_EQ(mr::_host(), nullptr);
  EXPECT_EQ(mr::W_().last, nullptr);
  sim->user_render();
  EXPECT_EQ(mr::W_().seq, seq + 1) << "seq is kept, and an unwatched render does not count";
  EXPECT_EQ(mr::W_().run, nullptr);
}

TEST_F(MaxRenderTest, AFailedRegistrationLeavesNoHandler) {
  standin::refuse_callback_add(*sim, 3);
  EXPECT_FALSE(mr::start(dialog.get()));
  EXPECT_TRUE(watcher_events(scene()).empty());
  EXPECT_FALSE(mr::W_().on);
  EXPECT_EQ(mr::_host(), nullptr);
  bool logged = false;
  for (const auto& l : lines) logged |= l.find("max render: watcher unavailable: ") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MaxRenderTest, WithoutTheHostTheDialogIsOnlyRemembered) {
  standin::uninstall_all();
  EXPECT_FALSE(mr::start(dialog.get()));
  EXPECT_EQ(mr::_host(), dialog.get());
  EXPECT_FALSE(mr::take(dialog.get(), 7));
  EXPECT_FALSE(mr::read_frame_window(path("x.bmp")));
  EXPECT_TRUE(mr::stop());
  EXPECT_TRUE(files().empty());
}

// One render by the user, recognised and judged: what the verdict line says.
struct RenderCase {
  const char* name;
  std::function<void(Scene&, TestDialog&, standin::UserRender&, standin::Node& cam)> set;
  std::string want;  // a part of the verdict line ({h}: the camera's handle); empty: no verdict at all
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class UserRenders : public MaxRenderTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(UserRenders, GiveTheirVerdictLine) {
  auto cam = camera("Kitchen");
  ASSERT_TRUE(mr::start(dialog.get()));
  standin::UserRender r{.camera = cam->handle};
  GetParam().set(scene(), *dialog, r, *cam);
  sim->user_render(r);
  run_timers();
  std::string want = GetParam().want;
  if (const auto at = want.find("{h}"); at != std::string::npos) want.replace(at, 3, std::to_string(cam->handle));
  if (want.empty()) {
    EXPECT_TRUE(verdicts().empty()) << verdicts().front();
  } else {
    ASSERT_EQ(verdicts().size(), 1u);
    EXPECT_THAT(verdicts()[0], HasSubstr(want));
  }
}

void corona(Scene& s, long long pass_limit, double passes) {
  s.set_renderer("CoronaRenderer");
  s.content().renderer->props.set("progressive_passLimit", pass_limit);
  s.content().corona.statistics[0] = passes;
}

const RenderCase RENDER_CASES[] = {
    {"standard", [](Scene&, TestDialog&, auto&, auto&) {},
     "max render: camera={h} verdict=invite why=unknown renderer=standard size=(640, 480) secs="},
    {"vray", [](Scene& s, TestDialog&, auto&, auto&) { s.set_renderer("V_Ray_6"); }, "verdict=invite why=unknown renderer=vray"},
    {"corona_limit_reached", [](Scene& s, TestDialog&, auto&, auto&) { corona(s, 100, 100); }, "verdict=take why=- renderer=corona"},
    {"corona_stopped_short", [](Scene& s, TestDialog&, auto&, auto&) { corona(s, 100, 40); }, "verdict=invite why=by_hand"},
    {"corona_interactive", [](Scene& s, TestDialog&, auto& r, auto&) { corona(s, 100, 100), r.corona_interactive = true; },
     "verdict=skip why=interactive"},
    {"corona_regions", [](Scene& s, TestDialog&, auto&, auto&) {
       corona(s, 0, 0);
       s.content().renderer->props.set("system_vfbRegions_enabled", true);
       s.content().renderer->props.set("system_vfbRegions", standin::HostArray{HostValue(1)});
     }, "verdict=skip why=region"},
    {"region", [](Scene&, TestDialog&, auto& r, auto&) { r.region = true; }, "verdict=skip why=region"},
    {"esc_during_render", [](Scene&, TestDialog&, auto& r, auto&) { r.esc = true; }, "verdict=invite why=by_hand"},
    {"animation", [](Scene& s, TestDialog&, auto&, auto&) { s.content().render.time_type = 2; }, "verdict=skip why=animation"},
    {"not_listed", [](Scene&, TestDialog& d, auto&, auto& cam) { d.cards.erase(cam.handle); }, "verdict=skip why=not_listed"},
    {"shape", [](Scene&, TestDialog&, auto&, auto& cam) {
       cam.app_data[orvex_appdata::APP_DATA_CHUNK] = R"({"width": 1000, "height": 1000})";
     }, "verdict=skip why=shape"},
    // The active viewport shows the camera; the notification names none: the first frame confirms it.
    {"guessed_camera", [](Scene& s, TestDialog&, auto& r, auto& cam) {
       s.set_viewport_camera(s.content().views.active, s.node(cam.handle));
       r.camera = 0, r.camera_in_notice = false;
     }, "max render: camera={h} verdict=invite why=unknown"},
    // ... but the camera moved between the start and the first frame: no camera, never judged.
    {"guess_moved", [](Scene& s, TestDialog&, auto& r, auto& cam) {
       s.set_viewport_camera(s.content().views.active, s.node(cam.handle));
       r.camera = 0, r.camera_in_notice = false;
       auto node = s.node(cam.handle);
       rt.get("callbacks").get("addScript").call(HostName{"preRender"}, HostFunction([node](const HostArgs&) {
         node->transform.rows[3].x += 5.0;
         return HostValue();
       }), kw("id", HostName{"mover"}));
     }, ""},
    {"guess_lost_to_esc", [](Scene& s, TestDialog&, auto& r, auto& cam) {
       s.set_viewport_camera(s.content().views.active, s.node(cam.handle));
       r.camera = 0, r.camera_in_notice = false;
       rt.get("callbacks").get("addScript").call(HostName{"preRender"}, HostFunction([&s](const HostArgs&) {
         s.press_esc(true);
         return HostValue();
       }), kw("id", HostName{"esc"}));
       rt.get("callbacks").get("addScript").call(HostName{"postRender"}, HostFunction([&s](const HostArgs&) {
         s.press_esc(false);
         return HostValue();
       }), kw("id", HostName{"esc"}));
     }, ""},
    {"own_render", [](Scene&, TestDialog& d, auto&, auto&) { d.esc_render_on = true; }, ""},
    {"blind", [](Scene& s, TestDialog&, auto&, auto&) {
       rt.get("callbacks").get("addScript").call(HostName{"postRender"}, HostFunction([&s](const HostArgs&) {
         s.press_esc(false);
         return HostValue();
       }), kw("id", HostName{"esc"}));
       s.press_esc(true);
     }, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserRenders, ::testing::ValuesIn(RENDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaxRenderTest, OwnAndBlindRendersAreNotedButNeverJudged) {
  auto cam = camera("Kitchen");
  ASSERT_TRUE(mr::start(dialog.get()));
  mr::W_().invite = std::make_shared<Json>(Json{{"seq", 0}});
  dialog->esc_render_on = true;
  const long long seq = mr::W_().seq;
  sim->user_render({.camera = cam->handle});
  EXPECT_EQ(mr::W_().seq, seq + 1);
  EXPECT_EQ(mr::W_().invite, nullptr) << "an open offer is withdrawn";
  ASSERT_NE(mr::W_().last, nullptr);
  EXPECT_EQ((*mr::W_().last)["own"], true);
  EXPECT_TRUE(timers.empty());

  dialog->esc_render_on = false;
  scene().press_esc(true);
  sim->user_render({.camera = cam->handle});
  scene().press_esc(false);
  const Json& last = *mr::W_().last;
  EXPECT_EQ(last["blind"], true);
  EXPECT_FALSE(last.contains("size")) << "nothing else is read";
  EXPECT_TRUE(last["handle"].is_null());
  EXPECT_TRUE(timers.empty());
}

TEST_F(MaxRenderTest, EscHeldAfterTheRenderIsLookedAtSixtyOneTimesThenDropped) {
  auto cam = camera("Kitchen");
  ASSERT_TRUE(mr::start(dialog.get()));
  sim->user_render({.camera = cam->handle});
  scene().press_esc(true);
  int looks = 0;
  while (!timers.empty()) {
    EXPECT_EQ(timers.front().first, mr::FINISH_MS);
    auto fn = std::move(timers.front().second);
    timers.pop_front();
    fn();
    ++looks;
  }
  EXPECT_EQ(looks, 61);
  EXPECT_TRUE(verdicts().empty());
  EXPECT_TRUE(dialog->statuses.empty());
  EXPECT_EQ((*mr::W_().last)["esc"], true);
}

TEST_F(MaxRenderTest, AFinishLeftBehindByANewerRenderOrAClosedDialogDoesNothing) {
  auto a = camera("A"), b = camera("B");
  ASSERT_TRUE(mr::start(dialog.get()));
  sim->user_render({.camera = a->handle});
  sim->user_render({.camera = b->handle});
  EXPECT_EQ(run_timers(), 2);
  ASSERT_EQ(verdicts().size(), 1u);
  EXPECT_THAT(verdicts()[0], HasSubstr("camera=" + std::to_string(b->handle)));

  sim->user_render({.camera = a->handle});
  dialog.reset();
  EXPECT_EQ(run_timers(), 1);
  EXPECT_EQ(verdicts().size(), 1u);
}

TEST_F(MaxRenderTest, InviteOffersTheImageOnceAndAnyNewRenderWithdrawsIt) {
  orvex_i18n::set_lang("en");
  auto cam = camera("Kitchen");
  ASSERT_TRUE(mr::start(dialog.get()));
  sim->user_render({.camera = cam->handle});
  run_timers();
  ASSERT_EQ(dialog->statuses.size(), 1u);
  EXPECT_EQ(dialog->statuses[0], "Kitchen was just rendered with 3ds Max's Render.");
  EXPECT_EQ(dialog->link_text, "Use this image");
  ASSERT_TRUE(dialog->link);
  dialog->link();
  ASSERT_EQ(dialog->notes.size(), 1u);
  EXPECT_EQ(dialog->notes[0].by, "max");
  EXPECT_FALSE(mr::use_invite(dialog.get()));
  EXPECT_THAT(dialog->statuses.back(), HasSubstr("The frame window holds another image now."));

  sim->user_render({.camera = cam->handle});
  run_timers();
  auto link = dialog->link;
  sim->user_render({.camera = cam->handle});  // a newer render before the click
  link();
  EXPECT_THAT(dialog->statuses.back(), HasSubstr("The frame window holds another image now."));

  run_timers();
  node_value(scene().node(cam->handle)).set("fov", 20.0);  // moved after the render
  dialog->link();
  EXPECT_EQ(dialog->statuses.back(), "Kitchen's view or Recipe changed since the render: that image is not used.");
  EXPECT_EQ(dialog->notes.size(), 1u);
  orvex_i18n::set_lang("vi");
}

TEST_F(MaxRenderTest, ShapeSkipShowsWhy) {
  orvex_i18n::set_lang("en");
  auto cam = camera("{cam}");  // a name is put in as it stands
  cam->app_data[orvex_appdata::APP_DATA_CHUNK] = R"({"width": 1000, "height": 1000})";
  ASSERT_TRUE(mr::start(dialog.get()));
  sim->user_render({.camera = cam->handle});
  run_timers();
  ASSERT_EQ(dialog->statuses.size(), 1u);
  EXPECT_EQ(dialog->statuses[0], "The frame window's image has another shape than {cam}'s frame: not used.");
  orvex_i18n::set_lang("vi");
}

}  // namespace
