// The ask catalogue (system texts, answer specs, limits) and the context and sky asks of an
// image set: their requests and the cleaning of their answers for the project record.
#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

namespace orvex_aibrief {

// The system texts go to the AI service exactly as written here, placeholders filled.
const char* const SYSTEM_KEY_TEST =
    R"(Answer with the JSON object {"ok": "yes"} and nothing else.)";

const char* const SYSTEM_CONTEXT =
    R"(You help an architect word the CONTEXT of one space of an architectural visualisation project: what surrounds the design in its anchor image (outside: the ground cover, planting, paths, fences, water, the horizon and the sky; inside: what is seen through the openings). The image is an AI render of that space. Return JSON {"context": "..."}: one short sentence, at most %d characters, in %s, listing the context elements as they appear (for example 'short lawn, a row of pines, a grey gravel drive'). Context only: never describe the building, the room, its furniture, the materials of the design, the light or the time of day; never add anything the image does not show; no brand, product, person or place names. An empty string when the image shows no context at all.)";

const char* const SYSTEM_SKY =
    R"(You help an architect light every view of one design the same way. The image is the KEY IMAGE of a set of views: an AI render the architect chose. Other views of the same design, taken from other camera positions, will be drawn with the light you describe. Return JSON {"sky": "...", "context": "...", "place": "interior" or "exterior"}. sky: one sentence, at most %d characters, in %s, worded as the light to give an image. Outdoors: the kind of sky and how much of it the clouds cover, its colours near the horizon and overhead, the time of day, how high the sun stands, how hard and how warm the light and the shadows are, how dark the scene is overall, and whether the building's own lights are on. Indoors: where the daylight comes in and how strong and warm it is, which lamps are on, how dark the room is overall. Say the direction of the sun only by what it does to the design (for example 'low sun raking across the long glazed front'), never as left or right of the picture, because the other views look from elsewhere. context: a short noun phrase, at most %d characters, in %s, naming only the KIND of surroundings that suits this building and the setting the image shows (for example 'broadleaf forest and a rocky stream', 'a tropical garden with palms', 'a quiet street with shade trees'), so that other views of the same design can fill their empty ground and sky with it. Kinds only: no word of position (no left, right, front, behind, around, both sides, far, near, background, foreground, above, below), no counts, no verb, not a sentence; never the sky, the light or the time of day. Name people or vehicles in it only when a building of this kind normally has them around it (a street front, a shop, a public square), and then as 'a few'; an empty string when the image shows no surroundings at all. place: 'exterior' when the picture is taken outdoors, 'interior' when it is taken inside a room. Never describe the building, its shapes, its materials or its furniture; in sky never mention people or vehicles; never add anything the image does not show; no brand, product, person or place names.)";

namespace {

Json spec_of(std::initializer_list<const char*> fields) {
  Json s = Json::object();
  for (const char* f : fields) s[f] = "STRING";
  return s;
}

// A run at the end of a kind phrase of blanks, commas, semicolons, periods, colons and the
// joining words "và", "and", "với", "with", "cùng".
const QRegularExpression& kind_tail() {
  static const QRegularExpression re(QStringLiteral(R"((?:[\s,;.:]|\b(?:và|and|với|with|cùng)\b)+\z)"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

std::string drop_kind_tail(const std::string& s) {
  QString q = QString::fromStdString(s);
  q.remove(kind_tail());
  return q.toStdString();
}

// A stored or answered text with white space joined and its end trimmed, then shortened to
// `limit` at a sentence end.
std::string bounded(const Json& value, std::size_t limit) {
  std::string t = orx::py_rstrip(_clean(value, 4 * limit));
  return orx::cp_len(t) > limit ? orvex_ai::trim_to_sentence(t, limit) : t;
}

}  // namespace

const std::string& _LANG_NAME(std::string_view lang) {
  static const std::string kVi = "Vietnamese with full diacritics", kEn = "English";
  return _lang(Json(std::string(lang))) == "vi" ? kVi : kEn;
}

const Json& _SCHEMA_KEY_TEST() {
  static const Json s = spec_of({"ok"});
  return s;
}
const Json& _SCHEMA_CONTEXT() {
  static const Json s = spec_of({"context"});
  return s;
}
const Json& _SCHEMA_SKY() {
  static const Json s = spec_of({"sky", "context", "place"});
  return s;
}

std::string context_system(const Json& ui_lang) {
  return fill(SYSTEM_CONTEXT, {std::to_string(CONTEXT_ASK_MAX), _LANG_NAME(_lang(ui_lang))});
}

std::string context_text(const Json& room, const Json& project) {
  std::string out = "One image: the anchor image of the space.";
  const std::string r = _clean(room, 160);
  if (!r.empty()) out += "\nSpace: " + r + ".";
  const std::string p = _clean(project, 500);
  if (!p.empty()) out += "\nProject (from the architect): " + p;
  return out;
}

AskRequest context_from_anchor_request(const Json& room, const Json& project, const Json& ui_lang) {
  return {context_system(ui_lang), context_text(room, project), _SCHEMA_CONTEXT()};
}

AskRequest sky_from_key_request(const Json& room, const Json& lang) {
  const std::string& name = _LANG_NAME(_lang(lang));
  std::string user = "One image: the key image of the set.";
  const std::string r = _clean(room, 160);
  if (!r.empty()) user += "\nSet: " + r + ".";
  return {fill(SYSTEM_SKY, {std::to_string(SKY_ASK_MAX), name, std::to_string(CONTEXT_KIND_ASK_MAX), name}), user,
          _SCHEMA_SKY()};
}

std::string apply_context(const Json& result) {
  const Json v = orx::get(result, "context");
  if (!v.is_string()) return {};
  return bounded(v, orvex_aiproject::CONTEXT_MAX);
}

std::string apply_kind(const Json& result) {
  const Json v = orx::get(result, "context");
  if (!v.is_string()) return {};
  constexpr std::size_t limit = orvex_aiproject::CONTEXT_KIND_MAX;
  const std::string text = drop_kind_tail(_clean(v, 4 * limit));
  if (orx::cp_len(text) <= limit) return text;
  const std::u32string u = to_u32(text);
  const std::u32string cut = u.substr(0, limit + 1);
  auto i = cut.rfind(U',');
  std::ptrdiff_t at = i == std::u32string::npos ? -1 : static_cast<std::ptrdiff_t>(i);
  if (at < static_cast<std::ptrdiff_t>(limit / 2)) {
    auto sp = cut.rfind(U' ');
    at = sp == std::u32string::npos ? -1 : static_cast<std::ptrdiff_t>(sp);
  }
  const std::u32string head = at > 0 ? u.substr(0, static_cast<std::size_t>(at)) : u.substr(0, limit);
  return drop_kind_tail(from_u32(head));
}

Json apply_sky(const Json& result) {
  Json out = Json::object();
  out["sky"] = "";
  out["context"] = apply_kind(result);
  out["place"] = "";
  if (!result.is_object()) return out;
  const Json sky = orx::get(result, "sky");
  if (sky.is_string()) out["sky"] = bounded(sky, orvex_aiproject::SKY_MAX);
  const Json place = orx::get(result, "place");
  const std::string p = orx::py_lower(orx::py_strip(orx::truthy(place) ? (place.is_string() ? place.get<std::string>() : orx::text_of(place)) : ""));
  for (auto v : orvex_aiproject::PLACE_VALUES)
    if (p == v) out["place"] = p;
  return out;
}

}  // namespace orvex_aibrief
