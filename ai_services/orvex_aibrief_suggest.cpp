// Suggestion asks (three alternatives for one aspect of a camera's prompt) and the split of
// a set's request text into light, surroundings and other clauses.
#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

#include <set>

namespace orvex_aibrief {

const char* const SYSTEM_SUGGEST =
    R"(You help an architect word ONE aspect of an image prompt for an architectural visualisation. Return JSON {"items": [{"label", "text", "why"}]} with exactly 3 items. Item 1 is the SAFE choice: the closest to the room's / project's own words and to the neighbouring cameras' values; when the room has words of its own for a surface, they win over the project's for that surface. Every other item differs clearly from item 1 on ONE axis only (%s). text: one phrase about the asked aspect ONLY, at most 110 characters, in %s. Never write about any other aspect, the camera position or view, objects, furniture, people, or brand / product names. label: at most 4 words, in %s. why: one short line, in %s, saying how it differs. Never repeat an idea listed under 'Already shown'. text describes the surface as it should look, on its own: never compare it with the current words, the original or another option (no 'warmer than', 'compared to', 'instead of', 'so với', 'ban đầu'); comparisons go in why only.)";

namespace {

const char* aspect_row(std::string_view aspect) {
  return aspect == "materials" || aspect == "space_materials" ? aspect.data() : "light";
}

// A listed entry is kept when it is not blank.
bool blank(const std::string& s) { return orx::is_blank(s); }

}  // namespace

const std::string& ASPECT_WORDS(std::string_view aspect) {
  static const std::map<std::string, std::string, std::less<>> kWords{
      {"light", "the LIGHT (time of day, sun / sky, artificial light, colour temperature, shadows)"},
      {"materials", "the MATERIALS (surfaces, finishes, colours, textures)"},
      {"space_materials", "the MATERIALS of this room (floor, walls, ceiling, joinery, finishes, colours)"},
  };
  return kWords.at(aspect_row(aspect));
}

const std::string& SUGGEST_AXES(std::string_view aspect) {
  static const std::map<std::string, std::string, std::less<>> kAxes{
      {"light", "time of day / weather / warm-cool / soft-hard"},
      {"materials", "finish / colour / texture / material family"},
      {"space_materials", "finish / colour / texture / material family"},
  };
  return kAxes.at(aspect_row(aspect));
}

const Json& _SCHEMA_SUGGEST() {
  static const Json s = [] {
    Json item = Json::object();
    item["label"] = "STRING";
    item["text"] = "STRING";
    item["why"] = "STRING";
    Json spec = Json::object();
    spec["items"] = Json::array({item});
    return spec;
  }();
  return s;
}

std::string suggest_system(std::string_view aspect, const Json& lang, const Json& ui_lang) {
  const std::string& ui = _LANG_NAME(_lang(ui_lang));
  return fill(SYSTEM_SUGGEST, {SUGGEST_AXES(aspect), _LANG_NAME(_lang(lang)), ui, ui});
}

std::string suggest_text(std::string_view aspect, const Json& room, const Json& aspects,
                         const std::vector<std::string>& variants, const std::vector<std::string>& related,
                         const Json& anchor_light, const std::vector<std::string>& shown, bool image,
                         const Json& room_materials, const Json& room_light) {
  std::vector<std::string> lines{"Aspect asked: " + ASPECT_WORDS(aspect) + "."};
  if (image) lines.push_back("Image 1 is a small view of this camera (read the room from it, not its light).");
  const std::string r = _clean(room, 200);
  if (!r.empty()) lines.push_back("Room: " + r + ".");
  const std::string rm = _clean(room_materials, 300);
  if (!rm.empty()) {
    lines.push_back("This room's own materials now (they replace the project's for the same surface; keep ideas "
                    "consistent with them): " + rm);
    lines.push_back("Never propose removing or swapping a material the room already names for its surface (e.g. no "
                    "tiles or concrete instead of its carpet): vary it within the same material (colour, texture, "
                    "finish), or give ideas for other surfaces the room does not name yet.");
  }
  const std::string rl = _clean(room_light, 300);
  if (!rl.empty()) lines.push_back("The light this room gets (context, do not write it): " + rl);
  if (aspects.is_object())
    for (auto it = aspects.begin(); it != aspects.end(); ++it) {
      const std::string v = _clean(it.value(), 300);
      if (!v.empty()) lines.push_back("Project " + it.key() + " (context, do not write it): " + v);
    }
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"Project light options", &variants}, {"Neighbouring cameras", &related}, {"Already shown (do not repeat)", &shown}};
  for (const auto& [title, values] : lists) {
    std::string block;
    int n = 0;
    for (const auto& v : *values) {
      if (blank(v) || n >= 12) continue;
      block += "\n- " + _clean(v, 160);
      ++n;
    }
    if (n > 0) lines.push_back(std::string(title) + ":" + block);
  }
  const std::string al = _clean(anchor_light, 300);
  if (!al.empty()) lines.push_back("The anchor image's light: " + al);
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

std::vector<Json> apply_suggest(const Json& result, const std::vector<std::string>& shown) {
  std::vector<Json> kept;
  const Json items = orx::truthy(result) && result.is_object() ? orx::get(result, "items") : Json();
  if (!items.is_array()) return kept;
  std::set<std::string> seen;
  for (const auto& s : shown) seen.insert(orx::py_casefold(orx::collapse_space(s)));
  for (const auto& el : items) {
    auto item = orvex_aiproject::_clean_suggest_item(el);
    if (!item) continue;
    const std::string key = orx::py_casefold((*item)["text"].get<std::string>());
    if (!seen.insert(key).second) continue;
    kept.push_back(std::move(*item));
    if (kept.size() >= SUGGEST_ITEMS) break;
  }
  return kept;
}

// ---- Set request split ---------------------------------------------------------------------------

Json split_request(const Json& text) {
  static const QRegularExpression kLight(
      QStringLiteral(R"(\b(?:buoi sang|sang som|binh minh|ban mai|buoi trua|nang trua|buoi chieu|nang chieu|chieu ta|hoang hon|gio vang|chang vang|buoi toi|ban dem|troi dem|u am|nhieu may|troi mua|suong mu|nang som|nang sang|anh sang|anh nang|mat troi|morning|sunrise|dawn|noon|midday|afternoon|sunset|golden hour|dusk|twilight|blue hour|night|overcast|cloudy|rainy|foggy|misty|sunlight|daylight|lighting)\b)"),
      QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kContext(
      QStringLiteral(R"(\b(?:rung|cay coi|hang cay|suoi|dong song|bo song|ven song|con song|ho nuoc|mat ho|bai bien|bo bien|ven bien|mat bien|nui|doi nui|thac|thung lung|ruong|canh dong|bai co|tham co|khu vuon|vuon cay|canh quan|bao quanh|xung quanh|forest|woods|trees|stream|river|lake|pond|sea|ocean|beach|mountains?|hills|landscape|lawn|surroundings|surrounded|valley|waterfall|fields)\b)"),
      QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kSeparator(QStringLiteral("[.;,\n]+"));
  Json out = Json::object();
  out["light"] = Json::array();
  out["context"] = Json::array();
  out["other"] = Json::array();
  std::string t;
  if (!text.is_null()) t = text.is_string() ? text.get<std::string>() : orx::text_of(text);
  std::string spaced;
  for (char c : t) spaced += c == '\n' ? std::string(" ; ") : std::string(1, c);
  for (const QString& piece : QString::fromStdString(orx::collapse_space(spaced)).split(kSeparator)) {
    std::string p = piece.toStdString();
    const auto b = p.find_first_not_of(" -");
    if (b == std::string::npos) continue;
    p = rstrip_chars(p.substr(b), " -");
    const QString folded = QString::fromStdString(orvex_aiproject::_fold(Json(p)));
    const char* where = kContext.match(folded).hasMatch() ? "context" : kLight.match(folded).hasMatch() ? "light" : "other";
    out[where].push_back(p);
  }
  return out;
}

}  // namespace orvex_aibrief
