// Light variants and camera descriptions: adding a variant, finding one that already says
// what a new text says, storing a camera's description fields, giving cameras one light.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <cmath>
#include <unordered_map>

namespace orvex_aiproject {

using detail::text_at;

namespace {

// One line cut to `n` characters; the cut is not trimmed again.
std::string one_line_cut(const Json& v, std::size_t n) { return orx::cp_left(_line(v, NO_LIMIT), n); }

long long now_seconds() { return static_cast<long long>(std::floor(orx::platform::wall_now())); }

std::string normal_light(const Json& text) { return detail::strip_chars(collapse_ws(_fold(text)), " .;,"); }

struct Block {
  std::size_t a, b, size;
};

// SequenceMatcher.find_longest_match over code points; `b2j` holds the positions of the
// characters of b that are not popular.
Block longest_match(std::u32string_view a, std::u32string_view b,
                    const std::unordered_map<char32_t, std::vector<std::size_t>>& b2j, std::size_t alo, std::size_t ahi,
                    std::size_t blo, std::size_t bhi) {
  std::size_t besti = alo, bestj = blo, bestsize = 0;
  std::unordered_map<std::size_t, std::size_t> j2len, next;
  for (std::size_t i = alo; i < ahi; ++i) {
    next.clear();
    if (auto it = b2j.find(a[i]); it != b2j.end())
      for (std::size_t j : it->second) {
        if (j < blo) continue;
        if (j >= bhi) break;
        const auto prev = j > 0 ? j2len.find(j - 1) : j2len.end();
        const std::size_t k = (prev == j2len.end() ? 0 : prev->second) + 1;
        next[j] = k;
        if (k > bestsize) {
          besti = i + 1 - k;
          bestj = j + 1 - k;
          bestsize = k;
        }
      }
    std::swap(j2len, next);
  }
  while (besti > alo && bestj > blo && a[besti - 1] == b[bestj - 1]) {
    --besti;
    --bestj;
    ++bestsize;
  }
  while (besti + bestsize < ahi && bestj + bestsize < bhi && a[besti + bestsize] == b[bestj + bestsize]) ++bestsize;
  return {besti, bestj, bestsize};
}

}  // namespace

double _ratio(std::u32string_view a, std::u32string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  std::unordered_map<char32_t, std::vector<std::size_t>> b2j;
  for (std::size_t j = 0; j < b.size(); ++j) b2j[b[j]].push_back(j);
  if (b.size() >= 200) {
    const std::size_t ntest = b.size() / 100 + 1;
    std::erase_if(b2j, [&](const auto& e) { return e.second.size() > ntest; });
  }
  std::size_t matches = 0;
  std::vector<std::array<std::size_t, 4>> queue{{0, a.size(), 0, b.size()}};
  while (!queue.empty()) {
    const auto [alo, ahi, blo, bhi] = queue.back();
    queue.pop_back();
    const Block m = longest_match(a, b, b2j, alo, ahi, blo, bhi);
    if (!m.size) continue;
    matches += m.size;
    if (alo < m.a && blo < m.b) queue.push_back({alo, m.a, blo, m.b});
    if (m.a + m.size < ahi && m.b + m.size < bhi) queue.push_back({m.a + m.size, ahi, m.b + m.size, bhi});
  }
  return 2.0 * static_cast<double>(matches) / static_cast<double>(a.size() + b.size());
}

WriteResult<std::string> add_light_variant(const std::string& folder, const Json& name, const Json& text) {
  const std::string n = one_line_cut(name, LIGHT_NAME_MAX), t = one_line_cut(text, LIGHT_TEXT_MAX);
  if (n.empty() || t.empty()) return {std::nullopt, "empty", ""};
  std::string id;
  bool full = false;
  ProjectResult r = update_project(folder, [&](Json& data) {
    Json& variants = data["aspects"]["light"]["variants"];
    if (!variants.is_array()) variants = Json::array();
    if (variants.size() >= LIGHT_VARIANTS_MAX) {
      full = true;
      return false;
    }
    std::set<std::string> taken;
    for (const Json& v : variants) taken.insert(text_at(v, "id"));
    std::string fresh;
    do fresh = "v" + new_space_id();
    while (taken.count(fresh));
    variants.push_back(Json{{"id", fresh}, {"name", n}, {"text", t}, {"seed", ""}});
    id = fresh;
    return true;
  });
  if (r.error.empty() && full) r.error = "full";
  return {std::move(r.record), std::move(r.error), std::move(id)};
}

std::optional<Json> similar_variant(const Json& data, const Json& text, std::string_view lang) {
  const std::string wanted = normal_light(text);
  const std::u32string w = code_points(wanted);
  if (w.size() < 4) return std::nullopt;
  std::optional<Json> best;
  double best_ratio = 0.0;
  for (const Json& variant : light_variants(data)) {
    const std::string own = normal_light(Json(variant_text(data, variant, lang)));
    if (own.empty()) continue;
    const std::u32string o = code_points(own);
    if (o == w) return variant;
    if (std::min(o.size(), w.size()) >= 12 && (own.find(wanted) != std::string::npos || wanted.find(own) != std::string::npos))
      return variant;
    if (const double r = _ratio(o, w); r > best_ratio) {
      best_ratio = r;
      best = variant;
    }
  }
  if (best && best_ratio >= SIMILAR_LIGHT) return best;
  return std::nullopt;
}

ProjectResult set_camera_desc(const std::string& folder, const std::string& ai_id, const std::optional<Json>& light,
                              const std::optional<Json>& materials, const std::optional<Json>& notes) {
  return update_project(folder, [&](Json& data) {
    Json* cam = member_of(data["cameras"], ai_id);
    if (!cam || !cam->is_object()) return false;
    const Json& stored = field(*cam, "desc");
    Json desc = stored.is_object() ? stored : empty_desc();
    if (light) {
      const std::string l = text_or_empty(*light);
      if (!l.empty() && l != LIGHT_RENDER && !variant_of(data, l)) return false;
      desc["light"] = l;
    }
    if (materials) desc["materials"] = one_line_cut(*materials, DESC_MATERIALS_MAX);
    if (notes) desc["notes"] = one_line_cut(*notes, DESC_NOTES_MAX);
    if (stored.is_object() && field(stored, "light") == desc["light"] && field(stored, "materials") == desc["materials"] &&
        field(stored, "notes") == desc["notes"])
      return false;
    desc["at"] = now_seconds();
    (*cam)["desc"] = std::move(desc);
    return true;
  });
}

WriteResult<std::vector<std::string>> set_lights(const std::string& folder, const std::vector<std::string>& ai_ids,
                                                 const Json& vid) {
  const std::string v = text_or_empty(vid);
  std::vector<std::string> changed;
  ProjectResult r = update_project(folder, [&](Json& data) {
    if (v.empty() || !variant_of(data, v)) return false;
    std::vector<std::string> done;
    for (const std::string& id : ai_ids) {
      Json* cam = member_of(data["cameras"], id);
      if (!cam || !cam->is_object()) continue;
      const Json& stored = field(*cam, "desc");
      Json desc = stored.is_object() ? stored : empty_desc();
      if (text_at(desc, "light") == v) continue;
      desc["light"] = v;
      desc["at"] = now_seconds();
      (*cam)["desc"] = std::move(desc);
      done.push_back(id);
    }
    if (done.empty()) return false;
    changed = std::move(done);
    return true;
  });
  if (!r.error.empty()) changed.clear();
  return {std::move(r.record), std::move(r.error), std::move(changed)};
}

}  // namespace orvex_aiproject
