// Writers of a set's surroundings choices: the context mode of a set or of the project, the
// style and massing picks, and the set's surroundings text with its author and anchor mark.
// Each runs its change under the project lock on a freshly read record; a set id that names
// no set or a value outside its list changes nothing.
#include "ai_project/orvex_aiproject_p.h"

namespace orvex_aiproject {

using detail::text_at;

namespace {

Json* space_at(Json& data, const std::string& sid) {
  Json* space = member_of(data["spaces"], sid);
  return space && space->is_object() ? space : nullptr;
}

}  // namespace

ProjectResult set_context_mode(const std::string& folder, const std::string& mode, const std::string& sid) {
  return update_project(folder, [&](Json& data) {
    if (!sid.empty()) {
      Json* space = space_at(data, sid);
      if (!space || !(mode.empty() || one_of(mode, CONTEXT_MODES))) return false;
      if (text_at(*space, "context_mode") == mode) return false;
      (*space)["context_mode"] = mode;  // "": the set follows the project again
      return true;
    }
    if (!one_of(mode, CONTEXT_MODES)) return false;
    Json& settings = data["settings"];
    if (text_at(settings, "context_mode") == mode) return false;
    settings["context_mode"] = mode;
    return true;
  });
}

ProjectResult _set_space_choice(const std::string& folder, const std::string& sid, const std::string& key,
                                const std::string& value, const std::vector<std::string_view>& allowed) {
  const bool listed = std::find(allowed.begin(), allowed.end(), value) != allowed.end();
  return update_project(folder, [&](Json& data) {
    Json* space = space_at(data, sid);
    if (!space || !(listed || value.empty())) return false;
    if (text_at(*space, key) == value) return false;
    if (value.empty())
      space->erase(key);
    else
      (*space)[key] = value;
    return true;
  });
}

ProjectResult set_context_style(const std::string& folder, const std::string& sid, const Json& style) {
  return _set_space_choice(folder, sid, "context_style", text_or_empty(style),
                           {CONTEXT_STYLES.begin(), CONTEXT_STYLES.end()});
}

ProjectResult set_massing(const std::string& folder, const std::string& sid, const Json& mode) {
  return _set_space_choice(folder, sid, "massing", text_or_empty(mode), {MASSING_MODES.begin(), MASSING_MODES.end()});
}

ProjectResult set_space_context(const std::string& folder, const std::string& sid, const Json& text,
                                std::string_view by, const Json& anchor) {
  const std::string new_text = _line(text, CONTEXT_MAX);
  const std::string new_by = one_of(by, CONTEXT_BY) && !new_text.empty() ? std::string(by) : "";
  std::string new_anchor;
  if (new_by == "ai" && anchor.is_array() && anchor.size() >= 2) new_anchor = context_anchor_mark(anchor[0], anchor[1]);
  return update_project(folder, [&](Json& data) {
    Json* space = space_at(data, sid);
    if (!space) return false;
    if (text_at(*space, "context") == new_text && text_at(*space, "context_by") == new_by &&
        text_at(*space, "context_anchor") == new_anchor)
      return false;
    (*space)["context"] = new_text;
    (*space)["context_by"] = new_by;
    (*space)["context_anchor"] = new_anchor;
    return true;
  });
}

}  // namespace orvex_aiproject
