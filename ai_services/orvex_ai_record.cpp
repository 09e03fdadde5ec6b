// The per-camera AI record kept under "ai_prompt" in the camera's data record: its cleaner
// (every reader and the one writer go through it), the full prompt it stands for, why it may be
// stale, and the render file signature that tells whether the source render changed.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"

#include <sys/stat.h>

#include <algorithm>

namespace orvex_ai {

namespace {

using detail::as_text;

template <std::size_t N>
bool member(const std::array<std::string_view, N>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// The last component of a text read as a Windows path: after the last "\" or "/", or after a
// drive prefix such as "C:".
std::string win_basename(std::string p) {
  if (p.size() >= 2 && p[1] == ':') p.erase(0, 2);
  const auto sep = p.find_last_of("\\/");
  return sep == std::string::npos ? p : p.substr(sep + 1);
}

bool current_schema(const Json& v) { return v.is_number() && v.get<double>() == RECORD_SCHEMA; }

bool all_of(std::string_view s, bool (*ok)(char)) { return std::all_of(s.begin(), s.end(), ok); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

std::string clean_view_sig(const Json& v) {
  const std::string s = orx::py_lower(orx::py_strip(as_text(v)));
  return s.size() >= 8 && s.size() <= 64 && all_of(s, is_lower_hex) ? s : std::string();
}

std::string closed(const Json& v, std::string_view a, std::string_view b, std::string_view c = {}) {
  const std::string s = orx::py_lower(orx::py_strip(as_text(v)));
  return !s.empty() && (s == a || s == b || (!c.empty() && s == c)) ? s : std::string();
}

}  // namespace

Json camera_ai_record(const Json& app_data) {
  const Json raw = app_data.is_object() ? orx::get(app_data, std::string(AI_APPDATA_KEY)) : Json();
  if (!raw.is_object()) return Json::object();
  const std::string text = orx::py_strip(as_text(orx::get(raw, "text")));
  if (text.empty()) return Json::object();
  const auto [source, option] = normalize_choice(as_text(orx::get(raw, "source")), as_text(orx::get(raw, "option")));
  const Json at = orx::get(raw, "at");
  const auto at_value = at.is_string() || at.is_number() || at.is_boolean() ? orx::py_int(at) : std::nullopt;

  Json out = Json::object();
  out["text"] = orx::cp_left(text, RECORD_MAX_CHARS);
  out["explain"] = orx::cp_left(orx::collapse_space(as_text(orx::get(raw, "explain"))), 600);
  out["source"] = source;
  out["option"] = option;
  out["extra"] = clean_extra(as_text(orx::get(raw, "extra")));
  out["model"] = orx::cp_left(as_text(orx::get(raw, "model")), 64);
  out["at"] = at_value.value_or(0);
  out["lang"] = normalize_lang(as_text(orx::get(raw, "lang")));
  out["image"] = orx::cp_left(win_basename(as_text(orx::get(raw, "image"))), 255);
  if (as_text(orx::get(raw, "stale")) == orvex_appdata::PROMPT_COPIED) out["stale"] = orvex_appdata::PROMPT_COPIED;
  if (as_text(orx::get(raw, "redo_src")) == "viewport") out["redo_src"] = "viewport";
  if (orx::get(raw, "no_draft_hint") == Json(true)) out["no_draft_hint"] = true;
  if (orx::get(raw, "edited") == Json(true)) out["edited"] = true;
  const std::string src_file = orx::cp_left(win_basename(as_text(orx::get(raw, "src_file"))), 255);
  if (!current_schema(orx::get(raw, "schema"))) {
    if (!src_file.empty()) out["src_file"] = src_file;
    return out;
  }
  const std::string ratio = as_text(orx::get(raw, "ratio"));
  out["schema"] = RECORD_SCHEMA;
  out["ratio"] = member(RATIOS, ratio) ? ratio : std::string();
  out["src_file"] = src_file;
  out["render_file"] = clean_render_file(orx::get(raw, "render_file"));
  out["render_sig"] = clean_render_sig(orx::get(raw, "render_sig"));
  if (const auto sig = clean_view_sig(orx::get(raw, "view_sig")); !sig.empty()) out["view_sig"] = sig;
  const Json frame_v = orx::get(raw, "in_frame");
  if (const auto f = closed(frame_v, FRAME_VALUES[0], FRAME_VALUES[1], FRAME_VALUES[2]); !f.empty()) out["in_frame"] = f;
  if (const auto p = closed(orx::get(raw, "place"), PLACE_VALUES[0], PLACE_VALUES[1]); !p.empty()) out["place"] = p;
  if (const Json e = orx::get(raw, "empty"); e.is_string()) {
    if (const auto cleaned = clean_empty(e.get<std::string>()); !cleaned.empty()) out["empty"] = cleaned;
  }
  if (as_text(orx::get(raw, "part_a")) == PART_A_KEEP) out["part_a"] = std::string(PART_A_KEEP);
  return out;
}

std::string clean_render_file(const Json& value) {
  std::string t = as_text(value);
  std::replace(t.begin(), t.end(), '/', '\\');
  t = orx::py_strip(t);
  if (t.empty() || orx::cp_len(t) >= 256 || t.find_first_of(":~") != std::string::npos || t[0] == '\\') return {};
  std::vector<std::string> pieces;
  for (std::size_t from = 0; from <= t.size();) {
    const auto at = t.find('\\', from);
    std::string piece = t.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!piece.empty()) pieces.push_back(std::move(piece));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  if (pieces.empty() || pieces.size() > 2) return {};
  for (const auto& p : pieces) {
    if (p == "." || p == "..") return {};
    const char first = p.front(), last = p.back();
    if (first == ' ' || first == '.' || last == ' ' || last == '.') return {};
  }
  const std::string& name = pieces.back();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  if (!member(READABLE_EXTS, orx::py_lower(name.substr(dot)))) return {};
  return pieces.size() == 1 ? pieces[0] : pieces[0] + "\\" + pieces[1];
}

std::string render_sig(const std::string& path) {
  struct stat st {};
  if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(static_cast<long long>(st.st_size)) + ":" + std::to_string(static_cast<long long>(st.st_mtim.tv_sec));
}

std::string clean_render_sig(const Json& value) {
  const std::string s = orx::py_strip(as_text(value));
  const auto colon = s.find(':');
  if (colon == std::string::npos) return {};
  const std::string_view a = std::string_view(s).substr(0, colon), b = std::string_view(s).substr(colon + 1);
  auto ok = [](std::string_view d) { return !d.empty() && d.size() <= 15 && all_of(d, is_digit); };
  return ok(a) && ok(b) ? s : std::string();
}

bool render_changed(const Json& record, const std::string& path) {
  const std::string stored = clean_render_sig(orx::get(record, "render_sig"));
  const std::string now = path.empty() ? std::string() : render_sig(path);
  return as_text(orx::get(record, "source")) == "render" && !stored.empty() && !now.empty() && stored != now;
}

bool render_file_matches(const std::string& path, const Json& sig) {
  const std::string cleaned = clean_render_sig(sig);
  return !cleaned.empty() && render_sig(path) == cleaned;
}

std::string record_text(const Json& record) {
  if (!record.is_object() || record.empty()) return {};
  if (current_schema(orx::get(record, "schema"))) {
    const std::string lang = orx::get(record, "lang").is_null() ? std::string("en") : as_text(orx::get(record, "lang"));
    return compose(as_text(orx::get(record, "text")), as_text(orx::get(record, "extra")),
                   as_text(orx::get(record, "source")), as_text(orx::get(record, "option")),
                   as_text(orx::get(record, "ratio")), lang);
  }
  return as_text(orx::get(record, "text"));
}

std::string stale_reason(const Json& record, bool in_project) {
  if (!record.is_object() || orx::py_strip(as_text(orx::get(record, "text"))).empty()) return {};
  if (as_text(orx::get(record, "stale")) == orvex_appdata::PROMPT_COPIED) return orvex_appdata::PROMPT_COPIED;
  if (in_project && !current_schema(orx::get(record, "schema"))) return std::string(STALE_OLD_FORMAT);
  return {};
}

std::optional<bool> set_camera_ai_record(long long handle, const Json& record) {
  using orvex_runtime::rt;
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  Json clean = Json::object();
  if (orx::truthy(record)) clean = camera_ai_record(Json{{std::string(AI_APPDATA_KEY), record}});
  try {
    const auto node = rt.call("getAnimByHandle", handle);
    if (node.is_none()) return false;
    const auto deleted = rt.call("isDeleted", node);
    if (deleted.is_bool() ? deleted.as_bool() : (deleted.is_number() && deleted.as_number() != 0)) return false;
    return orvex_appdata::_set_app_data(node, Json{{std::string(AI_APPDATA_KEY), clean}});
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Failed to save camera AI prompt: ") + e.what());
  }
  return false;
}

}  // namespace orvex_ai
