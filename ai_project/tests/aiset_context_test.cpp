// When a set's context is asked of the text AI and whether an AI answer may be stored.
#include "ai_project/orvex_aicontext.h"
#include "aiproject_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aicontext;
using aiproject_test::J;

// One set per kind of stored context; camera K is the key camera of every set view below.
Json project() {
  return J(R"({"settings": {"context_mode": "add"},
    "spaces": {"blank": {"context": " \t "}, "none": {},
               "user": {"context": "Hills", "context_by": "user"},
               "ai": {"context": "Sea  view", "context_by": "ai", "context_anchor": "C1:3"},
               "keep": {"context": "", "context_mode": "keep"}},
    "cameras": {"C1": {"room": "ai"}, "K": {"room": "blank"}, "N": {"room": "none"}, "U": {"room": "user"},
                "P": {"room": "keep"}}})");
}

Json view(const std::string& sid, const std::string& cam, const Json& v) {
  return Json{{"key", sid}, {"anchor", Json::array({cam, v})}, {"cams", Json::array({"X", cam})}};
}

TEST(SetContext, WantedOnlyForBlankOrOutdatedAiContext) {
  using Want = std::optional<std::tuple<std::string, std::string, long long>>;
  const Json data = project();
  Json no_key = view("blank", "K", 1);
  no_key.erase("key");
  Json no_anchor = view("blank", "K", 1);
  no_anchor.erase("anchor");
  Json outsider = view("blank", "K", 1);
  outsider["cams"] = Json::array({"X"});
  const struct {
    const char* what;
    Json data, space;
    Want want;
  } rows[] = {
      {"empty record", Json::object(), view("blank", "K", 1), std::nullopt},
      {"empty view", data, Json::object(), std::nullopt},
      {"no key", data, no_key, std::nullopt},
      {"unknown set", data, view("gone", "K", 1), std::nullopt},
      {"no anchor", data, no_anchor, std::nullopt},
      {"version 0", data, view("blank", "K", 0), std::nullopt},
      {"anchor camera outside the set", data, outsider, std::nullopt},
      {"keep mode", data, view("keep", "P", 1), std::nullopt},
      {"blank context", data, view("blank", "K", 2), Want{{"blank", "K", 2}}},
      {"no context", data, view("none", "N", 1), Want{{"none", "N", 1}}},
      {"architect's context", data, view("user", "U", 1), std::nullopt},
      {"AI context from this image", data, view("ai", "C1", 3), std::nullopt},
      {"AI context from another image", data, view("ai", "C1", 4), Want{{"ai", "C1", 4}}},
      {"version as a whole real", data, view("ai", "C1", 4.0), Want{{"ai", "C1", 4}}},
      {"version with a fraction", data, view("ai", "C1", 4.5), std::nullopt},
      {"version as text", data, view("ai", "C1", "4"), std::nullopt},
      {"anchor no pair", data, J(R"({"key": "blank", "anchor": "K:1", "cams": ["K"]})"), std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(context_wanted(r.data, r.space), r.want) << r.what;
}

TEST(SetContext, MarksAndWrites) {
  EXPECT_EQ(KIND, "context");
  EXPECT_EQ(asked_mark("C1", 3), "C1:3");
  EXPECT_EQ(asked_mark("", 3), "");
  EXPECT_EQ(asked_mark("C1", 0), "");
  EXPECT_EQ(asked_mark("C1", -2), "");
  const Json data = project();
  const struct {
    const char* sid;
    bool want;
  } rows[] = {{"gone", false}, {"blank", true}, {"none", true}, {"user", false}, {"ai", true}};
  for (const auto& r : rows) EXPECT_EQ(may_write(data, r.sid), r.want) << r.sid;
  EXPECT_FALSE(may_write(nullptr, "ai"));
  EXPECT_FALSE(may_write(J(R"({"spaces": {"x": {"context": "Words", "context_by": ""}}})"), "x"));
}

}  // namespace
