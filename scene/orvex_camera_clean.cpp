// Group names and notes in their one stored form.
#include "core/orx_text.h"
#include "scene/orvex_camera.h"

namespace orvex_camera {

namespace {

// The key's value as text; empty for no record, no key, a false value or a failure.
std::string value_text(const Json& app_data, const char* key) {
  try {
    if (!app_data.is_object()) return {};
    const Json v = orx::get(app_data, key);
    if (!orx::truthy(v)) return {};
    return orx::text_of(v);
  } catch (...) {
    return {};
  }
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

}  // namespace

std::string camera_group_name(const Json& app_data) {
  const std::string raw = value_text(app_data, "group");
  // Every run of white space (Python's definition) becomes one blank; the ends go.
  return orx::cp_left(orx::collapse_space(raw), GROUP_NAME_MAX);
}

std::string camera_note_text(const Json& app_data) {
  std::string text = value_text(app_data, "note");
  text = replace_all(std::move(text), "\r\n", "\n");
  text = replace_all(std::move(text), "\r", "\n");
  return orx::cp_left(orx::py_rstrip(text), NOTE_MAX_CHARS);
}

}  // namespace orvex_camera
