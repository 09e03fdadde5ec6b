#include "ai_services/orvex_ai.h"
#include "foundation/orvex_appdata.h"
#include "foundation/tests/fake_host.h"
#include "ai_services/tests/console_capture.h"
#include "testsupport/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <set>

namespace {

using namespace orvex_ai;
using orvex_runtime::HostArgs;
using orvex_runtime::HostFunction;
using orvex_runtime::HostValue;
using orx::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

Json app(Json record) { return Json{{"ai_prompt", std::move(record)}}; }

std::vector<std::string> keys_of(const Json& j) {
  std::vector<std::string> out;
  for (const auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

TEST(AiRecord, EmptyRecords) {
  for (const Json& data : {Json::object(), Json{{"other", 1}}, app("text"), app(5), app(Json{{"text", "  \n "}}),
                           Json::array(), Json()})
    EXPECT_EQ(camera_ai_record(data), Json::object()) << data;
}

TEST(AiRecord, CurrentAndOldFormats) {
  Json stored = Json{{"text", "  " + std::string(5000, 'a')},
                     {"explain", "one\n two  three"},
                     {"source", "render"},
                     {"option", "none"},
                     {"extra", "more\n trees"},
                     {"model", std::string(70, 'm')},
                     {"at", 17.9},
                     {"lang", "vi"},
                     {"image", "C:\\renders\\a.png"},
                     {"stale", "duplicated"},
                     {"redo_src", "render"},
                     {"no_draft_hint", 1},
                     {"edited", true},
                     {"src_file", "folder/b.jpg"},
                     {"ratio", "16:9"},
                     {"render_file", "shots/cam1.PNG"},
                     {"render_sig", " 123:456 "},
                     {"view_sig", "  ABCDEF0123  "},
                     {"in_frame", " Part"},
                     {"place", "EXTERIOR"},
                     {"empty", " flat  sky "},
                     {"part_a", "keep"},
                     {"unknown", "dropped"}};
  stored["schema"] = 2;
  const Json current = camera_ai_record(app(stored));
  EXPECT_THAT(keys_of(current),
              ElementsAre("text", "explain", "source", "option", "extra", "model", "at", "lang", "image", "stale",
                          "edited", "schema", "ratio", "src_file", "render_file", "render_sig", "view_sig", "in_frame",
                          "place", "empty", "part_a"));
  EXPECT_EQ(current["text"], std::string(4000, 'a'));
  EXPECT_EQ(current["explain"], "one two three");
  EXPECT_EQ(current["option"], "faithful");
  EXPECT_EQ(current["extra"], "more trees");
  EXPECT_EQ(current["model"], std::string(64, 'm'));
  EXPECT_EQ(current["at"], 17);
  EXPECT_EQ(current["image"], "a.png");
  EXPECT_EQ(current["src_file"], "b.jpg");
  EXPECT_EQ(current["render_file"], "shots\\cam1.PNG");
  EXPECT_EQ(current["render_sig"], "123:456");
  EXPECT_EQ(current["view_sig"], "abcdef0123");
  EXPECT_EQ(current["in_frame"], "part");
  EXPECT_EQ(current["place"], "exterior");
  EXPECT_EQ(current["empty"], "flat sky");

  stored["schema"] = 2.0;
  EXPECT_EQ(camera_ai_record(app(stored)), current);
  stored["schema"] = "2";  // a text is not the current format
  const Json old = camera_ai_record(app(stored));
  EXPECT_THAT(keys_of(old), ElementsAre("text", "explain", "source", "option", "extra", "model", "at", "lang", "image",
                                        "stale", "edited", "src_file"));
  stored.erase("src_file");
  EXPECT_FALSE(camera_ai_record(app(stored)).contains("src_file"));
  stored["schema"] = 2;
  EXPECT_EQ(camera_ai_record(app(stored))["src_file"], "");

  const struct {
    Json at;
    long long want;
  } ats[] = {{17.9, 17}, {"42", 42}, {"4 2", 0}, {Json::object(), 0}, {nullptr, 0}, {-3.7, -3}};
  for (const auto& c : ats) EXPECT_EQ(camera_ai_record(app(Json{{"text", "x"}, {"at", c.at}}))["at"], c.want) << c.at;
  for (const Json& sig : {Json("abc"), Json("ABCDEFG"), Json("abcdefgh"), Json(std::string(65, 'a'))})
    EXPECT_FALSE(camera_ai_record(app(Json{{"text", "x"}, {"schema", 2}, {"view_sig", sig}})).contains("view_sig"))
        << sig;
  EXPECT_FALSE(camera_ai_record(app(Json{{"text", "x"}, {"no_draft_hint", "true"}})).contains("no_draft_hint"));
  EXPECT_TRUE(camera_ai_record(app(Json{{"text", "x"}, {"no_draft_hint", true}}))["no_draft_hint"]);
}

TEST(AiRecord, RenderFileAndSignatureTexts) {
  const struct {
    Json in;
    const char* want;
  } files[] = {{"shots/cam1.PNG", "shots\\cam1.PNG"},
               {"a//b.jpg", "a\\b.jpg"},
               {"  x.tiff ", "x.tiff"},
               {"C:\\x.jpg", ""},
               {"\\x.jpg", ""},
               {"~\\x.jpg", ""},
               {"a\\b\\c.jpg", ""},
               {"..\\x.jpg", ""},
               {"a \\x.jpg", ""},
               {"x.jpg.", ""},
               {"x.exr", ""},
               {".png", ""},
               {std::string(252, 'n') + ".png", ""},
               {nullptr, ""}};
  for (const auto& c : files) EXPECT_EQ(clean_render_file(c.in), c.want) << c.in;
  const struct {
    Json in;
    const char* want;
  } sigs[] = {{" 123:456 ", "123:456"}, {"123:", ""}, {"1234567890123456:1", ""}, {"12:3a", ""}, {5, ""}};
  for (const auto& c : sigs) EXPECT_EQ(clean_render_sig(c.in), c.want) << c.in;
}

TEST(AiRecord, RenderChanges) {
  orx_test::TempDir dir("render");
  const std::string path = dir.path("beauty.png");
  orx_test::write_all(path, "12345");
  const struct timespec times[2] = {{1700000000, 0}, {1700000000, 900000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(render_sig(path), "5:1700000000");
  EXPECT_EQ(render_sig(dir.path("gone.png")), "");
  EXPECT_TRUE(render_file_matches(path, " 5:1700000000 "));
  EXPECT_FALSE(render_file_matches(path, ""));
  const Json from_render = Json{{"text", "x"}, {"source", "render"}, {"render_sig", "5:1600000000"}};
  EXPECT_TRUE(render_changed(from_render, path));
  EXPECT_FALSE(render_changed(from_render, dir.path("gone.png")));
  EXPECT_FALSE(render_changed(Json{{"text", "x"}, {"source", "viewport"}, {"render_sig", "5:1600000000"}}, path));
  EXPECT_FALSE(render_changed(Json{{"text", "x"}, {"source", "render"}}, path));
  EXPECT_FALSE(render_changed(Json(), path));
}

TEST(AiRecord, TextAndStaleness) {
  const Json current = camera_ai_record(app(Json{{"text", "A villa"}, {"schema", 2}, {"extra", "add trees"},
                                                 {"source", "viewport"}, {"option", "day"}, {"ratio", "4:3"}}));
  EXPECT_EQ(record_text(current), compose("A villa", "add trees", "viewport", "day", "4:3", "en"));
  EXPECT_EQ(record_text(Json{{"text", "  Whole old prompt  "}}), "  Whole old prompt  ");
  EXPECT_EQ(record_text(Json::object()), "");
  EXPECT_EQ(stale_reason(Json{{"text", "x"}, {"stale", "duplicated"}}, true), "duplicated");
  EXPECT_EQ(stale_reason(Json{{"text", "x"}}, true), "old_format");
  EXPECT_EQ(stale_reason(Json{{"text", "x"}}, false), "");
  EXPECT_EQ(stale_reason(current, true), "");
  EXPECT_EQ(stale_reason(Json{{"text", " "}, {"stale", "duplicated"}}, true), "");
}

// ---------------------------------------------------------------------------------------------
// Writing on a host

class RecordOnHost : public ::testing::Test {
 protected:
  void SetUp() override {
    host->globals["getAnimByHandle"] = HostFunction([this](const HostArgs& a) -> HostValue {
      if (fail_lookup) throw orvex_runtime::HostError("-- lookup refused");
      const auto h = a.positional.at(0).as_int();
      return h == node->handle() ? HostValue(node) : HostValue();
    });
    host->globals["isDeleted"] = HostFunction([this](const HostArgs&) -> HostValue { return deleted; });
    orx_test::start_host(host);
  }
  void TearDown() override { orx_test::stop_host(); }
  Json stored() const { return orx::loads(node->app_data.at(orvex_appdata::APP_DATA_CHUNK)); }

  std::shared_ptr<orx_test::FakeRuntime> host = std::make_shared<orx_test::FakeRuntime>();
  std::shared_ptr<orx_test::FakeNode> node = std::make_shared<orx_test::FakeNode>(77, "Cam01");
  bool deleted = false, fail_lookup = false;
  orx_test::ConsoleCapture console;
};

TEST_F(RecordOnHost, RoundTripKeepsTheOtherKeys) {
  node->app_data[orvex_appdata::APP_DATA_CHUNK] = R"({"schema_version": 2, "note": "keep me"})";
  const Json record = Json{{"text", " A villa "}, {"schema", 2}, {"junk", 1}, {"in_frame", "Whole"}};
  EXPECT_EQ(set_camera_ai_record(77, record), std::optional<bool>(true));
  const Json data = stored();
  EXPECT_EQ(data["note"], "keep me");
  EXPECT_EQ(camera_ai_record(data), camera_ai_record(app(record)));
  EXPECT_FALSE(data["ai_prompt"].contains("junk"));
  // Storing nothing erases the prompt: an empty record under the key.
  EXPECT_EQ(set_camera_ai_record(77, Json()), std::optional<bool>(true));
  EXPECT_EQ(stored()["ai_prompt"], Json::object());
  EXPECT_EQ(console.take(), "");
}

TEST_F(RecordOnHost, GoneCorruptOrFailingCameras) {
  EXPECT_EQ(set_camera_ai_record(78, Json{{"text", "x"}}), std::optional<bool>(false));
  deleted = true;
  EXPECT_EQ(set_camera_ai_record(77, Json{{"text", "x"}}), std::optional<bool>(false));
  EXPECT_EQ(console.take(), "");
  EXPECT_TRUE(node->app_data.empty());
  deleted = false;
  node->app_data[orvex_appdata::APP_DATA_CHUNK] = "{broken";
  EXPECT_EQ(set_camera_ai_record(77, Json{{"text", "x"}}), std::optional<bool>(false));
  EXPECT_EQ(node->app_data[orvex_appdata::APP_DATA_CHUNK], "{broken");
  console.take();
  fail_lookup = true;
  EXPECT_EQ(set_camera_ai_record(77, Json{{"text", "x"}}), std::optional<bool>(false));
  EXPECT_THAT(console.take(), HasSubstr("ERROR: Failed to save camera AI prompt: -- lookup refused"));
}

TEST(RecordWithoutHost, WritesNothing) {
  orx_test::start_host(nullptr);
  EXPECT_EQ(set_camera_ai_record(77, Json{{"text", "x"}}), std::nullopt);
  orx_test::stop_host();
}

}  // namespace
