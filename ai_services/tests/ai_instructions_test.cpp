#include "ai_services/orvex_ai.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_ai;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string VIEWPORT_HEAD = "Source kind: shaded 3ds Max viewport with provisional materials.\n";
const std::string RENDER_HEAD = "Source kind: finished render that needs production-quality finishing.\n";
const std::string SUN_PROJECT = "Villa with warm afternoon sun on the terrace.";

// The light cases of a request, each compared as a whole text.
TEST(AiInstructions, RequestTextLightCases) {
  const std::string lighting = "Warm late light from the left.";
  const struct {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"lighting line given: no direction, no extra request, project rule without its light sentence",
       request_text("viewport", "golden", "16:9", 0, "Stone villa.", "", lighting, "add a pool"),
       VIEWPORT_HEAD + "Aspect ratio: 16:9.\nProject description (from the architect): Stone villa.\n" +
           "Stay consistent with the project description: never give a surface a colour or material that "
           "contradicts it. Never copy the project description itself into prompt_en; the application adds it. The "
           "project description only says what the design is: list only what this image shows, never water, a "
           "waterfall, a slope, surroundings or a part of the building because the project names it.\n" +
           "Lighting line (the application adds it to the prompt word for word; never repeat or reword it): " +
           lighting},
      {"viewport with a direction key, an extra request and a project that speaks of the sun",
       request_text("viewport", "rain", "16:9", 0, SUN_PROJECT, "", "", "more  trees"),
       VIEWPORT_HEAD + "Aspect ratio: 16:9.\nSelected direction (rain): Exterior variant: " +
           DIRECTION_TEXT.at("rain")[1] + "\n" +
           "Extra request from the architect (the application adds it to the prompt after your description, word "
           "for word; never copy or reword it in prompt_en): more trees\n" +
           NOTE_WINS_RULE_ + "\nProject description (from the architect): " + SUN_PROJECT + "\n" + PROJECT_RULE_ +
           "\n" + PROJECT_LIGHT_RULE_},
      {"viewport, no direction, project speaks of the sun",
       request_text("viewport", "none", "", 0, SUN_PROJECT),
       VIEWPORT_HEAD + "Aspect ratio: as the image.\nSelected direction (none): " + NO_DIRECTION_PROJECT_ +
           "\nProject description (from the architect): " + SUN_PROJECT + "\n" + PROJECT_RULE_ + "\n" +
           PROJECT_LIGHT_RULE_},
      {"viewport, no direction, project silent on the sun, with an extra request",
       request_text("viewport", "none", "4:3", 0, "Stone villa.", "", "", "evening please"),
       VIEWPORT_HEAD + "Aspect ratio: 4:3.\nSelected direction (none): " + NO_DIRECTION_ + "\n" +
           "Extra request from the architect (the application adds it to the prompt after your description, word "
           "for word; never copy or reword it in prompt_en): evening please\n" +
           NO_DIRECTION_RULE_ + "\nProject description (from the architect): Stone villa.\n" + PROJECT_RULE_},
      {"render: its level's text, never an extra request",
       request_text("render", "artistic", "1:1", 0, SUN_PROJECT, "", "", "make it snow"),
       RENDER_HEAD + "Aspect ratio: 1:1.\nSelected direction (artistic): " + RENDER_TEXT.at("artistic") +
           "\nProject description (from the architect): " + SUN_PROJECT + "\n" + PROJECT_RULE_ + "\n" +
           PROJECT_LIGHT_RULE_},
      {"a lighting line of blanks counts as none",
       request_text("viewport", "none", "", 0, "", "", "   ", ""),
       VIEWPORT_HEAD + "Aspect ratio: as the image.\nSelected direction (none): " + NO_DIRECTION_ + "\n" +
           NO_DIRECTION_RULE_},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(AiInstructions, RequestTextOtherLines) {
  // The example: viewport, "rain", 16:9, an extra request, nothing else: five lines.
  const std::string rain = request_text("viewport", "rain", "16:9", 0, "", "", "", "wet street");
  EXPECT_EQ(std::count(rain.begin(), rain.end(), '\n'), 4);
  EXPECT_THAT(rain, EndsWith(NOTE_WINS_RULE_));
  // Context level only: no project line, the level line appended.
  const std::string level = request_text("viewport", "day", "", 0, "Context level: keep.");
  EXPECT_THAT(level, Not(HasSubstr("Project description")));
  EXPECT_THAT(level, EndsWith("\nContext level: keep."));
  // Rooms: interior adds the room rule, exterior or unmarked adds nothing.
  EXPECT_THAT(request_text("viewport", "day", "", 0, "", "Living room (living room)"),
              EndsWith("\nRoom (from the architect's project): Living room (living room)\n" + ROOM_RULE_));
  EXPECT_EQ(request_text("viewport", "day", "", 0, "", "Garden (exterior view)"), request_text("viewport", "day", ""));
  EXPECT_EQ(request_text("viewport", "day", "", 0, "", "Living room"), request_text("viewport", "day", ""));
  // The shorter request's line comes last.
  EXPECT_THAT(request_text("viewport", "day", "", 612),
              EndsWith("\nYour previous description had 612 characters. Write prompt_en again in at most 400 "
                       "characters, keeping the most important elements."));
  EXPECT_THAT(request_text("viewport", "day", ""), Not(HasSubstr("previous description")));
  EXPECT_THAT(request_text("viewport", "day", ""), Not(EndsWith("\n")));
  // An unknown source and option are normalised first.
  EXPECT_EQ(request_text("photo", "dusk", ""), request_text("viewport", "none", ""));
}

TEST(AiInstructions, SystemTextVariants) {
  const std::string render = system_text("render", "", "en", false, true);
  EXPECT_THAT(render, HasSubstr("each with its form, its place in the frame and its colour and finish as seen."));
  EXPECT_THAT(render, HasSubstr("2) The image is a render: name materials only when they are clearly visible. "));
  EXPECT_THAT(render, Not(HasSubstr("Flat backgrounds")));
  const std::string surfaces = system_text("viewport", "", "en", false, true);
  EXPECT_THAT(surfaces, HasSubstr("2) The image is a viewport whose colours are placeholders"));
  EXPECT_THAT(surfaces, HasSubstr("each with its form and its place in the frame. "));
  EXPECT_THAT(system_text("viewport", "", "en", true), HasSubstr("provisional: write 'warm wood-toned'"));
  EXPECT_THAT(system_text("viewport", "", "en", false), HasSubstr("viewport colours are provisional. 3) Then"));
  EXPECT_THAT(system_text("viewport", "light", "en"),
              StartsWith("You are the Orvex architectural prompt editor. You receive one image of an architectural "
                         "scene from a 3ds Max camera and its source kind. "));
  EXPECT_THAT(system_text("viewport", "light", "en"), HasSubstr("semicolons and nothing after it; at most 450"));
  EXPECT_THAT(system_text("viewport", "", "vi", true),
              HasSubstr("laminate), one paragraph: the elements as one list separated by semicolons, then the light "
                        "sentence of rule 3; at most 450 characters, a hard limit. Count before answering"));
  EXPECT_THAT(system_text("viewport", "", "en", true), HasSubstr("at most 60 words in total (hard limit: 450"));
  EXPECT_EQ(system_text("viewport", "", "fr"), system_text("viewport", "", "en"));
  EXPECT_THAT(system_text("viewport", "", "vi"), HasSubstr("a short phrase, in Vietnamese with full diacritics, naming"));
  EXPECT_THAT(system_text("viewport"), EndsWith("'interior' when it is taken inside a room."));
}

}  // namespace
