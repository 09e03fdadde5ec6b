// INTERIM: the few services of the AI project (`orvex_aiproject`) that the brief composer
// calls, while that module is not on this branch. Each declaration has the signature and the
// behaviour its owning module gives it; when the owner lands, this file and its .cpp go, and
// `orvex_aibrief` includes the owner's header instead. Nothing else of the plug-in may
// include this file.
#pragma once

#include "core/orx_error.h"
#include "core/orx_json.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_aiproject {

using orx::Json;

inline constexpr std::size_t CONTEXT_MAX = 300;
inline constexpr std::size_t SKY_MAX = 300;
inline constexpr std::size_t REQUEST_MAX = 400;
inline constexpr std::size_t CONTEXT_KIND_MAX = 60;
inline constexpr std::array<std::string_view, 2> PLACE_VALUES{"interior", "exterior"};
inline constexpr std::array<std::string_view, 5> REF_GROUPS{"style", "light", "material", "tone", "furniture"};
inline constexpr std::array<std::string_view, 2> CONTEXT_MODES{"keep", "add"};
inline constexpr const char* CONTEXT_DEFAULT = "add";
inline constexpr std::array<std::string_view, 3> CONTEXT_STYLES{"garden", "dalat", "sea"};
inline constexpr std::array<std::string_view, 2> MASSING_MODES{"finish", "keep"};
inline constexpr const char* MASSING_DEFAULT = "finish";
inline constexpr const char* LIGHT_RENDER = "render";

// Image sets: the camera's set and the surroundings choices that apply to it.
Json _space_of(const Json& data, std::string_view ai_id);
std::string context_mode(const Json& data, std::string_view ai_id = "");
std::string project_context(const Json& data);
std::string space_context(const Json& data, std::string_view ai_id);
bool context_is_old(const Json& space);
std::string space_context_kind(const Json& data, std::string_view ai_id);
std::string context_style(const Json& data, std::string_view ai_id = "");
std::string massing_mode(const Json& data, std::string_view ai_id = "");
bool summary_fresh(const Json& data);

// The value as collapsed text without the field's own label echoed at its start.
std::string strip_label_echo(const Json& value, std::string_view key);

// Text for word matching: case-folded, "đ" as "d", without diacritics, the characters
// "_-.#()/" as blanks, white space collapsed.
std::string _fold(const Json& text);
// One suggestion {text, label, why} from an answer element, or nothing.
std::optional<Json> _clean_suggest_item(const Json& raw);
inline constexpr std::size_t SUGGEST_TEXT_MAX = 110;
inline constexpr std::size_t SUGGEST_WHY_MAX = 140;
inline constexpr std::size_t LIGHT_NAME_MAX = 40;

// Not on this branch: the view kind of a camera and the resolved description are made by the
// description resolver of the AI project, which has not landed. Both raise orx::RuntimeError.
std::string view_kind(const Json& data, std::string_view ai_id);
bool _is_exterior(const Json& data, std::string_view ai_id);
std::string room_kind(const Json& name);
Json spaces(const Json& data, const Json& names = nullptr);
Json resolve_desc(const Json& data, std::string_view ai_id, std::string_view source = "", std::string_view option = "",
                  std::string_view lang = "en", bool own = false);

}  // namespace orvex_aiproject
