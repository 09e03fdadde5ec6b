// The surroundings choices of a camera's image set as the brief composer reads them: the
// context mode, the set's or the project's context text, its style and its massing choice.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

namespace orvex_aiproject {

using detail::text_at;

Json _space_of(const Json& data, std::string_view ai_id) {
  const Json& space = field(field(data, "spaces"), text_at(detail::camera_at(data, ai_id), "room"));
  return space.is_object() ? space : Json::object();
}

std::string context_mode(const Json& data, std::string_view ai_id) {
  std::string mode = text_at(_space_of(data, ai_id), "context_mode");
  if (mode.empty()) mode = text_at(field(data, "settings"), "context_mode");
  return one_of(mode, CONTEXT_MODES) ? mode : std::string(CONTEXT_DEFAULT);
}

std::string project_context(const Json& data) {
  return orx::cp_left(_line(field(field(data, "settings"), "context_text"), NO_LIMIT), CONTEXT_MAX);
}

std::string space_context(const Json& data, std::string_view ai_id) {
  const std::string t = orx::cp_left(_line(field(_space_of(data, ai_id), "context"), NO_LIMIT), CONTEXT_MAX);
  return t.empty() ? project_context(data) : t;
}

bool context_is_old(const Json& space) {
  return text_at(space, "context_by") == "ai" && orx::cp_len(_line(field(space, "context"), NO_LIMIT)) > CONTEXT_KIND_MAX;
}

std::string space_context_kind(const Json& data, std::string_view ai_id) {
  return context_is_old(_space_of(data, ai_id)) ? project_context(data) : space_context(data, ai_id);
}

std::string context_style(const Json& data, std::string_view ai_id) {
  const std::string s = text_at(_space_of(data, ai_id), "context_style");
  return one_of(s, CONTEXT_STYLES) ? s : std::string();
}

std::string massing_mode(const Json& data, std::string_view ai_id) {
  const std::string m = text_at(_space_of(data, ai_id), "massing");
  return one_of(m, MASSING_MODES) ? m : std::string(MASSING_DEFAULT);
}

}  // namespace orvex_aiproject
