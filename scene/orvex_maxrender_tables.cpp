// The render watcher's fixed tables: the verdict rules, the one-line failure texts, the cuts
// of a transform and of a test render's path, and the run record's fixed lookups.
#include "scene/orvex_maxrender.h"

#include "core/orx_error.h"

namespace orvex_maxrender {

namespace {

bool set(const Json& run, const char* key) { return orx::get(run, key) == Json(true); }

// An absent or empty value compares as an empty pair.
Json pair_or_empty(const Json& run, const char* key) {
  const Json v = orx::get(run, key);
  return orx::truthy(v) ? v : Json::array();
}

}  // namespace

const std::array<VerdictRule, 12> VERDICTS{{
    {"skip", "own", [](const Json& r) { return set(r, "own"); }},
    {"skip", "no_end", [](const Json& r) { return !set(r, "post"); }},
    {"skip", "interactive", [](const Json& r) { return set(r, "interactive"); }},
    // A record without `single` is a single-frame render.
    {"skip", "animation", [](const Json& r) { return orx::get(r, "single", true) == Json(false); }},
    {"skip", "region", [](const Json& r) { return set(r, "region"); }},
    {"skip", "no_camera", [](const Json& r) { return orx::get(r, "handle").is_null(); }},
    {"skip", "not_listed", [](const Json& r) { return !set(r, "listed"); }},
    // An absent `view_end` differs from any signature.
    {"skip", "moved",
     [](const Json& r) {
       const Json view = orx::get(r, "view");
       return !orx::truthy(view) || !r.is_object() || !r.contains("view_end") || view != r.at("view_end");
     }},
    {"skip", "shape", [](const Json& r) { return !same_shape(pair_or_empty(r, "size"), pair_or_empty(r, "frame")); }},
    {"take", "", [](const Json& r) { return orx::get(r, "ended") == Json(true); }},
    {"invite", "by_hand", [](const Json& r) { return orx::get(r, "ended") == Json(false); }},
    {"invite", "unknown", [](const Json&) { return true; }},
}};

std::string _one_line(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(FAILURE_FOLD.first, from)) != std::string_view::npos;
       from = at + FAILURE_FOLD.first.size()) {
    out.append(text.substr(from, at - from));
    out.append(FAILURE_FOLD.second);
  }
  out.append(text.substr(from));
  return out;
}

std::string _trace(const std::exception& e) { return _one_line(orx::type_name_of(e) + ": " + orx::message_chain(e)); }

std::string _work_base(const std::string& path) {
  return path.size() > EXTENSION_CHARS ? path.substr(0, path.size() - EXTENSION_CHARS) : std::string();
}

double _secs_of(const Json& run) { return orx::py_float(orx::get(run, "secs", 0)).value_or(0.0); }

std::string _name_of_run(const Json& run) {
  const Json n = orx::get(run, "name", "");
  if (!orx::truthy(n)) return "";
  return n.is_string() ? n.get<std::string>() : orx::text_of(n);
}

}  // namespace orvex_maxrender
