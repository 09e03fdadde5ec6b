// Image sets of the AI project: which followers a set draw draws and how long it takes, what
// making another image the key image does to the followers, the record that undoes a key
// swap, sets whose key camera left the scene, and the views that could join a set.
//
// A set entry is the record of one displayed set: `sid`, `name`, `hero` (the key camera),
// `v` (the key image), `sample` (the key camera is a sample record), `members` (the other
// cameras) and `cams` (the key camera, then the members). The codes map takes an AI camera id
// to its state code. Plain functions over the project record; they change nothing.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_aiset {

using orx::Json;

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
