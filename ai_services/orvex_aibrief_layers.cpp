// The project, notes and avoid layers from the brief, the reference lines and the anchor
// sentence, and the layered composition of the first prompt form.
#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"

namespace orvex_aibrief {
namespace {

// Whether the architect filled any input field (any non-empty value counts).
bool has_inputs(const Json& brief) {
  const Json inputs = orx::get(brief, "inputs");
  if (!inputs.is_object()) return false;
  for (const auto& v : inputs)
    if (orx::truthy(v)) return true;
  return false;
}

std::string trim(const std::string& text, std::size_t limit) {
  return orx::cp_len(text) > limit ? orvex_ai::trim_to_sentence(text, limit) : text;
}

// The lines the architect typed, as text.
std::string raw_text(const Json& brief) {
  const Json raw = orx::get(brief, "raw");
  if (!orx::truthy(raw)) return {};
  return raw.is_string() ? raw.get<std::string>() : orx::text_of(raw);
}

std::string input_of(const Json& brief, const char* key) { return _clean(orx::get(orx::get(brief, "inputs"), key)); }

}  // namespace

// ---- Project, notes and avoid layers ------------------------------------------------------

std::pair<std::string, bool> _project_line(const Json& data, const Json& lang_in) {
  const std::string lang = _lang(lang_in);
  const Json brief = orx::get(data, "brief");
  const bool inputs = has_inputs(brief);
  std::string text;
  if (orvex_aiproject::summary_fresh(data) && !inputs)
    text = strip_client_wish(_clean(_pick(orx::get(brief, "summary"), lang), SUMMARY_MAX + 60));
  if (text.empty()) {
    std::string parts;
    for (const auto& [key, label] : INPUT_LABELS(lang)) {
      const std::size_t max = INPUT_ITEM_MAX(key);
      std::string value = _clean(orvex_aiproject::strip_label_echo(orx::get(orx::get(brief, "inputs"), key), key), 4 * max);
      if (value.empty()) continue;
      value = orvex_ai::trim_to_sentence(value, max);
      parts += (parts.empty() ? "" : " ") + label + ": " + _sentence(value);
    }
    if (!parts.empty()) return {parts, true};
    if (!inputs) {
      std::string joined;
      for (const auto& line : splitlines(raw_text(brief))) {
        const std::string l = rstrip_chars(orx::collapse_space(line), " .;,");
        if (!l.empty()) joined += (joined.empty() ? "" : ". ") + l;
      }
      text = joined.empty() ? "" : _clean(joined + ".", SUMMARY_MAX + 60);
    }
  }
  return {trim(text, SUMMARY_MAX), false};
}

std::string project_layer(const Json& data, const Json& lang) { return _project_line(data, lang).first; }

std::string avoid_layer(const Json& data, const Json& lang_in, std::string_view key) {
  const std::string lang = _lang(lang_in);
  const Json brief = orx::get(data, "brief");
  std::string text;
  if (orvex_aiproject::summary_fresh(data) && !has_inputs(brief))
    text = _clean(_pick(orx::get(orx::get(brief, "fields"), "avoid"), lang));
  if (text.empty()) text = input_of(brief, "avoid");
  text = _clean(orvex_aiproject::strip_label_echo(text, "avoid"), AVOID_MAX + 40);
  if (text.empty()) return {};
  return word(lang, key) + _sentence(trim(text, AVOID_MAX));
}

std::string notes_layer(const Json& data, const Json& lang) {
  const std::string text = trim(_clean(orx::get(orx::get(orx::get(data, "brief"), "inputs"), "extra"), NOTES_MAX + 40),
                                NOTES_MAX);
  if (text.empty()) return {};
  return word(_lang(lang), "notes") + _sentence(text);
}

// ---- Reference lines and the anchor sentence -------------------------------------------------

std::string _ref_text(const Json& ref, const Json& lang) {
  const bool vi = lang.is_string() && lang.get<std::string>() == "vi";
  if (vi) {
    const std::string t = _clean(orx::get(ref, "text_vi"));
    if (!t.empty()) return orx::get(ref, "text_vi").get<std::string>();
  }
  const Json t = orx::get(ref, "text");
  return orx::truthy(t) ? (t.is_string() ? t.get<std::string>() : orx::text_of(t)) : std::string();
}

std::vector<std::pair<std::string, std::string>> _reference_groups(const Json& data, std::size_t limit,
                                                                   const Json& lang_in) {
  const std::string lang = _lang(lang_in);
  const Json refs = orx::get(data, "refs");
  std::vector<std::pair<std::string, std::string>> result;
  std::size_t used = 0;
  for (auto group : orvex_aiproject::REF_GROUPS) {
    std::vector<std::string> texts;
    if (refs.is_array())
      for (const auto& ref : refs) {
        const Json g = ref.at("group");  // every cleaned entry has one
        const Json scope = orx::get(ref, "scope", "project");
        if (g != std::string(group) || scope != "project") continue;
        std::string t = _ref_text(ref, lang);
        if (!t.empty()) texts.push_back(std::move(t));
      }
    std::string line;
    for (std::size_t i = 0; i < texts.size() && i < REF_PER_GROUP; ++i) {
      std::string t = orvex_ai::trim_to_sentence(_clean(texts[i], REF_TEXT_MAX), REF_ITEM_MAX);
      if (t.empty()) continue;
      if (t.back() != '.' && t.back() != '!' && t.back() != '?') t += '.';
      const std::size_t n = orx::cp_len(t);
      if (used + n + 1 > REF_LINES_MAX) continue;  // a later, shorter text may still fit
      used += n + 1;
      line += (line.empty() ? "" : " ") + t;
    }
    if (!line.empty()) result.emplace_back(std::string(group), line);
    if (result.size() >= limit) break;
  }
  return result;
}

std::vector<std::string> prompt_reference_lines(const Json& data, std::string_view head, const Json& lang) {
  const bool head_sun = orvex_ai::says_sun(head);
  std::vector<std::string> out;
  for (const auto& [group, line] : _reference_groups(data, 5, lang)) {
    if (group == "light" && head_sun && orvex_ai::says_sun(line)) continue;
    out.push_back(line);
  }
  return out;
}

std::string space_layer(const Json& space, const Json& anchor_name, bool look_changed, const Json& lang,
                        bool fields_line) {
  (void)space;  // the set itself adds nothing to the sentence
  const std::string name = _clean(anchor_name, 160);
  if (name.empty()) return {};
  const char* key = look_changed ? (fields_line ? "anchor_look_fields" : "anchor_look") : "anchor";
  return fill(word(_lang(lang), key), {name});
}

// ---- Layered composition ------------------------------------------------------------------------

std::string compose3(const Json& data, const Json& space, const Json& camera_prompt, const Json& anchor_name,
                     bool look_changed, const Json& lang_in) {
  const std::string lang = _lang(lang_in);
  std::vector<std::string> lines;
  auto add = [&](std::string line) {
    if (!line.empty()) lines.push_back(std::move(line));
  };
  const auto [project, fields_line] = _project_line(data, lang);
  if (!project.empty()) add(fields_line ? project : word(lang, "project") + project);
  add(notes_layer(data, lang));
  for (auto& l : prompt_reference_lines(data, project, lang)) add(std::move(l));
  add(space_layer(space, anchor_name, look_changed, lang, !project.empty() && fields_line));
  add(camera_prompt.is_null() ? std::string()
                              : orx::py_strip(camera_prompt.is_string() ? camera_prompt.get<std::string>()
                                                                         : orx::text_of(camera_prompt)));
  add(avoid_layer(data, lang));
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

std::string project_context(const Json& data, const Json& lang_in) {
  const std::string lang = _lang(lang_in);
  const std::string project = project_layer(data, lang);
  std::string light;
  for (const auto& [group, line] : _reference_groups(data, 5, lang))
    if (group == "light") light = line;
  if (!light.empty()) {
    const auto kept = prompt_reference_lines(data, project, lang);
    if (std::find(kept.begin(), kept.end(), light) == kept.end()) light.clear();
  }
  std::string joined;
  for (const std::string& part : {project, light, avoid_layer(data, lang)})
    if (!part.empty()) joined += (joined.empty() ? "" : " ") + part;
  return orvex_ai::clean_project(joined);
}

}  // namespace orvex_aibrief
