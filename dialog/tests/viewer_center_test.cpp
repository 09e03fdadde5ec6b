// The centre column on the host-less main dialog: its state and view-bar wiring, the AI
// versions and tags of the centre camera and the redraw, against a small fake AI hub
// registered through the centre's links (and without one: the centre without AI).
#include "main_fixture.h"

#include "ai_project/orvex_aiset.h"
#include "dialog/orvex_center_links.h"
#include "foundation/orvex_log.h"
#include "testsupport/test_files.h"

#include <QDateTime>
#include <QImage>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace main_test {
namespace {

using orvex_center_links::CardState;
using orvex_center_links::CenterHub;
using orvex_viewer_ui::AiTags;
using orvex_viewer_ui::SetItem;
using orx::Json;

class FakeHub : public CenterHub {
 public:
  std::string folder() const override { return folder_; }
  const Json& data() const override { return data_; }
  bool has_project() const override {
    if (fail_project) throw orx::RuntimeError("project state unreadable");
    return project;
  }
  std::optional<Json> camera_of(const std::string&) override { return std::nullopt; }
  std::string id_of(Handle handle) override {
    ++id_calls;
    if (during_id) during_id();
    auto it = ids.find(handle);
    return it == ids.end() ? std::string() : it->second;
  }
  std::optional<Json> _pick_camera(const std::string&) override { return std::nullopt; }
  void select_version(long long v) override { selected.push_back(v); }
  std::optional<CardState> card_state(const std::string&, const Json& space) override {
    seen_space = space;
    return card;
  }
  bool is_sample(const std::string&) override { return false; }
  Json set_all() override { return Json::array(); }
  Json set_codes() override { return codes; }
  std::pair<std::string, Json> set_role(const std::string&) override {
    if (fail_role) throw orx::RuntimeError("sets unreadable\nsecond line");
    return role;
  }
  std::string edit_mask_path(const std::string&, long long) override { return ""; }

  std::string folder_;
  Json data_ = Json::object();
  bool project = true, fail_project = false, fail_role = false;
  std::map<Handle, std::string> ids;
  std::pair<std::string, Json> role{"", Json::object()};
  Json codes = Json::object();
  std::optional<CardState> card;
  Json seen_space;
  std::vector<long long> selected;
  int id_calls = 0;
  std::function<void()> during_id;
};

std::string log_text() {
  std::ifstream in(orvex_log::get_log_file(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The log lines written since `from` (a length of the log text).
std::vector<std::string> log_lines_since(std::size_t from) {
  const std::string text = log_text();
  std::vector<std::string> lines;
  std::istringstream in(text.size() > from ? text.substr(from) : std::string());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class CenterTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    hub.folder_ = dir.path();
    hub.ids = {{1001, "c1"}, {1002, "c2"}};
    log_from = log_text().size();
  }
  void TearDown() override {
    orvex_center_links::provide({});
    MainDialogTest::TearDown();
  }

  // The fake hub as the dialog's AI hub.
  void plug_hub() {
    orvex_center_links::provide({.hub = [this](QObject&) -> CenterHub* { return &hub; }});
    d->ai_hub = new QObject(d.get());
  }
  // Versions of an AI camera: each number gets an image file unless listed in `missing`.
  void give_versions(const std::string& id, const std::vector<long long>& numbers,
                     const std::vector<long long>& missing = {}) {
    Json list = Json::array();
    std::filesystem::create_directories(dir.path("cameras/" + id));
    for (long long v : numbers) {
      const std::string file = "v" + std::to_string(v) + ".png";
      list.push_back({{"v", v}, {"file", file}});
      if (std::find(missing.begin(), missing.end(), v) == missing.end()) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString(dir.path("cameras/" + id + "/" + file)));
      }
    }
    hub.data_["cameras"][id] = {{"folder", id}, {"versions", list}};
  }
  // Makes `handle` the centre camera.
  void centre_on(std::optional<Handle> handle) {
    d->_note_handle_set = true;
    d->_note_handle = handle;
  }
  // Takes a preferred kind and redraws.
  void show(const QString& kind) {
    d->_center_pref = kind;
    d->center_sync();
  }
  orvex_viewer_ui::ViewBar& bar() { return *d->view_bar; }
  QPushButton* kind(const char* k) { return bar().buttons.at(QString::fromLatin1(k)); }
  std::vector<std::string> new_log_lines() { return log_lines_since(log_from); }

  FakeHub hub;
  orx_test::TempDir dir;
  std::size_t log_from = 0;
};

// ---- State and wiring ----

TEST_F(CenterTest, BuildingTheBarResetsTheStateAndWiresThePreview) {
  ASSERT_TRUE(d->view_bar);  // made with the detail header
  d->_center_pref = "ai";
  d->_center_ai_v[1001] = 2;
  d->_center_seen_ai[1001] = 2;
  d->_center_seen_render[1001] = "r";
  d->_center_last = std::pair{std::optional<Handle>(1001), std::optional<long long>(2)};
  d->preview->set_mode("render");

  QWidget holder;
  auto* layout = new QVBoxLayout(&holder);
  d->CenterViewMixin::_build_view_bar(layout);
  EXPECT_EQ(d->_center_pref, "viewport");
  EXPECT_TRUE(d->_center_ai_v.empty() && d->_center_seen_ai.empty() && d->_center_seen_render.empty());
  EXPECT_FALSE(d->_center_last.has_value());
  EXPECT_FALSE(d->_center_busy);
  EXPECT_EQ(d->preview->mode(), "viewport");
  ASSERT_EQ(layout->indexOf(d->view_bar.data()), 0);
  EXPECT_EQ(d->a11y_widget("view_bar.buttons.render"), kind("render"));

  Q_EMIT bar().kindChosen("render");  // reaches the centre's choice of kind
  EXPECT_EQ(d->_center_pref, "render");
}

TEST_F(CenterTest, WithoutAPreviewTheBarIsMadeAndTheRedrawWaits) {
  d->preview = nullptr;
  QWidget holder;
  d->CenterViewMixin::_build_view_bar(new QVBoxLayout(&holder));
  ASSERT_TRUE(d->view_bar);
  d->center_sync();
  EXPECT_FALSE(bar()._state.has_value());
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(CenterTest, CameraPayloadPrefersTheCardsRecordThenTheFirstOfTheList) {
  ASSERT_TRUE(QTest::qWaitFor([this] { return d->_camera_cards.size() == 3; }, 3000));
  orvex_widgets::CameraCard* first = d->_camera_cards.find(1001)->data();
  Json* record = d->_camera_payload(1001);
  ASSERT_EQ(record, &first->_payload);
  (*record)["note"] = "seen by the card";
  EXPECT_EQ(first->_payload["note"], "seen by the card");

  d->_camera_cards.find(1002)->data()->_payload = Json::object();
  const auto listed = std::find_if(d->_all_cameras.begin(), d->_all_cameras.end(),
                                   [](const Json& c) { return c["handle"] == 1002; });
  EXPECT_EQ(d->_camera_payload(1002), &*listed);

  d->_all_cameras.push_back(cam(7, "first"));
  d->_all_cameras.push_back(cam(7, "second"));
  EXPECT_EQ((*d->_camera_payload(7))["name"], "first");
  EXPECT_EQ(d->_camera_payload(42), nullptr);
  EXPECT_EQ(d->_camera_payload(std::nullopt), nullptr);
}

TEST_F(CenterTest, SetOfferFollowsTheHub) {
  EXPECT_EQ(d->_center_set_item(), SetItem{});  // no hub object
  d->ai_hub = new QObject(d.get());
  EXPECT_EQ(d->_center_set_item(), SetItem{});  // no AI module registered
  plug_hub();
  hub.project = false;
  EXPECT_EQ(d->_center_set_item(), (SetItem{true, false, orvex_i18n::tq("tt_view_set_none")}));
  hub.project = true;
  EXPECT_EQ(d->_center_set_item(), (SetItem{true, true, orvex_i18n::tq("tt_view_set")}));
  hub.fail_project = true;
  EXPECT_EQ(d->_center_set_item(), SetItem{});
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(CenterTest, FileMenuFailureIsOneLogLineAndNoRedraw) {
  centre_on(1001);
  bar().set_state({.current = "render"});  // a redraw would put "viewport" back
  d->_on_file_menu();  // nothing registered
  std::vector<std::string> lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("File menu of the AI images failed: "), std::string::npos);
  EXPECT_EQ(bar().current(), "render");

  orvex_center_links::provide({.file_menu = [](orvex_host::LegacyWidgetView&, QAbstractButton&) {
    throw orx::RuntimeError("menu broke\nat step two");
  }});
  log_from = log_text().size();
  d->_on_file_menu();
  lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("menu broke | at step two"), std::string::npos) << lines[0];
  EXPECT_EQ(bar().current(), "render");

  QAbstractButton* asked_at = nullptr;
  orvex_center_links::provide(
      {.file_menu = [&](orvex_host::LegacyWidgetView&, QAbstractButton& button) { asked_at = &button; }});
  d->_on_file_menu();
  EXPECT_EQ(asked_at, bar().btn_file);
  EXPECT_EQ(bar().current(), "viewport");  // redrawn once the menu closed
}

// ---- AI versions and tags ----

TEST_F(CenterTest, VersionsNeedAHubWithAProjectAndAKnownCamera) {
  give_versions("c1", {1, 2});
  centre_on(1001);
  EXPECT_EQ(d->center_ai_versions(), (std::pair<std::string, std::vector<Json>>{}));
  EXPECT_EQ(d->center_ai_version(), 0);
  plug_hub();
  hub.project = false;
  EXPECT_EQ(d->center_ai_version(), 0);
  hub.project = true;
  EXPECT_EQ(d->center_ai_versions().first, "c1");
  EXPECT_EQ(d->center_ai_version(), 2);
  EXPECT_EQ(d->center_ai_versions(1003), (std::pair<std::string, std::vector<Json>>{}));  // no AI id

  d->_selected_cam_handle = 1001;
  centre_on(std::nullopt);  // the note panel holds no camera: neither does the centre
  EXPECT_EQ(d->center_ai_version(), 0);
  EXPECT_TRUE(new_log_lines().empty());

  hub.data_["cameras"] = Json::array({1});
  EXPECT_TRUE(d->center_ai_versions(1001).second.empty());
  const std::vector<std::string> lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Dang xem: AI versions not read: "), std::string::npos);
}

TEST_F(CenterTest, ChosenVersionHoldsWhileItExistsPerCamera) {
  plug_hub();
  give_versions("c1", {1, 2, 3});
  give_versions("c2", {1, 2});
  d->_center_ai_v = {{1001, 2}, {1002, 1}};
  EXPECT_EQ(d->center_ai_version(1001), 2);
  EXPECT_EQ(d->center_ai_version(1002), 1);
  give_versions("c1", {1, 3});
  EXPECT_EQ(d->center_ai_version(1001), 3);  // removed: the newest
  give_versions("c1", {1, 2, 3});
  EXPECT_EQ(d->center_ai_version(1001), 2);  // back again
  hub.data_["cameras"]["c1"]["versions"][1]["v"] = "2";  // a number as text still counts
  EXPECT_EQ(d->center_ai_version(1001), 2);
  hub.data_["cameras"]["c1"]["versions"][1]["v"] = 1e300;
  EXPECT_THROW(d->center_ai_version(1001), orx::ValueError);
}

TEST_F(CenterTest, TagLineCaptionWarningAndIcon) {
  plug_hub();
  const QString imported = orvex_i18n::tq("view_src_import");
  const QString key_changed = "Needs redraw · " + QString::fromStdString(orvex_aiset::why_short(
                                                      orvex_i18n::t("card_why_short_anchor_changed")));
  const Json plain = Json::array({{{"v", 1}}, {{"v", 2}}});
  const Json region_edit = Json::array({{{"v", 1}}, {{"v", 2}, {"edit", {{"kind", "region"}, {"of", 1}}}}});
  struct Case {
    const char* name;
    std::pair<std::string, Json> role;
    Json code;
    std::optional<CardState> card;
    Json versions;
    long long v;
    AiTags expected;
  };
  const Json key_set = {{"v", 2}, {"name", "North"}, {"space", "s1"}};
  const std::vector<Case> cases{
      {"key image of its set", {"key", key_set}, nullptr, {}, plain, 2,
       {"Key image · Set North", imported + " · v02", false, "anchor"}},
      {"key camera, another version", {"key", key_set}, nullptr, {}, region_edit, 1,
       {"", imported + " · v01", false, ""}},
      {"key camera, edited version", {"key", Json{{"v", 1}, {"name", ""}}}, nullptr, {}, region_edit, 2,
       {"Edited from v01", imported + " · v02", false, "write"}},
      {"key set without a name", {"key", Json{{"v", 2}, {"name", ""}}}, nullptr, {}, plain, 2,
       {"Key image · Set -", imported + " · v02", false, "anchor"}},
      {"stale follower", {"follower", key_set}, "stale", {}, plain, 2,
       {"Needs redraw · key image changed", imported + " · v02", true, "state_redo"}},
      {"stale follower, not its current version", {"follower", key_set}, "stale", {}, plain, 1,
       {"", imported + " · v01", false, ""}},
      {"redo without a card state", {"follower", key_set}, "redo", {}, plain, 2,
       {"Needs redraw", imported + " · v02", true, "state_redo"}},
      {"redo without reasons", {"follower", key_set}, "redo", CardState{"redo", {}}, plain, 2,
       {"Needs redraw", imported + " · v02", true, "state_redo"}},
      {"redo with its reason", {"follower", key_set}, "redo", CardState{"redo", {"anchor_changed", "x"}}, plain, 2,
       {key_changed, imported + " · v02", true, "state_redo"}},
      {"own", {"follower", key_set}, "own", {}, plain, 2, {"Own", imported + " · v02", false, "state_own"}},
      {"adjusted from a removed version",
       {"", Json::object()}, nullptr, {}, Json::array({{{"v", 3}, {"maker", "flow"}, {"edit", {{"kind", "adjust"}, {"of", 9}}}}}),
       3, {"Adjusted from v09 (removed)", orvex_i18n::tq("view_src_local") + " · v03", false, "write"}},
      {"edit without a source", {"", Json::object()}, nullptr, {}, Json::array({{{"v", 3}, {"edit", {{"kind", "x"}}}}}), 3,
       {"Edited from v00 (removed)", imported + " · v03", false, "write"}},
      {"made by a service",
       {"", Json::object()}, nullptr, {}, Json::array({{{"v", 4}, {"maker", "flow"}, {"flow", {{"engine", "gemini"}}}}}), 4,
       {"", orvex_i18n::tq("view_src_flow", "gemini") + " · v04", false, ""}},
      {"a number not in the list", {"", Json::object()}, nullptr, {}, region_edit, 7, {"", imported + " · v07", false, ""}},
  };
  for (const Case& c : cases) {
    hub.role = c.role;
    hub.codes = c.code.is_null() ? Json::object() : Json{{"c1", c.code}};
    hub.card = c.card;
    hub.data_["cameras"]["c1"] = {{"versions", c.versions}};
    const std::vector<Json> versions(c.versions.begin(), c.versions.end());
    EXPECT_EQ(d->_center_ai_tags("c1", versions, c.v), c.expected) << c.name;
  }
  EXPECT_EQ(hub.seen_space, "s1");  // the card state of the set's space
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(CenterTest, TagsKeepTheirCaptionWhenTheSetsCannotBeRead) {
  const long long at = 1700000000;
  const std::vector<Json> versions{{{"v", 1}}, {{"v", 2}, {"at", at}, {"edit", {{"kind", "adjust"}, {"of", 1}}}}};
  const QString time = QDateTime::fromSecsSinceEpoch(at).toString("HH:mm");
  const AiTags expected{"Adjusted from v01", orvex_i18n::tq("view_src_local") + " · " + time + " · v02", false, "write"};
  EXPECT_EQ(d->_center_ai_tags("c1", versions, 2), expected);  // no hub
  plug_hub();
  hub.fail_role = true;
  EXPECT_EQ(d->_center_ai_tags("c1", versions, 2), expected);
  const std::vector<std::string> lines = new_log_lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_NE(line.find("Dang xem: AI tags not read: "), std::string::npos);
  EXPECT_NE(lines[1].find("sets unreadable | second line"), std::string::npos) << lines[1];
}

// ---- Redraw ----

TEST_F(CenterTest, WithoutAIOnlyViewportAndRenderAreOffered) {
  centre_on(1001);
  show("ai");
  EXPECT_EQ(bar().current(), "viewport");
  EXPECT_TRUE(kind("viewport")->isEnabled());
  EXPECT_FALSE(kind("ai")->isEnabled());
  EXPECT_EQ(kind("ai")->toolTip(), orvex_i18n::tq("tt_view_ai_none"));
  EXPECT_TRUE(bar().btn_set->isHidden() && bar().btn_file->isHidden());
  EXPECT_FALSE(bar().isHidden());
  EXPECT_FALSE(d->_center_last->second.has_value());  // no hub with a project
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(CenterTest, NoCentreCameraShowsTheViewportAndHidesTheBar) {
  plug_hub();
  centre_on(std::nullopt);
  show("render");
  EXPECT_EQ(bar().current(), "viewport");
  for (const char* k : {"viewport", "render", "ai"}) EXPECT_FALSE(kind(k)->isEnabled()) << k;
  EXPECT_TRUE(bar().isHidden());
  EXPECT_FALSE(d->preview->has_ai());
}

TEST_F(CenterTest, RenderPreferenceWithoutARenderShowsTheViewport) {
  centre_on(1001);
  show("render");
  EXPECT_EQ(d->preview->mode(), "viewport");
  EXPECT_FALSE(kind("render")->isEnabled());
  EXPECT_EQ(kind("render")->toolTip(), orvex_i18n::tq("tt_view_render_none"));
  EXPECT_EQ(d->_center_pref, "render");

  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString path = QString::fromStdString(dir.path("render.png"));
  image.save(path);
  ASSERT_TRUE(d->preview->set_render(path, "r1"));
  d->center_sync();
  EXPECT_EQ(d->preview->mode(), "render");
  EXPECT_TRUE(kind("render")->isChecked());
}

TEST_F(CenterTest, StepButtonsFollowTheShownVersion) {
  plug_hub();
  centre_on(1001);
  struct Case {
    std::vector<long long> numbers;
    QString pref;
    std::optional<long long> chosen;
    QString ai_text;
    bool steps, can_prev, can_next;
  };
  const std::vector<Case> cases{
      {{4}, "ai", {}, "AI · v04 / 1", false, false, false},
      {{1, 2, 3, 4, 5}, "ai", 3, "AI · v03 / 5", true, true, true},
      {{1, 2, 3, 4, 5}, "ai", 1, "AI · v01 / 5", true, false, true},
      {{1, 2, 3, 4, 5}, "ai", {}, "AI · v05 / 5", true, true, false},
      {{1, 2, 3, 4, 5}, "viewport", 5, "AI · v05 / 5", true, true, true},
  };
  for (const Case& c : cases) {
    give_versions("c1", c.numbers);
    d->_center_ai_v.clear();
    if (c.chosen) d->_center_ai_v[1001] = *c.chosen;
    d->_center_last.reset();
    show(c.pref);
    const auto& state = *bar()._state;
    EXPECT_EQ(state.ai_text, c.ai_text) << c.ai_text.toStdString();
    EXPECT_EQ(state.steps, c.steps) << c.ai_text.toStdString();
    EXPECT_EQ(state.can_prev, c.can_prev) << c.ai_text.toStdString();
    EXPECT_EQ(state.can_next, c.can_next) << c.ai_text.toStdString();
    EXPECT_EQ(state.current, c.pref) << c.ai_text.toStdString();
  }
  show("ai");
  EXPECT_EQ(hub.selected.back(), 5);  // the prompt panel learns the shown version
  EXPECT_TRUE(d->preview->has_ai());
  EXPECT_TRUE(d->preview->ai_tags().join("|").contains("40 × 30"));
}

TEST_F(CenterTest, MissingImageShowsTheViewportAndKeepsThePreference) {
  plug_hub();
  centre_on(1001);
  give_versions("c1", {1, 2}, {2});
  show("ai");
  EXPECT_EQ(bar().current(), "viewport");
  EXPECT_EQ(d->_center_pref, "ai");
  EXPECT_TRUE(kind("ai")->isEnabled());
  EXPECT_FALSE(d->preview->has_ai());
  EXPECT_TRUE(hub.selected.empty());
}

TEST_F(CenterTest, NewVersionOfTheSameCameraSwitchesToIt) {
  plug_hub();
  centre_on(1001);
  give_versions("c1", {1, 2, 3, 4, 5});
  show("viewport");
  EXPECT_FALSE(bar()._state->dots.contains("ai"));  // first sight: nothing unseen

  d->_center_ai_v[1001] = 2;
  give_versions("c1", {1, 2, 3, 4, 5, 6});
  d->center_sync();
  EXPECT_EQ(d->_center_pref, "ai");
  EXPECT_FALSE(d->_center_ai_v.contains(1001));
  EXPECT_EQ(bar().current(), "ai");
  EXPECT_EQ(bar()._state->ai_text, "AI · v06 / 6");

  // Under the set preference the arrival only marks the AI button.
  d->_center_pref = "set";
  give_versions("c1", {1, 2, 3, 4, 5, 6, 7});
  d->center_sync();
  EXPECT_EQ(d->_center_pref, "set");
  EXPECT_EQ(bar().current(), "set");
  EXPECT_TRUE(bar()._state->dots.contains("ai"));

  // A change of camera together with a new version never switches.
  give_versions("c2", {1});
  show("viewport");
  centre_on(1002);
  give_versions("c2", {1, 2});
  d->center_sync();
  EXPECT_EQ(d->_center_pref, "viewport");
}

TEST_F(CenterTest, AFailingRedrawIsLoggedAndTheNextOneRuns) {
  plug_hub();
  centre_on(1001);
  give_versions("c1", {1, 2});
  hub.data_["cameras"]["c1"]["versions"][0]["v"] = "one";
  d->center_sync();
  EXPECT_FALSE(d->_center_busy);
  std::vector<std::string> lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Dang xem: not updated: "), std::string::npos) << lines[0];

  give_versions("c1", {1, 2});
  show("ai");
  EXPECT_EQ(bar().current(), "ai");
}

TEST_F(CenterTest, ARedrawAskedForDuringARedrawIsIgnored) {
  plug_hub();
  centre_on(1001);
  give_versions("c1", {1});
  hub.during_id = [this] { d->center_sync(); };
  hub.id_calls = 0;
  d->center_sync();
  EXPECT_LE(hub.id_calls, 3);  // the outer redraw's own lookups only
  EXPECT_FALSE(d->_center_busy);
  EXPECT_TRUE(new_log_lines().empty());
}

}  // namespace
}  // namespace main_test
