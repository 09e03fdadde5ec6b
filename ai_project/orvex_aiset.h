// Image sets of the AI project as every set view shows them: the displayed sets with their
// colours, a view's role and state code, own images and the images-per-view setting; then
// which followers a set draw draws and how long it takes, what making another image the key
// image does to the followers, the record that undoes a key swap, sets whose key camera left
// the scene, and the views that could join a set.
//
// A set entry is the record of one displayed set: `sid`, `name`, `hero` (the key camera),
// `v` (the key image), `light`, `sample` (the key camera is a sample record), `render_of`,
// `members` (the other cameras), `cams` (the key camera, then the members), `color` and
// `space` (the displayed set it was made from). The codes map takes an AI camera id to its
// state code. Plain functions over the project record; they change nothing.
#pragma once

#include "ai_project/orvex_aiproject.h"
#include "core/orx_json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_aiset {

using orx::Json;

// ---- View model ----

inline constexpr std::array<std::string_view, 8> SET_COLORS{"#4fc3f7", "#aed581", "#9575cd", "#ffb74d",
                                                            "#f06292", "#4dd0e1", "#dce775", "#a1887f"};
inline constexpr std::array<std::string_view, 9> CODES{"key",  "ok",   "drawing", "wait", "stale",
                                                       "redo", "none", "own",     "out"};
// Icon key per state code; "out" shows no icon.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> STATE_ICONS{{{"key", "anchor"},
                                                                                          {"ok", "state_ok"},
                                                                                          {"drawing", "state_drawing"},
                                                                                          {"wait", "state_wait"},
                                                                                          {"stale", "state_redo"},
                                                                                          {"redo", "state_redo"},
                                                                                          {"none", "state_none"},
                                                                                          {"own", "state_own"},
                                                                                          {"out", ""}}};
inline constexpr long long TRY_MAX = 4;  // the most images per view, and lights per "try lights" send
// A light list holding only this marker asks to draw the view on its own, not with its set.
inline constexpr std::string_view OWN = "__own__";

// The icon key of a state code; "" for anything else.
std::string_view state_icon(std::string_view code);
// Images drawn per view by a set draw: 1 until set_per_view changes it.
long long PER_VIEW();
// Sets PER_VIEW to n read as a whole number (true/false count 1, reals are cut, texts read as
// decimal); an unreadable or out-of-range value gives 1. Returns the new PER_VIEW.
long long set_per_view(const Json& n);
// The set's colour: its first eight characters as signed hexadecimal, else the sum of its code
// points, modulo the palette.
std::string set_color(const Json& sid);
// The key image's light: LIGHT_SAMPLE for a sample key camera, LIGHT_RENDER, a light variant id
// that still exists, or "".
std::string key_light(const Json& data, const std::string& hero, const Json& v);
// The displayed sets that have a stored record and a key image, in display order, as set
// entries {sid, name, hero, v, light, sample, render_of, members, cams, color, space}. Colours
// that clash go to the next free palette entry while one is left.
Json sets(const Json& data, const Json& names = nullptr);
// ("key" | "follower", entry) or ("out", null); `all_sets` null lists sets(data, names).
std::pair<std::string, Json> role(const Json& data, const std::string& cam_id, const Json& names = nullptr,
                                  const Json& all_sets = nullptr);
// Whether the camera's current image was drawn by its own job rather than with its set.
bool is_own(const Json& data, const std::string& cam_id);
// The state code of a view; `card` null reads as no image yet.
std::string code_of(std::string_view view_role, const orvex_aiproject::CardState* card = nullptr, bool busy = false,
                    bool own = false, bool wait = false);
// A reason text made to sit inside a sentence: blanks gone at both ends, the first character
// in lower case (null gives "").
std::string why_short(const Json& text);
// Every code of CODES, in that order, with how often it occurs; other values are not counted.
Json counts(const Json& codes);
// The name of the camera's set, white space collapsed, when it names a kind of room; else "".
std::string kind_name(const Json& data, const std::string& cam_id);

// ---- Draw plan, key swap and undo ----

inline constexpr std::array<std::string_view, 3> DRAW_CODES{"none", "stale", "redo"};
inline constexpr long long IMAGE_S = 30;  // seconds per AI image in the time estimate
inline constexpr long long DRAFT_S = 90;  // seconds per draft render
inline constexpr double UNDO_S = 600;     // seconds during which a key swap can be undone

using DrawPlan = std::vector<std::pair<Json, std::vector<std::string>>>;

struct SwapEffect {
  bool same = false;
  std::vector<std::string> stale, kept, drawing, own, none, rematch;
};

struct LostSet {
  std::string sid, name, hero, hero_name;
  long long v = 0;
  std::vector<std::string> cams;
};

// The members (never the key camera) whose code is one of DRAW_CODES; members without a code
// are not drawn.
std::vector<std::string> draw_list(const Json& one_set, const Json& codes);
DrawPlan draw_plan(const Json& all_sets, const Json& codes);
long long plan_count(const DrawPlan& plan);
// Minutes for `images` AI images and `drafts` draft renders, halves to even, at least 1.
// Counts are cut toward zero; NaN, infinities and numbers beyond the 64-bit range throw
// orx::ValueError, other values orx::TypeError.
long long minutes(const Json& images, const Json& drafts = 0);
SwapEffect swap_effect(const Json& one_set, const Json& codes, const std::string& hero, const Json& v,
                       bool rematch = false);
// {sid, hero, v, at}: the key image before a swap; `at` defaults to the wall clock.
Json undo_record(const Json& one_set, std::optional<double> now = std::nullopt);
bool undo_ok(const Json& record, std::optional<double> now = std::nullopt);
// Sets whose key camera is gone from the scene (`names`: AI camera id -> display name of the
// open scene's cameras; null gives no sets).
std::vector<LostSet> lost_sets(const Json& data, const Json& names);
std::vector<std::string> join_candidates(const Json& data, const std::string& cam_id, const Json& groups,
                                         const Json& names = nullptr);

}  // namespace orvex_aiset
