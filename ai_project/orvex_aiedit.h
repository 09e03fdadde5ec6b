// AI edits of image versions: the edit record stored with a version, the line of versions an
// edit was made from, the user's edit request and the instruction text sent with it.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_aiedit {

using orx::Json;

inline constexpr std::array<std::string_view, 3> KINDS{"full", "region", "adjust"};
inline constexpr std::size_t REQUEST_MAX = 500;
inline constexpr long long VERSION_MAX = 999;
inline constexpr std::size_t CHAIN_MAX = 12;
inline constexpr double SHAPE_TOL = 0.03;
inline constexpr std::array<std::string_view, 1> MASK_EXTS{".png"};
inline constexpr std::array<int, 2> COUNTS{1, 2};
inline constexpr const char* SRC = "ai";
inline constexpr std::array<std::string_view, 4> EDIT_LINES{
    "Use the first image (source.png) as the source to edit.",
    "Edit this source according to the user request: \"%s\".",
    "Make only the changes needed for this request. Keep unrelated content unchanged.",
    "Return one complete edited source image with the same framing.",
};
inline constexpr std::string_view KEEP_LINE =
    "Unless the request explicitly asks for it, keep every existing building exactly as in the source: same shape, "
    "proportions, position, facades, openings and materials. Do not add any new building, structure or extension "
    "anywhere in the image.";
// Chip words by view kind; any other kind takes the entry of the empty kind.
inline constexpr std::array<std::pair<std::string_view, std::array<std::string_view, 4>>, 4> CHIPS{{
    {"exterior", {"people", "shrubs", "ground", "warp"}},
    {"aerial", {"people", "shrubs", "ground", "warp"}},
    {"interior", {"clutter", "floor", "plant", "warp"}},
    {"", {"people", "shrubs", "material", "warp"}},
}};

// A version number 1..VERSION_MAX read from any value, else 0.
long long _v(const Json& value);
std::string clean_request(const Json& text);
std::string prompt(const Json& request, bool keep = false);
Json clean(const Json& raw);
long long of(const Json& version);
bool is_edit(const Json& version);
// (number, version or null) from `v` back along the versions it was made from.
std::vector<std::pair<long long, Json>> chain(const Json& versions, const Json& v);
bool shape_ok(const Json& want_w, const Json& want_h, const Json& w, const Json& h, double tol = SHAPE_TOL);
std::vector<std::pair<std::string, std::string>> chips(std::string_view kind);
std::string add_words(const Json& current, const Json& words);

// Installs `clean` as the AI project's cleaner of version edits.
void load();

}  // namespace orvex_aiedit
