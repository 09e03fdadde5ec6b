// Material texts split into clauses, each with the building elements it speaks of.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

namespace orvex_aiproject {
namespace {

constexpr auto kOpts = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

QRegularExpression whole(const char* words) {
  QRegularExpression re(QString("(?<!\\w)(?:%1)(?!\\w)").arg(QString::fromUtf8(words)), kOpts);
  re.optimize();
  return re;
}

struct Patterns {
  std::vector<std::pair<std::string, QRegularExpression>> elements;
  QRegularExpression nouns, wall_place, floor_hint, clad_hint, stone_hint, sentences, pieces;
};

const Patterns& patterns() {
  static const Patterns p = [] {
    Patterns out;
    const std::pair<const char*, const char*> rows[] = {
        {"kitchen_top", "mặt (?:đá |bàn )*bếp|bàn bếp|đảo bếp|countertops?|worktops?|benchtops?|kitchen (?:counters?|tops?|island)"},
        {"tv_wall", "(?:vách|tường|kệ) (?:ti ?vi|tv)|tv (?:wall|unit|cabinet|console)|feature wall"},
        {"bath", "(?:phòng|nhà|buồng|khu) (?:tắm|vệ sinh)|vệ sinh|wc|toilet|bồn tắm|vòi sen|lavabo|bathrooms?|showers?|bathtubs?"},
        {"window", "cửa sổ|cửa kính|vách kính|kính|windows?|glass|glazing"},
        {"door", "cửa(?: (?:đi|chính|gỗ|phòng|lùa))?|doors?"},
        {"stairs", "cầu thang|bậc thang|stair(?:s|case)?"},
        {"ceiling", "trần(?: nhà)?|ceilings?"},
        {"floor", "ván sàn|sàn|lát nền|nền nhà|thảm|floor(?:s|ing)?|floorboards?|carpet(?:s|ed)?|rugs?|parquet"},
        {"wall", "giấy dán tường|tường|vách|walls?|wallpaper"},
        {"curtain", "rèm|màn cửa|curtains?|drapes|blinds"},
        {"furniture", "nội thất|sofa|ghế|đầu giường|giường|tủ|bàn|kệ|furniture|headboards?|beds?|sofas?|couch(?:es)?|"
                      "chairs?|tables?|cabinets?|cabinetry|wardrobes?|shelv(?:es|ing)|desks?"},
        {"metal", "kim loại|inox|thép|đồng thau|nhôm|metal(?:lic)?|steel|brass|alumini?um|iron"},
    };
    for (const auto& [key, words] : rows) out.elements.emplace_back(key, whole(words));
    out.nouns = whole(
        "gỗ|đá|marble|granite|cẩm thạch|bê tông|xi măng|gạch|vải|da|nỉ|len|mây|tre|đồng|sứ|gốm|nhựa|kính|terrazzo|"
        "wood(?:en)?|oak|walnut|ash|teak|stone|concrete|cement|brick|tiles?|fabric|linen|leather|wool|rattan|bamboo|"
        "ceramic|porcelain|plaster|vữa|sơn|paint(?:ed)?|veneer|laminate");
    out.wall_place = whole("(?:sát|dọc|chân|cạnh|ven|áp)\\s+tường|(?:against|along)\\s+the\\s+walls?");
    out.floor_hint = whole("ván|planks?|decking");
    out.clad_hint = whole("ốp|cladding|clad|panell?ing");
    out.stone_hint = whole("đá|marble|granite|travertine|terrazzo|quartzite|stone");
    out.sentences = QRegularExpression("(?<=[.!?])\\s+|\\n+", QRegularExpression::UseUnicodePropertiesOption);
    out.pieces = QRegularExpression("\\s*[,;]\\s*", QRegularExpression::UseUnicodePropertiesOption);
    return out;
  }();
  return p;
}

// Texts are matched in composed form, so decomposed input reads as its composed letters.
QString q(const std::string& s) { return QString::fromStdString(s).normalized(QString::NormalizationForm_C); }

std::string plain_text(const Json& v) { return v.is_null() ? "" : text_form(v); }

// Blanks every match in place (same length), so later patterns do not see claimed words.
bool blank(QString& s, const QRegularExpression& re) {
  bool any = false;
  for (auto it = re.globalMatch(s); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    s.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), ' '));
    any = true;
  }
  return any;
}

std::string strip_piece(const QString& piece) {
  qsizetype a = 0, b = piece.size();
  auto junk = [](QChar c) { return c == ' ' || c == '.' || c == ';' || c == ','; };
  while (a < b && junk(piece[a])) ++a;
  while (b > a && junk(piece[b - 1])) --b;
  return piece.mid(a, b - a).toStdString();
}

}  // namespace

KeySet _elements_of(const Json& clause) {
  const Patterns& p = patterns();
  QString s = q(orx::py_casefold(collapse_ws(plain_text(clause))));
  blank(s, p.wall_place);
  KeySet found;
  for (const auto& [key, re] : p.elements)
    if (blank(s, re)) found.insert(key);
  if (found.empty() && p.floor_hint.match(s).hasMatch() && !p.clad_hint.match(s).hasMatch()) found.insert("floor");
  return found;
}

const QRegularExpression& detail::material_nouns_re() { return patterns().nouns; }

const QRegularExpression* detail::element_re(std::string_view name) {
  for (const auto& [key, re] : patterns().elements)
    if (key == name) return &re;
  return nullptr;
}

bool names_material(const std::string& text) { return patterns().nouns.match(q(text)).hasMatch(); }

std::vector<MaterialClause> material_clauses(const Json& text) {
  const Patterns& p = patterns();
  std::vector<MaterialClause> out;
  KeySet last;
  for (const QString& sentence : q(plain_text(text)).split(p.sentences))
    for (const QString& raw : sentence.split(p.pieces)) {
      std::string piece = strip_piece(raw);
      if (piece.empty()) continue;
      KeySet elements = _elements_of(piece);
      if (elements.empty() && !names_material(piece)) elements = last;
      last = elements;
      out.push_back({std::move(piece), std::move(elements)});
    }
  return out;
}

KeySet material_cover(const std::vector<Json>& texts) {
  KeySet out;
  for (const Json& t : texts)
    for (const MaterialClause& c : material_clauses(t)) out.insert(c.elements.begin(), c.elements.end());
  return out;
}

std::vector<std::string> material_elements(const Json& text) {
  const KeySet cover = material_cover({text});
  std::vector<std::string> out;
  for (std::string_view k : MATERIAL_ELEMENT_KEYS)
    if (cover.count(std::string(k))) out.emplace_back(k);
  return out;
}

std::string material_family(const Json& text) {
  return patterns().stone_hint.match(q(plain_text(text))).hasMatch() ? "stone" : "";
}

std::pair<std::string, std::vector<MaterialClause>> filter_materials(const Json& text, const KeySet& cover) {
  const std::string given = plain_text(text);
  if (cover.empty() || orx::py_strip(given).empty()) return {given, {}};
  std::vector<MaterialClause> dropped;
  std::vector<std::string> kept;
  for (MaterialClause& c : material_clauses(given)) {
    const bool inside = !c.elements.empty() &&
                        std::all_of(c.elements.begin(), c.elements.end(), [&](const std::string& e) { return cover.count(e) > 0; });
    if (inside)
      dropped.push_back(std::move(c));
    else
      kept.push_back(std::move(c.text));
  }
  if (dropped.empty()) return {given, {}};
  std::string rest;
  for (const std::string& k : kept) rest += (rest.empty() ? "" : ", ") + k;
  if (!rest.empty()) {
    QString first = QString::fromStdString(rest);
    const QString head = first.left(1).toUpper();
    rest = (head + first.mid(1)).toStdString();
  }
  return {rest, std::move(dropped)};
}

KeySet camera_room_kinds(const Json& data, const std::string& ai_id) {
  const Json& cameras = field(data, "cameras");
  const Json& cam = field(cameras, ai_id);
  const std::string room = text_or_empty(field(cam, "room"));
  KeySet kinds;
  const std::string set_name = text_or_empty(field(field(field(data, "spaces"), room), "name"));
  for (std::size_t a = 0; !set_name.empty() && a <= set_name.size();) {
    const std::size_t b = std::min(set_name.find('+', a), set_name.size());
    if (std::string k = room_kind(set_name.substr(a, b - a)); !k.empty()) kinds.insert(std::move(k));
    a = b + 1;
  }
  if (kinds.empty() && !room.empty() && cameras.is_object())
    for (const auto& [id, other] : cameras.items())
      if (text_or_empty(field(other, "room")) == room)
        if (std::string k = room_kind(field(other, "name")); !k.empty()) kinds.insert(std::move(k));
  if (kinds.empty())
    if (std::string k = room_kind(field(cam, "name")); !k.empty()) kinds.insert(std::move(k));
  return kinds;
}

KeySet foreign_elements(const Json& data, const std::string& ai_id) {
  const KeySet kinds = camera_room_kinds(data, ai_id);
  KeySet out;
  if (kinds.empty()) return out;
  const std::pair<const char*, std::vector<std::string>> bound[] = {
      {"kitchen_top", {"kitchen", "dining"}}, {"tv_wall", {"living"}}, {"bath", {"bath"}}};
  for (const auto& [element, rooms] : bound)
    if (std::none_of(rooms.begin(), rooms.end(), [&](const std::string& r) { return kinds.count(r) > 0; }))
      out.insert(element);
  if (std::all_of(kinds.begin(), kinds.end(), [](const std::string& k) { return one_of(k, EXTERIOR_KINDS); }))
    for (std::string_view e : INTERIOR_ELEMENTS) out.emplace(e);
  return out;
}

}  // namespace orvex_aiproject
