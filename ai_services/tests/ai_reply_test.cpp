#include "ai_services/orvex_ai.h"
#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_ai;
using orx::Json;

std::string kind_of_parse(const std::string& text) {
  try {
    _parse_json_text(text);
    return "ok";
  } catch (const ReplyError& e) {
    return e.kind;
  }
}

Json gemini_reply(const std::string& text) {
  return orx::loads(R"({"candidates": [{"content": {"parts": [{"text": )" + orx::dumps(Json(text)) + "}]}}]}");
}

TEST(AiReply, FindsTheAnswerObject) {
  const auto [p, e] = _parse_json_text("{\"prompt_en\": \"A villa\\n with  pool\", \"explain_vi\": \" Nhấn  mạnh \"}");
  EXPECT_EQ(p, "A villa with pool");
  EXPECT_EQ(e, "Nhấn mạnh");
  EXPECT_EQ(_parse_json_text("```json\n{\"prompt_en\": \"x\"}\n```").first, "x");
  EXPECT_EQ(_parse_json_text("Here it is: {\"prompt_en\": \"y\"} hope it helps").first, "y");
  EXPECT_EQ(_parse_json_text("{\"prompt_en\": \"z\"}").second, "");

  const struct {
    const char* text;
    const char* kind;
  } cases[] = {
      {"[{\"prompt_en\": \"x\"}]", "bad_reply"},  // parses whole: no brace span tried
      {"\"{\\\"prompt_en\\\": \\\"x\\\"}\"", "bad_reply"},
      {"{\"prompt_en\": \"   \"}", "bad_reply"},
      {"{\"explain_vi\": \"x\"}", "bad_reply"},
      {"no object here", "bad_reply"},
      {"} backwards {", "bad_reply"},
      {"", "bad_reply"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_of_parse(c.text), c.kind) << c.text;
}

TEST(AiReply, FramingFactsAreClosedSets) {
  const Json whole = gemini_reply(R"({"prompt_en": "x", "in_frame": " Whole ", "place": "INTERIOR", "empty": 7})");
  EXPECT_EQ(reply_frame(whole), "whole");
  EXPECT_EQ(reply_place(whole), "interior");
  EXPECT_EQ(reply_empty(whole), "");
  const Json odd = gemini_reply(R"({"prompt_en": "x", "in_frame": "most", "empty": " flat  sky "})");
  EXPECT_EQ(reply_frame(odd), "");
  EXPECT_EQ(reply_place(odd), "");
  EXPECT_EQ(reply_empty(odd), "flat sky");
  EXPECT_EQ(reply_frame(Json("garbage")), "");
  EXPECT_EQ(reply_frame(Json::object()), "");
  EXPECT_EQ(reply_frame(orx::loads(R"({"candidates": "oops"})")), "");
  // Gemini thinking parts are skipped; Claude reads text blocks only.
  const Json thinking = orx::loads(
      R"({"candidates": [{"content": {"parts": [{"text": "{\"in_frame\": \"none\"}", "thought": true},
                                                 {"text": "{\"in_frame\": \"part\"}"}]}}]})");
  EXPECT_EQ(reply_frame(thinking), "part");
  const Json claude = orx::loads(
      R"({"content": [{"type": "thinking", "text": "{\"place\": \"interior\"}"},
                      {"type": "text", "text": "{\"place\": \"exterior\"}"}]})");
  EXPECT_EQ(reply_place(claude, true), "exterior");
  const std::string long_phrase = "flat sky above. " + std::string(100, 'a') + " " + std::string(200, 'b');
  EXPECT_LE(orx::cp_len(reply_empty(gemini_reply(Json{{"prompt_en", "x"}, {"empty", long_phrase}}.dump()))), 161u);
}

TEST(AiReply, TrimToSentence) {
  // 300 characters, period of the last ". " inside the first 160 at position 120.
  std::string text = std::string(120, 'a') + ". " + std::string(40, 'b') + " " + std::string(137, 'c');
  ASSERT_EQ(orx::cp_len(text), 300u);
  EXPECT_EQ(trim_to_sentence(text, 160), std::string(120, 'a') + ".");

  // The only sentence end lies before half the limit: cut at the last word instead.
  std::string early = std::string(50, 'a') + ". " + std::string(60, 'b') + ", " + std::string(30, 'c') + " " +
                      std::string(100, 'd');
  EXPECT_EQ(trim_to_sentence(early, 160), std::string(50, 'a') + ". " + std::string(60, 'b') + ", " +
                                              std::string(30, 'c') + ".");
  const std::string limit_text(160, 'x');
  EXPECT_EQ(trim_to_sentence(limit_text, 160), limit_text);
  EXPECT_EQ(trim_to_sentence(std::string(200, 'w'), 160), std::string(160, 'w') + ".");
  const std::string ends_with_mark = "Short. " + std::string(152, 'y') + "!";  // the cut is these 160
  EXPECT_EQ(trim_to_sentence(ends_with_mark + " more words", 160), ends_with_mark);
  EXPECT_EQ(trim_to_sentence("", 160), "");
  EXPECT_EQ(trim_to_sentence(std::string(600, 'k')).size(), 513u);  // default limit 512
  // Characters, not bytes: 200 Vietnamese letters cut to 160 characters.
  std::string vi;
  for (int i = 0; i < 200; ++i) vi += "ắ";
  EXPECT_EQ(orx::cp_len(trim_to_sentence(vi, 160)), 161u);
  EXPECT_EQ(clean_empty(" a \n b "), "a b");
}

}  // namespace
