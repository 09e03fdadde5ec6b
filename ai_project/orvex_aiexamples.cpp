// Example texts with their fallbacks, and view kinds from names and in-frame words.
#include "ai_project/orvex_aiexamples.h"

#include "ai_project/orvex_aiproject.h"
#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <exception>

namespace orvex_aiexamples {
namespace {

template <std::size_t N>
bool one_of(std::string_view v, const std::array<std::string_view, N>& set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

std::optional<std::size_t> field_index(std::string_view field) {
  const auto it = std::find(FIELDS.begin(), FIELDS.end(), field);
  if (it == FIELDS.end()) return std::nullopt;
  return static_cast<std::size_t>(it - FIELDS.begin());
}

// Compiled once; \d takes every Unicode decimal digit, as the names may carry any.
const QRegularExpression& kept_name() {
  static const QRegularExpression re = [] {
    QString tags;
    for (const auto& [tag, kind] : KEPT_TAG_KINDS) tags += (tags.isEmpty() ? "" : "|") + QString::fromUtf8(tag.data(), static_cast<int>(tag.size()));
    return QRegularExpression("^orvex (" + tags + ")(?: alt)?(?: \\d+)?$", QRegularExpression::UseUnicodePropertiesOption);
  }();
  return re;
}

std::string first_text(const std::vector<std::string>& ks, std::string_view lang) {
  for (const std::string& k : ks)
    if (std::string s = _lookup(k, lang); !s.empty()) return s;
  return "";
}

}  // namespace

std::string _lookup(std::string_view key, std::string_view lang) {
  try {
    const orvex_i18n::Row* row = orvex_i18n::TRANSLATIONS().find(key);
    if (!row) return "";
    const std::string code = lang.empty() ? orvex_i18n::get_lang() : std::string(lang);
    if (const std::string* s = row->text(code); s && !s->empty()) return *s;
    if (const std::string* s = row->text("en"); s && !s->empty()) return *s;
  } catch (const std::exception&) {
  }
  return "";
}

std::vector<std::string> keys(std::string_view field, std::string_view kind, std::string_view mode,
                              std::string_view source, std::string_view prefix) {
  if (!one_of(kind, KINDS)) kind = {};
  if (!one_of(mode, MODES)) mode = {};
  if (!one_of(source, SOURCES)) source = {};
  const std::string base = std::string(prefix) + "_" + std::string(field);
  const std::vector<std::vector<std::string_view>> combos{{kind, mode, source}, {kind, mode}, {kind, source},
                                                          {mode, source},       {kind},       {mode},
                                                          {source}};
  std::vector<std::string> out;
  for (const auto& combo : combos) {
    if (std::any_of(combo.begin(), combo.end(), [](std::string_view p) { return p.empty(); })) continue;
    std::string key = base;
    for (std::string_view p : combo) key += "_" + std::string(p);
    if (std::find(out.begin(), out.end(), key) == out.end()) out.push_back(std::move(key));
  }
  out.push_back(base);
  return out;
}

std::string example(std::string_view field, std::string_view kind, std::string_view mode, std::string_view source,
                    std::string_view lang) {
  const auto i = field_index(field);
  if (!i) return "";
  if (std::string s = first_text(keys(field, kind, mode, source), lang); !s.empty()) return s;
  return _lookup(GENERAL[*i].first, lang);
}

std::string hint(std::string_view field, std::string_view kind, std::string_view mode, std::string_view source,
                 std::string_view lang) {
  const auto i = field_index(field);
  if (!i) return "";
  if (std::string s = first_text(keys(field, kind, mode, source, "exh"), lang); !s.empty()) return s;
  return GENERAL[*i].second.empty() ? "" : _lookup(GENERAL[*i].second, lang);
}

std::string _fold(const Json& text) {
  try {
    return orvex_aiproject::_fold(text);
  } catch (const std::exception&) {
    const std::string s = text.is_null() ? "" : text.is_string() ? text.get<std::string>() : orx::text_of(text);
    return orx::collapse_space(orx::py_lower(s));
  }
}

std::string kept_tag(const Json& name) {
  const QRegularExpressionMatch m = kept_name().match(QString::fromStdString(_fold(name)));
  return m.hasMatch() ? m.captured(1).toStdString() : "";
}

std::string kind_of_name(const Json& name) {
  if (name.is_null() || (name.is_string() && name.get_ref<const std::string&>().empty())) return "";
  if (const std::string tag = kept_tag(name); !tag.empty()) {
    for (const auto& [t, kind] : KEPT_TAG_KINDS)
      if (t == tag) return std::string(kind);
  }
  const std::string folded = _fold(name);
  for (std::string_view w : AERIAL_WORDS)
    if (folded.find(w) != std::string::npos) return "aerial";
  try {
    const std::string kind = orvex_aiproject::room_kind(name);
    if (kind.empty()) return "";
    return one_of(kind, orvex_aiproject::EXTERIOR_KINDS) ? "exterior" : "interior";
  } catch (const std::exception&) {
    return "";
  }
}

std::string kind_of(const Json& room_name, const Json& cam_names, const Json& in_frame, const Json& exterior) {
  if (exterior.is_boolean()) return exterior.get<bool>() ? "exterior" : "interior";
  if (std::string k = kind_of_name(room_name); !k.empty()) return k;
  if (cam_names.is_array())
    for (const Json& n : cam_names)
      if (std::string k = kind_of_name(n); !k.empty()) return k;
  if (in_frame.is_object() && !in_frame.empty()) {
    std::vector<std::string> values;
    for (const auto& [k, v] : in_frame.items())
      values.push_back(v.is_null() ? "" : orx::py_lower(v.is_string() ? v.get<std::string>() : orx::text_of(v)));
    auto all = [&](const char* w) { return std::all_of(values.begin(), values.end(), [&](const std::string& s) { return s == w; }); };
    if (all("whole")) return "exterior";
    if (all("none")) return "interior";
  }
  return "";
}

std::string kind_of_camera(const Json& data, const std::string& cam_id, const Json& names) {
  auto entry = [](const Json& rec, const char* table, const std::string& key) {
    const Json t = orx::get(rec, table);
    const Json e = t.is_object() ? orx::get(t, key) : Json(nullptr);
    return e.is_object() ? e : Json::object();
  };
  const Json cam = data.is_object() ? entry(data, "cameras", cam_id) : Json::object();
  const Json room_key = orx::get(cam, "room");
  const Json room = data.is_object() && room_key.is_string() && !room_key.get_ref<const std::string&>().empty()
                        ? entry(data, "spaces", room_key.get<std::string>())
                        : Json::object();
  Json name = orx::get(cam, "name", "");
  if (names.is_object()) {
    const Json given = orx::get(names, cam_id);
    if (orx::truthy(given)) name = given;
  }
  return kind_of(orx::get(room, "name", ""), Json::array({name}));
}

}  // namespace orvex_aiexamples
