// The record type, its writer and reader, and the record helpers.
//
// data/json_golden.json holds texts taken once from Python 3's json module, str(), int(),
// float() and repr() (data/make_json_golden.py made it); the tests compare against that
// file and never run Python.
#include "core/orx_json.h"

#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

using orx::DumpOpts;
using orx::Json;
using orx::JsonDecodeError;
using nlohmann::literals::operator""_json_pointer;

std::string golden_path() { return orx_test::source_path("core/tests/data/json_golden.json"); }

const Json& golden() {
  static const Json table = [] {
    std::ifstream in(golden_path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return orx::loads(ss.str());
  }();
  return table;
}

DumpOpts opts_of(const Json& o) {
  DumpOpts d;
  if (o.contains("indent")) d.indent = o["indent"].get<int>();
  if (o.contains("sort_keys")) d.sort_keys = o["sort_keys"].get<bool>();
  if (o.contains("ensure_ascii")) d.ensure_ascii = o["ensure_ascii"].get<bool>();
  if (o.contains("allow_nan")) d.allow_nan = o["allow_nan"].get<bool>();
  if (o.contains("separators")) {
    d.item_sep = o["separators"][0].get<std::string>();
    d.key_sep = o["separators"][1].get<std::string>();
  }
  return d;
}

std::string error_of(std::string_view text) {
  try {
    orx::loads(text);
  } catch (const JsonDecodeError& e) {
    return e.what();
  }
  return "(no error)";
}

// ---------------------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------------------

TEST(JsonWriter, MatchesGoldenTable) {
  const Json& cases = golden()["dumps"];
  ASSERT_GT(cases.size(), 20u);
  for (const Json& c : cases) {
    const std::string value_text = c["value"].get<std::string>();
    SCOPED_TRACE(value_text + " opts " + orx::dumps(c["opts"]));
    const Json value = orx::loads(value_text);
    const DumpOpts opts = opts_of(c["opts"]);
    if (c.contains("error")) {
      try {
        orx::dumps(value, opts);
        ADD_FAILURE() << "no error";
      } catch (const orx::ValueError& e) {
        EXPECT_EQ(e.what(), c["error"].get<std::string>());
      }
    } else {
      EXPECT_EQ(orx::dumps(value, opts), c["text"].get<std::string>());
    }
  }
}

// The stored camera record form, built without the reader so that the writer stands alone.
TEST(JsonWriter, CameraRecordForm) {
  Json rec = Json::object();
  rec["schema_version"] = 2;
  rec["name"] = "Phòng khách \xF0\x9F\x98\x80";
  rec["fov"] = 45.0;
  rec["pos"] = Json::array({1.5, -0.0, 1e16, 1e-05, 0.0001, 1e15});
  rec["exp"] = std::numeric_limits<double>::quiet_NaN();
  rec["far"] = std::numeric_limits<double>::infinity();
  rec["near"] = -std::numeric_limits<double>::infinity();
  rec["del"] = "\x7f\x01";
  rec["ai_prompt"] = Json::object({{"text", "a \"b\"\n"}, {"stale", nullptr}});
  EXPECT_EQ(orx::dumps(rec),
            "{\"schema_version\": 2, \"name\": \"Ph\\u00f2ng kh\\u00e1ch \\ud83d\\ude00\", \"fov\": 45.0, "
            "\"pos\": [1.5, -0.0, 1e+16, 1e-05, 0.0001, 1000000000000000.0], \"exp\": NaN, \"far\": Infinity, "
            "\"near\": -Infinity, \"del\": \"\\u007f\\u0001\", \"ai_prompt\": {\"text\": \"a \\\"b\\\"\\n\", \"stale\": null}}");
  EXPECT_EQ(orx::dumps(rec, {.indent = 1, .sort_keys = true, .ensure_ascii = false}).substr(0, 45),
            "{\n \"ai_prompt\": {\n  \"stale\": null,\n  \"text\": ");
  try {
    orx::dumps(rec, {.allow_nan = false});
    ADD_FAILURE() << "NaN written with allow_nan off";
  } catch (const orx::ValueError& e) {
    EXPECT_STREQ(e.what(), "Out of range float values are not JSON compliant");
  }
}

TEST(JsonWriter, InvalidUtf8IsWrittenAsReplacementCharacter) {
  const Json v = std::string("a\xff" "b\xe2\x82" "c\xef\xbf\xbd");
  EXPECT_EQ(orx::dumps(v), "\"a\\ufffdb\\ufffdc\\ufffd\"");
  EXPECT_EQ(orx::dumps(v, {.ensure_ascii = false}), "\"a\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd\"");
  EXPECT_EQ(orx::dumps(Json::object({{std::string("k\xc0"), 1}})), "{\"k\\ufffd\": 1}");
}

TEST(JsonWriter, NestingLimitAndUnwritableValues) {
  Json deep = Json::array();
  for (int k = 0; k < 999; ++k) deep = Json::array({std::move(deep)});  // 1000 levels
  EXPECT_EQ(orx::dumps(deep).size(), 2000u);
  deep = Json::array({std::move(deep)});
  EXPECT_THROW(orx::dumps(deep), orx::ValueError);
  EXPECT_THROW(orx::dumps(Json::binary({1, 2})), orx::TypeError);
}

TEST(JsonWriter, FloatReprMatchesGoldenTable) {
  const Json& cases = golden()["float_repr"];
  ASSERT_GT(cases.size(), 500u);
  for (const Json& c : cases) {
    const std::uint64_t bits = std::stoull(c["bits"].get<std::string>(), nullptr, 16);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    EXPECT_EQ(orx::float_repr(d), c["repr"].get<std::string>()) << c["bits"];
  }
  EXPECT_EQ(orx::float_repr(std::nan("")), "nan");
  EXPECT_EQ(orx::float_repr(-HUGE_VAL), "-inf");
}

// ---------------------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------------------

TEST(JsonReader, MatchesGoldenTable) {
  const Json& cases = golden()["loads"];
  ASSERT_GT(cases.size(), 50u);
  for (const Json& c : cases) {
    const std::string input = c["input"].get<std::string>();
    SCOPED_TRACE("input: " + orx::dumps(input));
    if (c.contains("error")) {
      EXPECT_EQ(error_of(input), c["error"].get<std::string>());
    } else {
      try {
        EXPECT_EQ(orx::dumps(orx::loads(input)), c["value"].get<std::string>());
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
}

TEST(JsonReader, ErrorCarriesPositionInCharacters) {
  const std::string text = "{\"n\u00e9\": [1,\n  2,\n  \u00e9]}";
  try {
    orx::loads(text);
    FAIL() << "no error";
  } catch (const orx::ValueError& e) {  // a decode error is a value error
    const auto* d = dynamic_cast<const JsonDecodeError*>(&e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->msg, "Expecting value");
    EXPECT_EQ(d->pos, 18u);
    EXPECT_EQ(d->lineno, 3);
    EXPECT_EQ(d->colno, 3);
    EXPECT_STREQ(d->what(), "Expecting value: line 3 column 3 (char 18)");
    EXPECT_STREQ(d->type_name(), "JSONDecodeError");
  }
}

TEST(JsonReader, NumbersKeepTheirKind) {
  EXPECT_TRUE(orx::loads("1").is_number_integer());
  EXPECT_TRUE(orx::loads("1.0").is_number_float());
  EXPECT_EQ(orx::dumps(orx::loads("[1, 1.0, -0, -0.0, 1E2]")), "[1, 1.0, 0, -0.0, 100.0]");
  // Beyond the signed range: unsigned up to 2^64-1, then the nearest double (documented).
  const Json big = orx::loads("9223372036854775808");
  EXPECT_TRUE(big.is_number_unsigned());
  EXPECT_EQ(orx::dumps(big), "9223372036854775808");
  const Json huge = orx::loads("[18446744073709551616, -9223372036854775809, 123456789012345678901234567890]");
  EXPECT_EQ(orx::dumps(huge), "[1.8446744073709552e+19, -9.223372036854776e+18, 1.2345678901234568e+29]");
  EXPECT_EQ(orx::dumps(orx::loads("[1e400, -1E+999, 1e-999, " + std::string(400, '9') + "]")),
            "[Infinity, -Infinity, 0.0, Infinity]");
}

TEST(JsonReader, LoneSurrogateEscapeReadsAsReplacementCharacter) {
  EXPECT_EQ(orx::loads("\"\\ud800\"").get<std::string>(), "\xef\xbf\xbd");
  EXPECT_EQ(orx::loads("\"\\udc00x\"").get<std::string>(), "\xef\xbf\xbdx");
  EXPECT_EQ(orx::loads("\"\\ud800\\u0041\"").get<std::string>(), "\xef\xbf\xbd" "A");
  EXPECT_EQ(orx::loads("\"\\ud83d\\ude00\"").get<std::string>(), "\xf0\x9f\x98\x80");
}

TEST(JsonReader, InvalidUtf8IsADecodeError) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"\"\xff\"", "Invalid UTF-8 data: line 1 column 2 (char 1)"},
      {"[\"\xc3\xa9\", \"\xc3\"]", "Invalid UTF-8 data: line 1 column 8 (char 7)"},
      {"\"\xc0\xaf\"", "Invalid UTF-8 data: line 1 column 2 (char 1)"},          // overlong
      {"\"\xed\xa0\x80\"", "Invalid UTF-8 data: line 1 column 2 (char 1)"},      // encoded surrogate
      {"{\"a\": 1}\xf4\x90\x80\x80", "Invalid UTF-8 data: line 1 column 9 (char 8)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << orx::dumps(c.text);
  EXPECT_EQ(orx::loads("\"\xef\xbf\xbd\"").get<std::string>(), "\xef\xbf\xbd");  // a real U+FFFD is fine
}

TEST(JsonReader, NestingIsBounded) {
  const auto nested = [](int n, char open, const std::string& inner, char close) {
    std::string s;
    for (int k = 0; k < n; ++k) s += open;
    s += inner;
    for (int k = 0; k < n; ++k) s += close;
    return s;
  };
  EXPECT_NO_THROW(orx::loads(nested(512, '[', "", ']')));
  EXPECT_EQ(error_of(nested(513, '[', "", ']')), "Maximum nesting depth exceeded: line 1 column 513 (char 512)");
  std::string objects;
  for (int k = 0; k < 600; ++k) objects += "{\"k\": ";
  EXPECT_EQ(error_of(objects), "Maximum nesting depth exceeded: line 1 column 3073 (char 3072)");
  EXPECT_THROW(orx::loads(std::string(1'000'000, '[')), JsonDecodeError);
}

// Mutated inputs either read or raise JsonDecodeError, never anything else; what reads
// writes back to a text that reads to the same text.
TEST(JsonReader, MalformedInputNeverCrashes) {
  std::vector<std::string> seeds;
  for (const Json& c : golden()["loads"]) seeds.push_back(c["input"].get<std::string>());
  seeds.push_back(orx::dumps(golden()["text_of"]));
  std::mt19937 rng(7);
  const std::string alphabet = "{}[]\",:\\u0123456789eE.-+ \tnulltruefalseNaNInfinity\xc3\xa9\xff\x01";
  int parsed = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
      switch (rng() % 3) {
        case 0: s.insert(s.begin() + static_cast<long>(at), alphabet[rng() % alphabet.size()]); break;
        case 1: if (at < s.size()) s.erase(at, 1); break;
        default: if (at < s.size()) s[at] = alphabet[rng() % alphabet.size()]; break;
      }
    }
    try {
      const std::string once = orx::dumps(orx::loads(s));
      ASSERT_EQ(orx::dumps(orx::loads(once)), once) << orx::dumps(s);
      ++parsed;
    } catch (const JsonDecodeError&) {
    }
  }
  EXPECT_GT(parsed, 100);
}

// ---------------------------------------------------------------------------------------
// The object map
// ---------------------------------------------------------------------------------------

std::string keys_of(const Json& o) {
  std::string out;
  for (const auto& [k, v] : o.items()) out += k + ",";
  return out;
}

// Small objects search linearly, large ones through the index: both must keep the rules.
TEST(JsonObject, OrderRulesAtEverySize) {
  for (int n : {3, 12, 13, 40}) {
    SCOPED_TRACE(n);
    Json o = Json::object();
    std::string expect;
    for (int k = 0; k < n; ++k) {
      o["k" + std::to_string(k)] = k;
      expect += "k" + std::to_string(k) + ",";
    }
    EXPECT_EQ(keys_of(o), expect);
    o["k0"] = "again";  // an existing key keeps its place
    EXPECT_EQ(keys_of(o), expect);
    EXPECT_EQ(o.begin().value(), "again");
    o.erase("k1");  // erase, then re-add: last
    o["k1"] = 1;
    EXPECT_EQ(o.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(o.items().begin().key(), "k0");
    EXPECT_EQ((--o.end()).key(), "k1");
    for (int k = 0; k < n; ++k) {
      const std::string key = "k" + std::to_string(k);
      ASSERT_TRUE(o.contains(key)) << key;
      EXPECT_EQ(o.count(key), 1u);
      if (k > 1) {
        EXPECT_EQ(o.at(key), k);
      }
    }
    EXPECT_FALSE(o.contains("nope"));
    EXPECT_EQ(o.find("nope"), o.end());
    // Erase by iterator from the middle, then every key is still found at its place.
    o.erase(o.find("k2"));
    std::size_t pos = 0;
    for (auto it = o.begin(); it != o.end(); ++it, ++pos) EXPECT_EQ(o.find(it.key()), it) << it.key();
    EXPECT_EQ(pos, static_cast<std::size_t>(n - 1));
    // A copy is independent of its source.
    Json copy = o;
    copy["new"] = true;
    copy.erase("k0");
    EXPECT_FALSE(o.contains("new"));
    EXPECT_TRUE(o.contains("k0"));
    EXPECT_TRUE(copy.contains("k1"));
    // Erasing most members (crossing back below the index size) keeps lookups right.
    for (int k = 0; k < n; k += 3) copy.erase("k" + std::to_string(k));
    for (int k = 0; k < n; ++k) {
      const std::string key = "k" + std::to_string(k);
      const bool kept = k % 3 != 0 && k != 2;
      EXPECT_EQ(copy.contains(key), kept) << key;
      if (kept) {
        EXPECT_EQ(copy.find(key).key(), key);
      }
    }
    copy["k0"] = 0;
    EXPECT_EQ((--copy.end()).key(), "k0");
  }
}

// Members appended without a look-up are found like any other, across the size where the
// index starts and after the record is cleared for reuse.
TEST(JsonObject, AppendNewKeepsLookupsRight) {
  for (int n : {3, 12, 13, 14, 40}) {
    SCOPED_TRACE(n);
    Json o = Json::object(), same = Json::object();
    for (int round = 0; round < 2; ++round) {
      o.get_ptr<Json::object_t*>()->clear();
      for (int k = 0; k < n; ++k) {
        const std::string key = "k" + std::to_string(k);
        EXPECT_EQ(orx::append_new(o, key, k), k);
        same[key] = k;
      }
      EXPECT_EQ(orx::dumps(o), orx::dumps(same));
      for (int k = 0; k < n; ++k) {
        const std::string key = "k" + std::to_string(k);
        ASSERT_NE(o.find(key), o.end()) << key;
        EXPECT_EQ(o.find(key).key(), key);
      }
      o["k0"] = "again";  // a key appended is a key like the others
      o["new"] = 1;
      EXPECT_EQ(o.size(), static_cast<std::size_t>(n + 1));
      EXPECT_EQ(o.begin().value(), "again");
      EXPECT_EQ(o.find("new").key(), "new");
      o.erase("new");
      same = Json::object();
    }
  }
  Json list = Json::array();
  EXPECT_THROW(orx::append_new(list, "k", 1), Json::type_error);
}

TEST(JsonObject, DuplicateKeysAndUpdateKeepFirstPlace) {
  EXPECT_EQ(orx::dumps(orx::loads("{\"a\": 1, \"b\": 2, \"a\": 3}")), "{\"a\": 3, \"b\": 2}");
  std::string text = "{";
  for (int k = 0; k < 30; ++k) text += "\"k" + std::to_string(k) + "\": " + std::to_string(k) + ", ";
  text += "\"k0\": \"last\"}";
  const Json big = orx::loads(text);
  EXPECT_EQ(big.size(), 30u);
  EXPECT_EQ(big.begin().key(), "k0");
  EXPECT_EQ(big["k0"], "last");

  Json o = orx::loads("{\"x\": 1, \"y\": 2}");
  o.update(orx::loads("{\"z\": 3, \"x\": 9}"));
  EXPECT_EQ(orx::dumps(o), "{\"x\": 9, \"y\": 2, \"z\": 3}");
  EXPECT_EQ(orx::dumps(Json{{"b", 1}, {"a", 2}}), "{\"b\": 1, \"a\": 2}");
}

TEST(JsonObject, EqualityIgnoresMemberOrderButNotKind) {
  EXPECT_EQ(orx::loads("{\"a\": 1, \"b\": [1, 2]}"), orx::loads("{\"b\": [1, 2], \"a\": 1}"));
  EXPECT_NE(orx::loads("{\"a\": 1}"), orx::loads("{\"a\": 1, \"b\": 1}"));
  EXPECT_NE(orx::loads("[1, 2]"), orx::loads("[2, 1]"));
  EXPECT_NE(Json(true), Json(1));
  EXPECT_TRUE(orx::loads("1").is_number_integer());
  EXPECT_EQ(orx::dumps(Json::object({{"i", 1}, {"f", 1.0}})), "{\"i\": 1, \"f\": 1.0}");
}

// The rest of nlohmann's API runs over the indexed map too, on small and indexed objects.
TEST(JsonObject, LibraryOperationsWorkOnTheIndexedMap) {
  for (int n : {2, 30}) {
    SCOPED_TRACE(n);
    std::map<std::string, int> plain;
    for (int k = 0; k < n; ++k) plain["m" + std::to_string(k)] = k;
    Json o = plain;  // from a std::map: sorted order
    EXPECT_EQ(o.size(), static_cast<std::size_t>(n));
    EXPECT_EQ((o.get<std::map<std::string, int>>()), plain);
    EXPECT_EQ(o.value("m1", -1), 1);
    EXPECT_EQ(o.value("none", -1), -1);
    EXPECT_EQ(o.erase("m0"), 1u);
    EXPECT_EQ(o.erase("m0"), 0u);
    EXPECT_TRUE(o.contains(Json::json_pointer("/m1")));
    o.merge_patch(orx::loads("{\"m1\": null, \"new\": {\"x\": 1}}"));
    EXPECT_FALSE(o.contains("m1"));
    EXPECT_EQ(o["/new/x"_json_pointer], 1);
    const Json flat = o.flatten();
    EXPECT_EQ(flat.unflatten(), o);
    Json target = o;
    target["new"]["x"] = 2;
    EXPECT_EQ(o.patch(Json::diff(o, target)), target);
    EXPECT_NE(std::hash<Json>{}(o), std::hash<Json>{}(target));
    EXPECT_TRUE(o < target || target < o);
    Json moved = std::move(target);
    EXPECT_EQ(moved["new"]["x"], 2);
    o.clear();
    EXPECT_TRUE(o.empty());
    o["again"] = 1;
    EXPECT_EQ(orx::dumps(o), "{\"again\": 1}");
  }
}

// Sanitizer builds (ORVEX_SANITIZE) run several times slower; a key lookup that turned
// linear would still take far longer than the widened bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double TIME_SCALE = 10.0;
#else
constexpr double TIME_SCALE = 1.0;
#endif

// The cap the AI project allows: a 50,000-key object must read and build in a blink.
// A linear member search takes seconds here; the index keeps it to tens of milliseconds.
TEST(JsonObject, FiftyThousandKeysStayFast) {
  std::string text = "{";
  for (int k = 0; k < 50000; ++k) {
    if (k) text += ", ";
    text += "\"camera_" + std::to_string(k * 7919 % 50000) + "\": {\"v\": " + std::to_string(k) + "}";
  }
  text += "}";
  const auto t0 = std::chrono::steady_clock::now();
  const Json o = orx::loads(text);
  Json built = Json::object();
  for (const auto& [k, v] : o.items()) built[k] = v["v"];
  for (int k = 0; k < 50000; ++k) ASSERT_TRUE(built.contains("camera_" + std::to_string(k)));
  const std::string back = orx::dumps(o);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(o.size(), 50000u);
  EXPECT_EQ(back, text);
  EXPECT_LT(secs, 1.0 * TIME_SCALE);
}

// ---------------------------------------------------------------------------------------
// Record helpers
// ---------------------------------------------------------------------------------------

TEST(JsonHelpers, TextOfMatchesGoldenTable) {
  for (const Json& c : golden()["text_of"]) {
    const std::string value = c["value"].get<std::string>();
    EXPECT_EQ(orx::text_of(orx::loads(value)), c["text"].get<std::string>()) << value;
  }
}

TEST(JsonHelpers, Truthy) {
  for (const char* falsy : {"null", "false", "0", "0.0", "-0.0", "\"\"", "[]", "{}"})
    EXPECT_FALSE(orx::truthy(orx::loads(falsy))) << falsy;
  for (const char* truthy : {"true", "1", "-1", "0.5", "NaN", "\" \"", "[0]", "{\"a\": null}", "18446744073709551615"})
    EXPECT_TRUE(orx::truthy(orx::loads(truthy))) << truthy;
}

TEST(JsonHelpers, SameValue) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"true", "1", true},           {"false", "0.0", true},         {"1", "1.0", true},
      {"1", "1.5", false},           {"9007199254740993", "9007199254740992.0", false},
      {"18446744073709551615", "18446744073709551615", true},      {"18446744073709551615", "-1", false},
      {"NaN", "NaN", false},         {"\"1\"", "1", false},           {"null", "null", true},
      {"null", "false", false},      {"[1, [true]]", "[1.0, [1]]", true}, {"[1, 2]", "[2, 1]", false},
      {"{\"a\": 1, \"b\": {\"c\": true}}", "{\"b\": {\"c\": 1}, \"a\": 1.0}", true},
      {"{\"a\": 1}", "{\"a\": 1, \"b\": 2}", false}, {"{}", "[]", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(orx::same_value(orx::loads(c.a), orx::loads(c.b)), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(orx::same_value(orx::loads(c.b), orx::loads(c.a)), c.same) << c.b << " vs " << c.a;
  }
}

TEST(JsonHelpers, PyIntOfTextsMatchesGoldenTable) {
  for (const Json& c : golden()["py_int"]) {
    const std::string input = c["input"].get<std::string>();
    const auto got = orx::py_int(Json(input));
    if (c["int"].is_null()) {
      EXPECT_FALSE(got.has_value()) << orx::dumps(input) << " gave " << got.value_or(0);
    } else {
      EXPECT_EQ(got, std::optional<long long>(c["int"].get<long long>())) << orx::dumps(input);
    }
  }
}

TEST(JsonHelpers, PyIntOfOtherValues) {
  struct Case {
    const char* value;
    std::optional<long long> want;
  };
  const Case cases[] = {
      {"true", 1},         {"false", 0},          {"7", 7},           {"-7.9", -7},        {"7.9", 7},
      {"-0.5", 0},         {"1e300", std::nullopt}, {"NaN", std::nullopt}, {"Infinity", std::nullopt},
      {"null", std::nullopt}, {"[1]", std::nullopt}, {"{}", std::nullopt}, {"18446744073709551615", std::nullopt},
      {"9223372036854775807", 9223372036854775807LL}, {"\"99999999999999999999\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(orx::py_int(orx::loads(c.value)), c.want) << c.value;
}

TEST(JsonHelpers, PyFloatMatchesGoldenTable) {
  for (const Json& c : golden()["py_float"]) {
    const std::string input = c["input"].get<std::string>();
    const auto got = orx::py_float(Json(input));
    if (c["repr"].is_null()) {
      EXPECT_FALSE(got.has_value()) << orx::dumps(input);
    } else if (!got) {
      ADD_FAILURE() << orx::dumps(input) << " gave nothing";
    } else {
      EXPECT_EQ(orx::float_repr(*got), c["repr"].get<std::string>()) << orx::dumps(input);
    }
  }
  EXPECT_EQ(orx::py_float(Json(true)), 1.0);
  EXPECT_EQ(orx::py_float(Json(3)), 3.0);
  EXPECT_EQ(orx::py_float(Json(nullptr)), std::nullopt);
  EXPECT_EQ(orx::py_float(Json::array()), std::nullopt);
}

TEST(JsonHelpers, GetAndMerged) {
  const Json rec = orx::loads("{\"a\": null, \"b\": {\"c\": 1, \"d\": 2}}");
  EXPECT_TRUE(orx::get(rec, "a").is_null());
  EXPECT_EQ(orx::get(rec, "a", 5), nullptr);  // present null stays null
  EXPECT_EQ(orx::get(rec, "zz", 5), 5);
  EXPECT_EQ(orx::get(Json::array({1}), "a", "fb"), "fb");

  const Json m = orx::merged(rec, orx::loads("{\"z\": 1, \"b\": {\"c\": 9}}"));
  EXPECT_EQ(orx::dumps(m), "{\"a\": null, \"b\": {\"c\": 9}, \"z\": 1}");  // replaced whole, kept place
  EXPECT_EQ(orx::dumps(rec), "{\"a\": null, \"b\": {\"c\": 1, \"d\": 2}}");  // source untouched
  EXPECT_EQ(orx::dumps(orx::merged(Json(7), orx::loads("{\"k\": 1}"))), "{\"k\": 1}");
  EXPECT_THROW(orx::merged(rec, Json::array({1})), orx::TypeError);
  EXPECT_THROW(orx::merged(rec, Json(nullptr)), orx::TypeError);
}

}  // namespace
