// INTERIM: the few services of the AI project (`orvex_aiproject`) that the brief composer
// calls, while that module is not on this branch. Each declaration has the signature and the
// behaviour its owning module gives it; when the owner lands, this file and its .cpp go, and
// `orvex_aibrief` includes the owner's header instead. Nothing else of the plug-in may
// include this file.
#pragma once

#include "ai_project/orvex_aiproject.h"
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

inline constexpr std::size_t CONTEXT_KIND_MAX = 60;

// Image sets: the camera's set and the surroundings choices that apply to it.
Json _space_of(const Json& data, std::string_view ai_id);
std::string context_mode(const Json& data, std::string_view ai_id = "");
std::string project_context(const Json& data);
std::string space_context(const Json& data, std::string_view ai_id);
bool context_is_old(const Json& space);
std::string space_context_kind(const Json& data, std::string_view ai_id);
std::string context_style(const Json& data, std::string_view ai_id = "");
std::string massing_mode(const Json& data, std::string_view ai_id = "");

// Not on this branch: the resolved description is made by the description resolver of the
// AI project, which has not landed. It raises orx::RuntimeError.
Json resolve_desc(const Json& data, std::string_view ai_id, std::string_view source = "", std::string_view option = "",
                  std::string_view lang = "en", bool own = false);

}  // namespace orvex_aiproject
