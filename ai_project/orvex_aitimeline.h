// The timeline of one AI image: how a Render AI image was made (source image, prompt, sending
// to the bridge, drawing, images taken in). The record is stored as the `flow` of an image
// version; this module cleans it, models its five steps and writes their display lines.
// Pure functions: they read only the wall clock and the local time zone.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex_aitimeline {

using orx::Json;

inline constexpr std::array<const char*, 5> STEPS{"src", "prompt", "sent", "drawn", "in"};
inline constexpr const char* DONE = "done";
inline constexpr const char* NOW = "now";
inline constexpr const char* TODO = "todo";
inline constexpr const char* FAIL = "fail";
inline constexpr std::array<const char*, 7> SRC_KINDS{"viewport", "test_render", "batch", "file",
                                                      "render",   "draft_render", "ai"};
inline constexpr std::array<const char*, 8> _INTS{"src_at", "prompt_at", "sent_at", "done_at", "in_at", "k", "n", "v"};
inline constexpr std::array<const char*, 3> ENGINES{"gemini", "flow", "bridge"};
inline constexpr std::array<const char*, 6> CHECK_KEYS{"median", "spread", "std", "clip", "black", "same"};
inline constexpr std::array<const char*, 5> CHECK_STATES{"", "dark", "bright", "flat", "blank"};
inline constexpr std::size_t ANCHOR_MAX = 80;

// The mark of a step state: ✓ ● ○ ✕.
std::string mark_of(std::string_view state);

// A whole number >= 0: empty or unreadable values, fractions in texts and negatives read as 0.
long long _int(const Json& value);
// A new VersionTimeline holding only the valid fields, in their fixed order.
Json clean_record(const Json& raw);
// A new SourceCheckSummary, or an empty record.
Json src_check(const Json& raw);
// "%H:%M" of `at` in local time; "" when it reads as 0.
std::string clock_hm(const Json& at);
// Whole minutes, ":", two-digit seconds ("0:00" for 0).
std::string _clock(const Json& seconds);

struct TimelineStep {
  std::string key;
  std::string state;
  Json extra = Json::object();  // "drawn" only: `clock` while drawing, `secs` once done
};
// The five steps in the order of STEPS. `now` defaults to the wall clock; `drawing_s` is the
// drawing time so far when the caller knows it.
std::vector<TimelineStep> steps(const Json& record, std::optional<double> now = std::nullopt,
                                std::optional<double> drawing_s = std::nullopt);

struct TimelineLine {
  std::string mark;
  std::string text;
  std::string state;
};
// The translation lookup: the template of a key in the user's language, "{svc}" filled.
using Words = std::function<std::string(std::string_view key)>;
std::vector<TimelineLine> lines(const Json& record, const Words& words, std::optional<double> now = std::nullopt,
                                std::optional<double> drawing_s = std::nullopt);

// Installs clean_record as the AI project's timeline cleaner.
void load();

}  // namespace orvex_aitimeline
