// Room kinds of camera and set names, their labels, and the project's light variants.
#include "ai_project/orvex_aiproject.h"

#include <QRegularExpression>
#include <QString>

#include <mutex>

namespace orvex_aiproject {

const std::array<RoomWords, 11> ROOM_WORDS{{
    {"living", {"phong khach", "khach", "sinh hoat", "living", "lounge"}},
    {"kitchen", {"bep", "kitchen", "pantry"}},
    {"dining", {"phong an", "an uong", "dining"}},
    {"bedroom", {"phong ngu", "ngu", "bedroom", "master"}},
    {"bath", {"ve sinh", "wc", "toilet", "tam", "bath", "bathroom"}},
    {"work", {"lam viec", "office", "study", "thu vien", "library"}},
    {"worship", {"phong tho", "tho"}},
    {"hall", {"hanh lang", "corridor", "sanh", "lobby", "hall", "cau thang", "stair", "stairs"}},
    {"balcony", {"ban cong", "logia", "loggia", "balcony", "terrace", "san thuong"}},
    {"garden", {"san vuon", "vuon", "garden", "yard", "san truoc", "san sau"}},
    {"exterior",
     {"ngoai that", "ngoai canh", "mat tien", "mat dung", "phoi canh", "exterior", "facade", "aerial", "ext", "outdoor",
      "outside"}},
}};

namespace {

// One pattern per kind, compiled once; Unicode word boundaries, so a word with diacritics or
// one followed by a digit is never matched inside a longer word.
const std::vector<QRegularExpression>& room_patterns() {
  static const std::vector<QRegularExpression> patterns = [] {
    std::vector<QRegularExpression> out;
    for (const RoomWords& row : ROOM_WORDS) {
      QStringList words;
      for (std::string_view w : row.words)
        words << QRegularExpression::escape(QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())));
      QRegularExpression re("\\b(?:" + words.join('|') + ")\\b", QRegularExpression::UseUnicodePropertiesOption);
      re.optimize();
      out.push_back(std::move(re));
    }
    return out;
  }();
  return patterns;
}

struct Labels {
  std::mutex mu;
  Json labels = Json::object();
};
Labels& labels_state() {
  static auto* s = new Labels;
  return *s;
}

}  // namespace

std::string room_kind(const Json& name) {
  const QString folded = QString::fromStdString(_fold(name));
  if (folded.isEmpty()) return "";
  const auto& patterns = room_patterns();
  qsizetype best_at = -1;
  std::size_t best = 0;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const QRegularExpressionMatch m = patterns[i].match(folded);
    if (m.hasMatch() && (best_at < 0 || m.capturedStart() < best_at)) {
      best_at = m.capturedStart();
      best = i;
    }
  }
  return best_at < 0 ? "" : std::string(ROOM_WORDS[best].kind);
}

void set_kind_labels(const Json& labels) {
  auto& s = labels_state();
  std::lock_guard lock(s.mu);
  s.labels = Json::object();
  if (labels.is_object())
    for (const auto& [k, v] : labels.items()) s.labels[k] = v;
}

Json KIND_LABELS() {
  auto& s = labels_state();
  std::lock_guard lock(s.mu);
  return s.labels;
}

std::string kind_name(const std::vector<std::string>& names) {
  std::vector<std::string> kinds;
  for (const std::string& n : names)
    if (std::string k = room_kind(n); !k.empty() && std::find(kinds.begin(), kinds.end(), k) == kinds.end())
      kinds.push_back(std::move(k));
  if (kinds.empty() || kinds.size() > 2) return "";
  const Json labels = KIND_LABELS();
  std::string out;
  for (const std::string& k : kinds) {
    if (!labels.contains(k)) return "";
    if (!out.empty()) out += " + ";
    out += text_form(labels[k]);
  }
  return out;
}

Json light_variants(const Json& data) {
  const Json& variants = field(field(field(data, "aspects"), "light"), "variants");
  return variants.is_array() ? variants : Json::array();
}

std::string light_default(const Json& data) {
  return text_or_empty(field(field(field(data, "aspects"), "light"), "default"));
}

std::optional<Json> variant_of(const Json& data, const std::string& vid) {
  const Json& variants = field(field(field(data, "aspects"), "light"), "variants");
  if (variants.is_array())
    for (const Json& v : variants)
      if (field(v, "id") == vid) return v;
  return std::nullopt;
}

}  // namespace orvex_aiproject
