// INTERIM: see orvex_aibrief_interim.h. These bodies follow the owning module's behaviour
// and go when it lands.
#include "ai_services/orvex_aibrief_interim.h"

#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"


#include <algorithm>
#include <map>

namespace orvex_aiproject {
namespace {

// The one-line form of a stored value: its text form, white space runs made one blank.
std::string one_line(const Json& v) {
  if (!orx::truthy(v)) return {};
  return orx::collapse_space(v.is_string() ? v.get<std::string>() : orx::text_of(v));
}

std::string text_at(const Json& record, const char* key) {
  const Json v = orx::get(record, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

template <std::size_t N>
bool one_of(const std::string& v, const std::array<std::string_view, N>& values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

}  // namespace

Json _space_of(const Json& data, std::string_view ai_id) {
  const Json cam = orx::get(orx::get(data, "cameras"), std::string(ai_id));
  const Json space = orx::get(orx::get(data, "spaces"), text_at(cam, "room"));
  return space.is_object() ? space : Json::object();
}

std::string context_mode(const Json& data, std::string_view ai_id) {
  std::string mode = text_at(_space_of(data, ai_id), "context_mode");
  if (mode.empty()) mode = text_at(orx::get(data, "settings"), "context_mode");
  if (mode.empty()) mode = CONTEXT_DEFAULT;
  return one_of(mode, CONTEXT_MODES) ? mode : std::string(CONTEXT_DEFAULT);
}

std::string project_context(const Json& data) {
  return orx::cp_left(one_line(orx::get(orx::get(data, "settings"), "context_text")), CONTEXT_MAX);
}

std::string space_context(const Json& data, std::string_view ai_id) {
  const std::string t = orx::cp_left(one_line(orx::get(_space_of(data, ai_id), "context")), CONTEXT_MAX);
  return t.empty() ? project_context(data) : t;
}

bool context_is_old(const Json& space) {
  return text_at(space, "context_by") == "ai" && orx::cp_len(one_line(orx::get(space, "context"))) > CONTEXT_KIND_MAX;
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

Json resolve_desc(const Json&, std::string_view, std::string_view, std::string_view, std::string_view, bool) {
  throw orx::RuntimeError("the description resolver is not available on this branch");
}

}  // namespace orvex_aiproject
