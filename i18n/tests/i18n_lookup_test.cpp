// Language state, lookup, service names, plural resolution and the table reader.
#include "i18n/orvex_i18n.h"

#include "core/orx_loader.h"
#include "foundation/orvex_log_tokens.h"
#include "platform/orx_settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace i18n = orvex_i18n;

namespace {

// A small table of rows that exercise the lookup rules.
i18n::Table fixture_table() {
  std::vector<std::string> problems;
  i18n::Table t = i18n::make_table(
      {{"a.jsonl",
        "[\"plain\", \"Xin chào\", \"Hello\"]\n"
        "[\"svc_twice\", \"Gửi tới {svc} · {svc}\", \"Send to {svc} · {svc}\"]\n"
        "[\"fields\", \"{n} Camera · {cam}\", \"{n} camera(s) · {cam} · {svc}\"]\n"
        "[\"no_vi\", \"\", \"Only English\"]\n"
        "[\"no_text\", \"\", \"\"]\n"}},
      &problems);
  return t;
}

// Puts a raw value (or nothing) under the top-level "language" key and loads the module anew.
void restart_with_saved(const QVariant* value) {
  {
    orx::Settings s;
    if (value) s.qt().setValue(QStringLiteral("language"), *value);
    else s.remove("language");
    s.sync();
  }
  orx::loader::reset_for_tests();
}

}  // namespace

TEST(I18nLookup, FollowsTheRulesOfTheTable) {
  const i18n::Table table = fixture_table();
  struct Case {
    const char* lang;
    const char* key;
    const char* svc;
    std::string want;
  };
  const Case cases[] = {
      {"vi", "plain", "", "Xin chào"},
      {"en", "plain", "", "Hello"},
      // A missing key comes back untouched, even with a field or a marker in it.
      {"en", "missing_{svc}_(s)", "flow", "missing_{svc}_(s)"},
      // Every {svc} is replaced; no service or an unknown one names the default service.
      {"en", "svc_twice", "", "Send to Gemini · Gemini"},
      {"en", "svc_twice", "flow", "Send to Flow · Flow"},
      {"en", "svc_twice", "bridge", "Send to Gemini · Gemini"},
      {"en", "svc_twice", "gemini", "Send to Gemini · Gemini"},
      {"en", "svc_twice", "Flow", "Send to Gemini · Gemini"},
      {"en", "svc_twice", "midjourney", "Send to Gemini · Gemini"},
      {"vi", "svc_twice", "flow", "Gửi tới Flow · Flow"},
      // Other fields stay for the caller; the marker is left for plural().
      {"en", "fields", "flow", "{n} camera(s) · {cam} · Flow"},
      {"vi", "fields", "", "{n} Camera · {cam}"},
      // A row without the current text falls back to English, then to the key.
      {"vi", "no_vi", "", "Only English"},
      {"vi", "no_text", "", "no_text"},
      {"en", "no_text", "", "no_text"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(i18n::lookup(table, c.lang, c.key, c.svc), c.want) << c.lang << " " << c.key << " svc=" << c.svc;
}

TEST(I18nLookup, ServiceNames) {
  EXPECT_EQ(i18n::service_name(), "Gemini");
  EXPECT_EQ(i18n::service_name(""), "Gemini");
  EXPECT_EQ(i18n::service_name("gemini"), "Gemini");
  EXPECT_EQ(i18n::service_name("flow"), "Flow");
  EXPECT_EQ(i18n::service_name("bridge"), "Gemini");
  EXPECT_EQ(i18n::service_name("FLOW"), "Gemini");
  EXPECT_EQ(i18n::service_name(" flow"), "Gemini");
  ASSERT_EQ(i18n::SERVICES.size(), 3u);
  EXPECT_EQ(i18n::SERVICES[0].code, "gemini");
  EXPECT_EQ(i18n::SERVICES[1].code, "flow");
  EXPECT_EQ(i18n::SERVICES[2].code, "bridge");
  EXPECT_EQ(i18n::DEFAULT_SERVICE, "bridge");
}

TEST(I18nPlural, ResolvesEachMarkerAgainstTheNearestNumberOfItsClause) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"1 camera(s)", "1 camera"},
      {"0 camera(s)", "0 cameras"},
      {"21 file(s)", "21 files"},
      {"10 file(s)", "10 files"},
      {"01 file(s)", "01 file"},
      {"001 file(s)", "001 file"},
      {"camera(s)", "cameras"},
      {"2 files, 1 error(s)", "2 files, 1 error"},
      {"1 file(s) · 3 folder(s)", "1 file · 3 folders"},
      {"1 camera(s) and 2 light(s)", "1 camera and 2 lights"},
      {"1 view. camera(s)", "1 view. cameras"},
      {"1.5 MB file(s)", "1.5 MB files"},
      {"camera(s): 1", "cameras: 1"},
      {"{n} camera(s)", "{n} cameras"},
      {"one file(s)", "one files"},
      // The other clause marks, the line break included.
      {"1 a; b(s)", "1 a; bs"},
      {"1 a? b(s)", "1 a? bs"},
      {"1 a! b(s)", "1 a! bs"},
      {"1 a\nb(s)", "1 a\nbs"},
      {"Cam1: 1 layer(s)", "Cam1: 1 layer"},
      {"Cam1: 2 layer(s)", "Cam1: 2 layers"},
      // Earlier markers stay inside the clause of a later one.
      {"1 a(s) b(s)", "1 a b"},
      {"(s)", "s"},
      // Text without a marker, Vietnamese included, passes unchanged.
      {"Đã chọn 1 vật", "Đã chọn 1 vật"},
      {"", ""},
      // Decimal digits of other scripts count; superscripts are no decimal digits.
      {"\u0661 file(s)", "\u0661 file"},
      {"\u00B9 file(s)", "\u00B9 files"},
      // Bytes that are not UTF-8 are carried over and never stop the walk.
      {"\xff" "1 file(s) \xe2\x80", "\xff" "1 file \xe2\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(i18n::plural(c.in), c.want) << c.in;
}

TEST(I18nLanguage, SavedLanguageIsReadOnceAtLoadAndOnlyViOrEnCount) {
  struct Case {
    const char* what;
    QVariant value;  // invalid = key absent
    const char* want;
  };
  const Case cases[] = {
      {"absent", QVariant(), "vi"},
      {"en", QStringLiteral("en"), "en"},
      {"vi", QStringLiteral("vi"), "vi"},
      {"upper case", QStringLiteral("EN"), "vi"},
      {"leading blank", QStringLiteral(" en"), "vi"},
      {"a language name", QStringLiteral("English"), "vi"},
      {"another code", QStringLiteral("fr"), "vi"},
      {"empty", QStringLiteral(""), "vi"},
      {"a list", QVariant(QStringList{QStringLiteral("en"), QStringLiteral("vi")}), "vi"},
      {"a number", QVariant(7), "vi"},
      {"bytes", QVariant(QByteArray("en")), "vi"},
  };
  for (const Case& c : cases) {
    restart_with_saved(c.value.isValid() ? &c.value : nullptr);
    EXPECT_EQ(i18n::_read_saved_lang(), c.want) << c.what;
    EXPECT_EQ(i18n::get_lang(), c.want) << c.what;
    EXPECT_EQ(i18n::current_lang(), c.want) << c.what;
  }

  // Read once: a later change of the store does not reach the loaded module.
  const QVariant en(QStringLiteral("en"));
  restart_with_saved(&en);
  EXPECT_EQ(i18n::get_lang(), "en");
  {
    orx::Settings s;
    s.set_str("language", "vi");
    s.sync();
  }
  EXPECT_EQ(i18n::get_lang(), "en");
  restart_with_saved(nullptr);
}

TEST(I18nLanguage, SetLangTakesOnlyViOrEnAndNeverWritesTheStore) {
  restart_with_saved(nullptr);
  ASSERT_EQ(i18n::get_lang(), "vi");
  ASSERT_TRUE(i18n::TRANSLATIONS().contains("camera_list"));
  EXPECT_EQ(i18n::t("camera_list"), "DANH SÁCH CAMERA");

  i18n::set_lang("en");
  EXPECT_EQ(i18n::get_lang(), "en");
  EXPECT_EQ(i18n::t("camera_list"), "CAMERA LIST");
  EXPECT_EQ(i18n::tq("camera_list"), QStringLiteral("CAMERA LIST"));

  for (const char* other : {"fr", "EN", "", "vi ", "english"}) {
    i18n::set_lang(other);
    EXPECT_EQ(i18n::get_lang(), "en") << other;
  }
  i18n::set_lang("vi");
  EXPECT_EQ(i18n::get_lang(), "vi");
  EXPECT_EQ(i18n::tq("camera_list"), QString::fromUtf8("DANH SÁCH CAMERA"));
  EXPECT_EQ(i18n::t("no_such_key_anywhere"), "no_such_key_anywhere");

  orx::Settings s;
  EXPECT_FALSE(s.contains("language"));
}

TEST(I18nTable, ReaderSkipsWhatIsNotARowAndSaysWhere) {
  std::vector<std::string> problems;
  const i18n::Table table = i18n::make_table(
      {{"01_a.jsonl",
        "[\"one\", \"Một\", \"One\"]\n"
        "\n"
        "[\"two\", \"Hai\"]\n"
        "[\"three\", \"Ba\", 3]\n"
        "{\"four\": 4}\n"
        "[\"Five\", \"Năm\", \"Five\"]\n"
        "[\"six\", \"Sáu\", \"Six\"\n"
        "[\"seven\", \"Bảy\", \"Seven\"]\r\n"
        "[\"eight\", \"\", \"Eight\"]\n"
        "[\"9nine\", \"Chín\", \"Nine\"]\n"
        "[\"bad_utf8\", \"\xff\", \"x\"]"},
       {"02_b.jsonl", "[\"one\", \"Một lần nữa\", \"One again\"]\n[\"ten\", \"Mười\", \"Ten\"]\n"}},
      &problems);

  std::vector<std::string> keys;
  for (const i18n::Row& r : table) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"one", "seven", "eight", "ten"}));
  EXPECT_EQ(table.find("one")->en, "One");  // the first row of a key is kept
  EXPECT_EQ(table.find("seven")->en, "Seven");
  EXPECT_EQ(table.find("missing"), nullptr);

  const std::vector<std::string> where = {"01_a.jsonl:2: blank line",        "01_a.jsonl:3: not an array",
                                          "01_a.jsonl:4: not an array",      "01_a.jsonl:5: not an array",
                                          "01_a.jsonl:6: bad key 'Five'",    "01_a.jsonl:7: not JSON",
                                          "01_a.jsonl:9: key 'eight' has no vi text",
                                          "01_a.jsonl:10: bad key '9nine'",  "01_a.jsonl:11: not JSON",
                                          "02_b.jsonl:1: key 'one' stands twice"};
  ASSERT_EQ(problems.size(), where.size());
  for (std::size_t i = 0; i < where.size(); ++i)
    EXPECT_EQ(problems[i].rfind(where[i], 0), 0u) << problems[i] << " should begin with " << where[i];
}

TEST(I18nTable, CompletenessWarningsNameTheMissingText) {
  const i18n::Table table = fixture_table();
  EXPECT_EQ(i18n::completeness_warnings(table),
            (std::vector<std::string>{"[ORX] i18n WARNING: key 'no_vi' missing vi",
                                      "[ORX] i18n WARNING: key 'no_text' missing vi"}));
  const i18n::Table en_missing = i18n::make_table({{"x", "[\"k\", \"Chỉ tiếng Việt\", \"\"]\n"}});
  EXPECT_EQ(i18n::completeness_warnings(en_missing),
            (std::vector<std::string>{"[ORX] i18n WARNING: key 'k' missing en"}));
}

TEST(I18nTable, CompletenessCheckWritesItsWarningsOnlyWhenVerbose) {
  const i18n::Table table = fixture_table();
  for (bool verbose : {false, true}) {
    orvex_log::DEBUG_VERBOSE = verbose;
    testing::internal::CaptureStdout();
    i18n::run_completeness_check(table);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, verbose ? "[ORX] i18n WARNING: key 'no_vi' missing vi\n"
                             "[ORX] i18n WARNING: key 'no_text' missing vi\n"
                           : "")
        << "verbose=" << verbose;
  }
  orvex_log::DEBUG_VERBOSE = false;
}

// The shipped table is complete: loading, verbose or not, writes nothing to the console.
TEST(I18nTable, LoadingWritesNothingToTheConsoleVerboseOrNot) {
  for (bool verbose : {false, true}) {
    orvex_log::DEBUG_VERBOSE = verbose;
    orx::loader::reset_for_tests();
    testing::internal::CaptureStdout();
    const std::size_t rows = i18n::TRANSLATIONS().size();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rows, 2431u);
    EXPECT_EQ(out, "") << "verbose=" << verbose;
    EXPECT_TRUE(i18n::completeness_warnings(i18n::TRANSLATIONS()).empty());
  }
  orvex_log::DEBUG_VERBOSE = false;
  EXPECT_TRUE(orx::loader::is_loaded("orvex_i18n"));
}
