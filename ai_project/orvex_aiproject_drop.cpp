// Routing of hand-imported image files to AI cameras by the camera names their file names
// carry, whatever camera the import was started on.
#include "ai_project/orvex_aiproject_p.h"

#include <regex>

namespace orvex_aiproject {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_word(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'z'); }

const std::regex& route_version_re() {
  static const std::regex re(_ROUTE_VERSION, std::regex::ECMAScript | std::regex::optimize);
  return re;
}

std::string joined(const std::vector<std::string>& tokens, std::string_view sep) { return detail::join(tokens, sep); }

}  // namespace

std::vector<std::string> _route_tokens(const Json& text) {
  // Folded without accents and case; every run outside a-z and 0-9 becomes one blank.
  std::string plain;
  for (char c : fold_text(orx::truthy(text) ? text_form(text) : std::string())) {
    const char keep = is_ascii_word(c) ? c : ' ';
    if (keep != ' ' || plain.empty() || plain.back() != ' ') plain += keep;
  }
  plain = std::regex_replace(plain, route_version_re(), " ");
  std::string spaced;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && plain[i] != ' ' && plain[i - 1] != ' ' && is_ascii_digit(plain[i]) != is_ascii_digit(plain[i - 1]))
      spaced += ' ';
    spaced += plain[i];
  }
  std::vector<std::string> tokens;
  for (std::size_t at = 0; at < spaced.size();) {
    const std::size_t end = std::min(spaced.find(' ', at), spaced.size());
    std::string token = spaced.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;
    if (is_ascii_digit(token[0])) {
      const std::size_t nz = token.find_first_not_of('0');
      token = nz == std::string::npos ? "0" : token.substr(nz);
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

Json route_names(const Json& data, const Json& names) {
  Json out = Json::object();
  if (const Json& cameras = field(data, "cameras"); cameras.is_object())
    for (const auto& [id, cam] : cameras.items()) out[id] = detail::text_at(cam, "name");
  if (names.is_object())
    for (const auto& [id, name] : names.items())
      if (const std::string n = text_or_empty(name); !n.empty()) out[id] = n;
  return out;
}

std::vector<std::string> _names_in(const Json& file_name, const Json& names) {
  std::string stem = file_name_of(text_or_empty(file_name));
  if (const std::size_t dot = extension_start(stem); dot != std::string::npos) stem.resize(dot);
  const std::vector<std::string> tokens = _route_tokens(stem);
  if (tokens.empty() || !names.is_object()) return {};
  std::set<std::string> grams;
  for (std::size_t a = 0; a < tokens.size(); ++a) {
    std::string run;
    for (std::size_t b = a; b < tokens.size(); ++b) grams.insert(run += tokens[b]);
  }
  struct Found {
    std::string id, glued, spaced;
    std::size_t count;
  };
  std::vector<Found> found;
  for (const auto& [id, name] : names.items()) {
    const std::vector<std::string> own = _route_tokens(name);
    if (!own.empty() && grams.count(joined(own, "")))
      found.push_back({id, joined(own, ""), joined(own, " "), own.size()});
  }
  // The longest name wins over a shorter one it contains.
  std::vector<std::string> ids;
  for (const Found& a : found) {
    const bool covered = std::any_of(found.begin(), found.end(), [&](const Found& b) {
      return b.count > a.count && b.glued.find(a.glued) != std::string::npos &&
             b.spaced.find(a.spaced) != std::string::npos;
    });
    if (!covered) ids.push_back(a.id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

Json route_files(const Json& paths, const Json& names, std::string_view target) {
  Json rows = Json::array();
  if (!paths.is_array()) return rows;
  for (const Json& path : paths) {
    const std::vector<std::string> found = _names_in(path, names);
    std::string cam, kind;
    if (found.size() == 1) {
      cam = found[0];
      kind = cam == target ? "match" : "other";
    } else if (found.size() > 1) {
      kind = "ambiguous";
    } else {
      cam = target;
      kind = target.empty() ? "none" : "default";
    }
    Json row = Json::object();
    row["path"] = path;
    row["file"] = file_name_of(text_or_empty(path));
    row["cam"] = cam;
    row["kind"] = kind;
    row["found"] = found;
    rows.push_back(std::move(row));
  }
  return rows;
}

bool routes_need_asking(const Json& rows) {
  if (!rows.is_array()) return false;
  return std::any_of(rows.begin(), rows.end(), [](const Json& row) {
    const std::string kind = detail::text_at(row, "kind");
    return kind == "other" || kind == "ambiguous" || kind == "none";
  });
}

}  // namespace orvex_aiproject
