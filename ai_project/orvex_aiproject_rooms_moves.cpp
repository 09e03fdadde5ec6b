// Room moves of the brief: what the architect wrote about one room, found by the room clause
// grammar in the brief's inputs or proposed by the text AI, merged into `brief.moves`.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <unicode/uchar.h>

#include <atomic>

namespace orvex_aiproject {
namespace {

std::atomic<long long> g_refresh_calls{0};

constexpr std::array<std::string_view, 4> kScanned{"extra", "materials", "light", "style"};

// The decimal digits of a folded name, without leading zeros ("" for none or only zeros).
std::string number_of_name(const std::string& folded) {
  std::string digits;
  for (std::size_t i = 0; i < folded.size();) {
    const char32_t c = orx::next_cp(folded, i);
    if (u_isdigit(static_cast<UChar32>(c))) digits += static_cast<char>('0' + u_charDigitValue(static_cast<UChar32>(c)));
  }
  const std::size_t nz = digits.find_first_not_of('0');
  return nz == std::string::npos ? "" : digits.substr(nz);
}

bool says_same(const Json& a, const Json& b) {
  return _same_room(field(a, "room"), field(b, "room")) && _fold(field(a, "materials")) == _fold(field(b, "materials")) &&
         _fold(field(a, "light")) == _fold(field(b, "light"));
}

bool has_id(const std::vector<Json>& moves, const Json& id) {
  return std::any_of(moves.begin(), moves.end(), [&](const Json& m) { return field(m, "id") == id; });
}

}  // namespace

bool _same_room(const Json& a, const Json& b) {
  const std::string fa = _fold(a), fb = _fold(b);
  if (!fa.empty() && fa == fb) return true;
  const std::string ka = room_kind(Json(fa)), kb = room_kind(Json(fb));
  if (ka.empty() || ka != kb) return false;
  const std::string na = number_of_name(fa), nb = number_of_name(fb);
  return na.empty() || nb.empty() || na == nb;
}

std::vector<std::string> _space_names(const Json& data) {
  std::vector<std::string> out;
  const Json& sets = field(data, "spaces");
  if (!sets.is_object()) return out;
  for (const auto& [sid, space] : sets.items())
    if (std::string name = text_or_empty(field(space, "name")); !name.empty()) out.push_back(std::move(name));
  return out;
}

std::vector<Json> rule_moves(const Json& inputs, const std::vector<std::string>& targets) {
  std::vector<Json> out;
  for (std::string_view key : kScanned) {
    for (const AddressedClause& c : find_room_clauses(field(inputs, key), targets).second) {
      auto [materials, light] = split_room_clause(Json(c.body));
      std::optional<Json> move = _clean_move(Json{{"room", c.room},
                                                  {"materials", materials},
                                                  {"light", light},
                                                  {"src", std::string(key)},
                                                  {"quote", c.quote},
                                                  {"by", "rule"}});
      if (move && !has_id(out, (*move)["id"])) out.push_back(std::move(*move));
    }
  }
  return out;
}

void _refresh_moves(Json& data, const Json* ai_moves) {
  ++g_refresh_calls;
  if (!data.is_object() || !data.contains("brief") || !data["brief"].is_object()) return;
  Json& brief = data["brief"];
  std::set<std::string> kept;
  if (const Json& ids = field(brief, "moves_kept"); ids.is_array())
    for (const Json& id : ids) kept.insert(text_or_empty(id));
  std::vector<Json> old, pending;
  if (const Json& moves = field(brief, "moves"); moves.is_array())
    for (const Json& m : moves)
      if (orx::truthy(m)) {
        old.push_back(m);
        if (field(m, "pending") == true) pending.push_back(m);
      }
  std::vector<Json> candidates;
  if (ai_moves && ai_moves->is_array())
    candidates.assign(ai_moves->begin(), ai_moves->end());
  else if (!ai_moves || ai_moves->is_null())
    for (const Json& m : old)
      if (field(m, "by") == "ai") candidates.push_back(m);
  std::vector<Json> fresh;
  for (const Json& m : candidates) {
    if (kept.count(text_or_empty(field(m, "id"))) || field(m, "pending") == true) continue;
    if (std::any_of(pending.begin(), pending.end(), [&](const Json& p) { return says_same(m, p); })) continue;
    fresh.push_back(m);
  }
  std::vector<Json> out = pending;
  for (const Json& m : fresh)
    if (!has_id(pending, field(m, "id"))) out.push_back(m);
  for (Json& m : rule_moves(field(brief, "inputs"), _space_names(data))) {
    if (kept.count(text_or_empty(field(m, "id")))) continue;
    if (std::any_of(fresh.begin(), fresh.end(), [&](const Json& f) { return _same_room(field(f, "room"), field(m, "room")); }))
      continue;
    if (!has_id(out, m["id"])) out.push_back(std::move(m));
  }
  if (out.size() > ROOM_MOVES_MAX) out.resize(ROOM_MOVES_MAX);
  Json list = Json::array();
  for (Json& m : out) list.push_back(std::move(m));
  brief["moves"] = std::move(list);
}

long long refresh_moves_calls() { return g_refresh_calls.load(); }

}  // namespace orvex_aiproject
