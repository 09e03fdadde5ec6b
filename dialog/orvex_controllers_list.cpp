// Which cameras the camera list shows, how they gather into groups and in which order they stand.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "core/orx_text.h"
#include "scene/orvex_core_scene.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace orvex_controllers {

namespace {

bool is_digit_cp(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

// Code points of `s` with their byte offsets (one entry past the end closes the list).
std::vector<std::pair<std::size_t, char32_t>> code_points(std::string_view s) {
  std::vector<std::pair<std::size_t, char32_t>> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    out.emplace_back(at, orx::next_cp(s, i));
  }
  out.emplace_back(s.size(), U'\0');
  return out;
}

std::string folded(const std::string& s) { return orx::py_casefold(s); }

bool is_name_sep(char32_t c) { return c == U' ' || c == U'_' || c == U'-' || c == U'.'; }

}  // namespace

std::string text_form(const Json& value) {
  if (!orx::truthy(value)) return {};
  if (value.is_string()) return value.get<std::string>();
  return orx::text_of(value);
}

long long CameraListController::checked_count(const std::vector<Json>& cameras) {
  return std::count_if(cameras.begin(), cameras.end(),
                       [](const Json& c) { return orx::truthy(orx::get(c, "checked", true)); });
}

bool CameraListController::has_recipe(const Json& camera) {
  const Json data = orx::get(camera, "_appdata", Json::object());
  for (const char* key : {"env_override", "vis_override", "lm_override", "post_override", "_env_missing",
                          "_vis_missing"}) {
    if (orx::truthy(orx::get(data, key))) return true;
  }
  return false;
}

bool CameraListController::should_show(const Json& camera, const std::string& query, const Json& batch_only,
                                       const std::optional<std::string>& group) const {
  std::string mode = "all";
  if (batch_only.is_boolean()) {
    mode = batch_only.get<bool>() ? "batch" : "all";
  } else if (orx::truthy(batch_only)) {
    mode = text_form(batch_only);
  }
  if (mode == "batch" && !orx::truthy(orx::get(camera, "checked", true))) return false;
  if (mode == "recipe" && !has_recipe(camera)) return false;
  if (mode == "redo") {
    const auto handle = orx::get(camera, "handle");
    if (!redo_handles || !handle.is_number_integer() || !redo_handles->contains(handle.get<Handle>())) return false;
  }
  if (group && group_of(camera) != *group) return false;
  const std::string q = folded(orx::py_strip(query));
  if (q.empty()) return true;
  for (const std::string& field :
       {text_form(orx::get(camera, "name")), group_of(camera), text_form(orx::get(camera, "note"))}) {
    if (folded(field).find(q) != std::string::npos) return true;
  }
  return false;
}

std::string CameraListController::group_of(const Json& camera) { return text_form(orx::get(camera, "group")); }

GroupKey CameraListController::group_sort_key(const std::string& name) {
  if (name.empty()) return {1, {}};
  return {0, folded(name)};
}

NameKey CameraListController::name_sort_key(const std::string& name) {
  const std::string s = folded(name);
  const auto cps = code_points(s);
  NameKey key;
  NamePart text;  // the text part being gathered
  std::size_t i = 0;
  while (i + 1 < cps.size()) {
    if (!is_digit_cp(cps[i].second)) {
      const std::size_t from = cps[i].first;
      while (i + 1 < cps.size() && !is_digit_cp(cps[i].second)) ++i;
      text.text = s.substr(from, cps[i].first - from);
      continue;
    }
    key.push_back(std::exchange(text, NamePart{}));
    NamePart number{0, {}, {}};
    for (; i + 1 < cps.size() && is_digit_cp(cps[i].second); ++i) {
      const char digit = static_cast<char>('0' + u_charDigitValue(static_cast<UChar32>(cps[i].second)));
      if (number.number.empty() && digit == '0') continue;  // leading zeros do not count
      number.number.push_back(digit);
    }
    if (number.number.empty()) number.number = "0";
    key.push_back(std::move(number));
  }
  key.push_back(std::move(text));
  return key;
}

std::vector<Json> CameraListController::ordered(const std::vector<Json>& cameras) {
  std::vector<std::pair<GroupKey, const Json*>> keyed;
  keyed.reserve(cameras.size());
  for (const Json& c : cameras) keyed.emplace_back(group_sort_key(group_of(c)), &c);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Json> out;
  out.reserve(cameras.size());
  for (const auto& [key, c] : keyed) out.push_back(*c);
  return out;
}

std::vector<Json> CameraListController::by_name(const std::vector<Json>& cameras, const std::string& sort) {
  if (sort != "az" && sort != "za") return cameras;
  std::vector<std::pair<NameKey, const Json*>> keyed;
  keyed.reserve(cameras.size());
  for (const Json& c : cameras) keyed.emplace_back(name_sort_key(text_form(orx::get(c, "name"))), &c);
  // Equal keys keep their input order in both directions.
  if (sort == "az") {
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  } else {
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
  }
  std::vector<Json> sorted;
  sorted.reserve(cameras.size());
  for (const auto& [key, c] : keyed) sorted.push_back(*c);
  return ordered(sorted);
}

std::string CameraListController::name_prefix(const std::string& name) {
  const auto cps = code_points(name);
  // Index of the end of the text that stays: the trailing blanks, the last number and the
  // separators directly before it go.
  std::size_t end = cps.size() - 1;
  std::size_t i = end;
  while (i > 0 && orx::py_isspace(cps[i - 1].second)) --i;
  const std::size_t digits_end = i;
  while (i > 0 && is_digit_cp(cps[i - 1].second)) --i;
  if (i != digits_end) {
    while (i > 0 && (orx::py_isspace(cps[i - 1].second) || is_name_sep(cps[i - 1].second))) --i;
    end = i;
  }
  std::size_t begin = 0;
  while (begin < end && is_name_sep(cps[begin].second)) ++begin;
  while (end > begin && is_name_sep(cps[end - 1].second)) --end;
  return name.substr(cps[begin].first, cps[end].first - cps[begin].first);
}

NameGroups CameraListController::name_groups(const std::vector<Json>& cameras) {
  NameGroups buckets;
  std::vector<std::string> keys;
  for (const Json& c : cameras) {
    if (!group_of(c).empty()) continue;
    const std::string p = name_prefix(text_form(orx::get(c, "name")));
    if (p.empty()) continue;
    const std::string k = folded(p);
    auto it = std::find(keys.begin(), keys.end(), k);
    if (it == keys.end()) {
      keys.push_back(k);
      buckets.emplace_back(p, std::vector<Json>{});
      it = std::prev(keys.end());
    }
    buckets[static_cast<std::size_t>(it - keys.begin())].second.push_back(c);
  }
  std::erase_if(buckets, [](const auto& b) { return b.second.size() < 2; });
  return buckets;
}

std::vector<std::string> CameraListController::group_names(const std::vector<Json>& cameras) {
  std::vector<std::string> names;
  for (const Json& c : cameras) {
    std::string g = group_of(c);
    if (!g.empty() && std::find(names.begin(), names.end(), g) == names.end()) names.push_back(std::move(g));
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return group_sort_key(a) < group_sort_key(b); });
  return names;
}

std::optional<Handle> CameraListController::active_handle() const {
  try {
    return orvex_core::get_active_camera_handle();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace orvex_controllers
