#include "foundation/orvex_appdata.h"
#include "foundation/tests/fake_host.h"
#include "platform/orx_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace orvex_appdata;
using orvex_runtime::HostValue;
using orx::Json;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* REFUSAL = "ORX-DAT-001 Refusing to overwrite corrupt camera AppData";

// Console lines written while `body` runs (level log lines go there before the file), one
// per line.
template <class F>
std::string console_of(F&& body) {
  std::string lines;
  auto previous = orx::platform::set_console_sink([&lines](std::string_view line) {
    lines += line;
    lines += '\n';
  });
  body();
  orx::platform::set_console_sink(std::move(previous));
  return lines;
}

class AppData : public ::testing::Test {
 protected:
  void SetUp() override { orx_test::start_host(host); }
  void TearDown() override { orx_test::stop_host(); }

  void store(const std::string& text) { node->app_data[APP_DATA_CHUNK] = text; }
  std::string slot() const {
    auto it = node->app_data.find(APP_DATA_CHUNK);
    return it == node->app_data.end() ? std::string("<nothing>") : it->second;
  }

  std::shared_ptr<orx_test::FakeRuntime> host = std::make_shared<orx_test::FakeRuntime>();
  std::shared_ptr<orx_test::FakeNode> node = std::make_shared<orx_test::FakeNode>(1001, "Cam_01");
  HostValue cam{node};
};

// ---------------------------------------------------------------------------------------------
// Reading

struct StateCase {
  const char* name;
  std::optional<std::string> stored;  // no value: nothing in the slot
  const char* status;
  const char* error;  // expected `error`
  const char* log;    // a line expected on the console, or null for none
};

TEST_F(AppData, StateOfEachKindOfStoredText) {
  const char* not_object_line = "ORX-DAT-001 Camera AppData JSON is not an object; write blocked";
  const StateCase cases[] = {
      {"empty slot", std::nullopt, "missing", "", nullptr},
      {"empty text", std::string(""), "missing", "", nullptr},
      {"empty object", std::string("{}"), "ok", "", nullptr},
      {"record", std::string(R"({"b": 1, "a": [1, 2]})"), "ok", "", nullptr},
      {"null", std::string("null"), "corrupt", "Camera AppData JSON is not an object", not_object_line},
      {"array", std::string("[]"), "corrupt", "Camera AppData JSON is not an object", not_object_line},
      {"number", std::string("7"), "corrupt", "Camera AppData JSON is not an object", not_object_line},
      {"text", std::string("\"x\""), "corrupt", "Camera AppData JSON is not an object", not_object_line},
      {"true", std::string("true"), "corrupt", "Camera AppData JSON is not an object", not_object_line},
      // The reader's own words (exact texts of the JSON reader).
      {"blanks", std::string("   "), "corrupt", "Expecting value: line 1 column 4 (char 3)",
       "ORX-DAT-001 Camera AppData JSON is corrupt; write blocked: Expecting value: line 1 column 4 (char 3)"},
      {"cut off", std::string(R"({"a": 1)"), "corrupt", "Expecting ',' delimiter: line 1 column 8 (char 7)",
       "ORX-DAT-001 Camera AppData JSON is corrupt; write blocked: Expecting ',' delimiter: line 1 column 8 (char 7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node->app_data.clear();
    if (c.stored) store(*c.stored);
    AppDataState s;
    std::string console = console_of([&] { s = get_app_data_state(cam); });

    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.error, c.error);
    bool damaged = s.status == std::string("corrupt");
    EXPECT_EQ(s.code, damaged ? "ORX-DAT-001" : "");
    EXPECT_EQ(s.raw, (s.status == std::string("ok") || damaged) ? *c.stored : "");
    if (s.status == std::string("ok")) {
      EXPECT_EQ(s.data, orx::loads(*c.stored));
    } else {
      EXPECT_EQ(s.data, Json::object());
    }
    if (c.log) {
      EXPECT_THAT(console, HasSubstr(c.log));
    } else {
      EXPECT_THAT(console, Not(HasSubstr("ORX-")));
    }
  }
}

TEST_F(AppData, AFailedHostReadIsAnErrorStateWithoutALogLine) {
  host->fail_reads = true;
  AppDataState s;
  std::string console = console_of([&] { s = get_app_data_state(cam); });
  EXPECT_EQ(s.status, "error");
  EXPECT_EQ(s.code, "ORX-DAT-001");
  EXPECT_EQ(s.error, "-- Runtime error: getAppData refused");
  EXPECT_EQ(s.raw, "");
  EXPECT_EQ(s.data, Json::object());
  EXPECT_EQ(console, "");

  // A value that is neither text nor nothing cannot be a record: blocked like a damaged one.
  host->fail_reads = false;
  host->read_override = 7;
  s = get_app_data_state(cam);
  EXPECT_EQ(s.status, "corrupt");
  EXPECT_EQ(s.code, "ORX-DAT-001");
}

TEST_F(AppData, EveryReadGoesToTheHostAndGivesADetachedCopy) {
  store(R"({"k": {"n": 1}})");
  Json data = _get_app_data(cam);
  data["k"]["n"] = 2;
  EXPECT_EQ(_get_app_data(cam), Json::parse(R"({"k": {"n": 1}})"));
  store(R"({"k": 3})");
  EXPECT_EQ(_get_app_data(cam), Json::parse(R"({"k": 3})"));
  EXPECT_EQ(host->reads, 3);
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(AppData, AFirstWriteStampsTheSchemaVersionFirstAndTheReadSeesIt) {
  ASSERT_TRUE(_set_app_data(cam, Json::parse(R"({"view": "top"})")));
  EXPECT_EQ(slot(), R"({"schema_version": 2, "view": "top"})");
  AppDataState s = get_app_data_state(cam);
  EXPECT_EQ(s.status, "ok");
  EXPECT_EQ(s.data["view"], "top");

  store("{}");
  ASSERT_TRUE(_set_app_data(cam, Json::object()));
  EXPECT_EQ(slot(), R"({"schema_version": 2})");
}

TEST_F(AppData, AMergeKeepsStoredPlacesReplacesValuesWholeAndAddsNewKeysLast) {
  store(R"({"b": 1, "schema_version": 1, "nested": {"x": 1, "y": 2}, "keep": [1, {"z": null}]})");
  ASSERT_TRUE(_set_app_data(cam, Json::parse(R"({"nested": {"z": 3}, "a": "new", "b": ""})")));
  EXPECT_EQ(slot(),
            R"({"b": "", "schema_version": 1, "nested": {"z": 3}, "keep": [1, {"z": null}], "a": "new"})");

  ASSERT_TRUE(_set_app_data(cam, Json::parse(R"({"schema_version": 5})")));
  EXPECT_EQ(orx::get(_get_app_data(cam), "schema_version"), 5) << "a written schema_version wins";
}

// The stored text form, byte for byte (the record writer's default form).
TEST_F(AppData, TheStoredTextIsOneLineWithEscapesAndNonFiniteWords) {
  Json update = Json::object();
  update["name"] = "Phòng khách \"A\"\n";
  update["emoji"] = "\xF0\x9F\x98\x80";  // U+1F600, beyond the basic plane
  update["del"] = "\x7f";
  update["nums"] = Json::array({1, 1.0, 0.5, 1e16, 1e15, -0.0});
  update["nan"] = std::numeric_limits<double>::quiet_NaN();
  update["inf"] = Json::array({std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
  update["empty"] = Json::object({{"l", Json::array()}, {"o", Json::object()}});
  ASSERT_TRUE(_set_app_data(cam, update));
  EXPECT_EQ(slot(),
            "{\"schema_version\": 2, \"name\": \"Ph\\u00f2ng kh\\u00e1ch \\\"A\\\"\\n\", "
            "\"emoji\": \"\\ud83d\\ude00\", \"del\": \"\\u007f\", "
            "\"nums\": [1, 1.0, 0.5, 1e+16, 1000000000000000.0, -0.0], \"nan\": NaN, "
            "\"inf\": [Infinity, -Infinity], \"empty\": {\"l\": [], \"o\": {}}}");

  AppDataState back = get_app_data_state(cam);
  ASSERT_EQ(back.status, "ok");
  EXPECT_TRUE(std::isnan(back.data["nan"].get<double>()));
  EXPECT_EQ(back.data["name"], "Phòng khách \"A\"\n");
  EXPECT_EQ(back.data["emoji"], "\xF0\x9F\x98\x80");
}

TEST_F(AppData, AWriteToADamagedOrUnreadableRecordIsRefusedAndTheSlotStaysByteForByte) {
  const char* damaged[] = {"   ", "null", "[1, 2]", "7", "\"x\"", "{\"a\": 1", "{\"a\": 1}}", "\xff\xfe{}"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    store(text);
    host->writes = 0;
    bool written = true;
    std::string console = console_of([&] { written = _set_app_data(cam, Json::parse(R"({"a": 2})")); });
    EXPECT_FALSE(written);
    EXPECT_THAT(console, HasSubstr(REFUSAL));
    EXPECT_EQ(slot(), text);
    EXPECT_EQ(host->writes, 0);
  }

  store(R"({"a": 1})");
  host->fail_reads = true;
  bool written = true;
  std::string console = console_of([&] { written = _set_app_data(cam, Json::parse(R"({"a": 2})")); });
  EXPECT_FALSE(written);
  EXPECT_THAT(console, HasSubstr(REFUSAL));
  EXPECT_EQ(slot(), R"({"a": 1})");
  EXPECT_EQ(host->writes, 0);
}

TEST_F(AppData, AFailedWriteIsLoggedAndReturnsFalse) {
  store(R"({"a": 1})");
  host->fail_writes = true;
  bool written = true;
  std::string console = console_of([&] { written = _set_app_data(cam, Json::parse(R"({"a": 2})")); });
  EXPECT_FALSE(written);
  EXPECT_THAT(console, HasSubstr("Failed to set AppData JSON: -- Runtime error: setAppData refused"));

  host->fail_writes = false;
  console = console_of([&] { written = _set_app_data(cam, Json::array({1})); });
  EXPECT_FALSE(written);
  EXPECT_THAT(console, HasSubstr("Failed to set AppData JSON: "));
  EXPECT_EQ(slot(), R"({"a": 1})");
  EXPECT_EQ(host->writes, 1);
}

TEST(AppDataHostless, ReadsAreErrorsAndWritesAreRefused) {
  orx_test::start_host(nullptr);
  HostValue cam = std::make_shared<orx_test::FakeNode>(1001, "Cam_01");
  AppDataState s = get_app_data_state(cam);
  EXPECT_EQ(s.status, "error");
  EXPECT_EQ(s.code, "ORX-DAT-001");
  EXPECT_EQ(s.error, "pymxs runtime is unavailable");
  EXPECT_EQ(_get_app_data(cam), Json::object());
  bool written = true;
  std::string console = console_of([&] { written = _set_app_data(cam, Json::parse(R"({"a": 1})")); });
  EXPECT_FALSE(written);
  EXPECT_THAT(console, HasSubstr(REFUSAL));
  orx_test::stop_host();
}

// ---------------------------------------------------------------------------------------------
// What a duplicated camera takes over

TEST(AppDataCopy, CopiedPrompt) {
  struct Case {
    const char* record;
    const char* expected;  // null: no value
  } cases[] = {
      {"null", nullptr},
      {"[1]", nullptr},
      {"{}", nullptr},
      {R"({"text": null})", nullptr},
      {R"({"text": 0})", nullptr},
      {R"({"text": " \t\u00a0\u3000 "})", nullptr},
      {R"({"text": "a room", "lang": "en"})", R"({"text": "a room", "lang": "en", "stale": "duplicated"})"},
      {R"({"stale": "edited", "text": " x "})", R"({"stale": "duplicated", "text": " x "})"},
      {R"({"text": 5})", R"({"text": 5, "stale": "duplicated"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    Json record = Json::parse(c.record);
    Json before = record;
    auto copy = copied_prompt(record);
    if (c.expected) {
      ASSERT_TRUE(copy.has_value());
      EXPECT_EQ(*copy, Json::parse(c.expected));
    } else {
      EXPECT_FALSE(copy.has_value());
    }
    EXPECT_EQ(record, before);
  }
}

TEST(AppDataCopy, ADuplicateLosesTheAiIdentityAndKeepsItsPromptMarkedCopied) {
  struct Case {
    const char* data;
    const char* expected;
  } cases[] = {
      {"null", "{}"},
      {"{}", "{}"},
      {R"({"schema_version": 1, "ai_id": "cam-7f", "ai_prompt": {"text": "warm light", "stale": ""}, "x": [1]})",
       R"({"schema_version": 1, "ai_id": "", "ai_prompt": {"text": "warm light", "stale": "duplicated"}, "x": [1]})"},
      {R"({"ai_prompt": {"text": "  "}, "recipe": {"a": 1}})", R"({"ai_prompt": {"text": "  "}, "recipe": {"a": 1}})"},
      {R"({"ai_prompt": "not a record", "ai_id": ""})", R"({"ai_prompt": "not a record", "ai_id": ""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Json data = Json::parse(c.data);
    Json before = data;
    EXPECT_EQ(app_data_for_copy(data), Json::parse(c.expected));
    EXPECT_EQ(data, before);
  }
}

}  // namespace
