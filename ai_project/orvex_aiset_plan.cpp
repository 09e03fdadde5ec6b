// Draw plans, time estimates, key swaps and their undo window.
#include "ai_project/orvex_aiset.h"

#include "ai_project/orvex_aiproject.h"
#include "core/orx_error.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvex_aiset {
namespace {

namespace ap = orvex_aiproject;

// A count as a whole number, cut toward zero. A value that cannot be read as one is refused
// before any cast (a cast of NaN, an infinity or 1e300 has no defined result).
long long whole(const Json& x) {
  if (x.is_boolean()) return x.get<bool>() ? 1 : 0;
  if (x.is_number_unsigned()) {
    if (x.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
      throw orx::ValueError("number beyond the 64-bit range");
    return static_cast<long long>(x.get<unsigned long long>());
  }
  if (x.is_number_integer()) return x.get<long long>();
  if (x.is_number_float()) {
    const double t = std::trunc(x.get<double>());
    if (!std::isfinite(t)) throw orx::ValueError("cannot convert a float NaN or infinity to a whole number");
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
      throw orx::ValueError("number beyond the 64-bit range");
    return static_cast<long long>(t);
  }
  throw orx::TypeError("a count must be a number");
}

std::string code_in(const Json& codes, const std::string& id) {
  const Json& c = ap::field(codes, id);
  return c.is_string() ? c.get<std::string>() : "";
}

bool is_draw_code(std::string_view code) {
  return std::find(DRAW_CODES.begin(), DRAW_CODES.end(), code) != DRAW_CODES.end();
}

std::vector<std::string> ids_of(const Json& list) {
  std::vector<std::string> out;
  for (const Json& id : list) out.push_back(id.get<std::string>());
  return out;
}

}  // namespace

std::vector<std::string> draw_list(const Json& one_set, const Json& codes) {
  std::vector<std::string> out;
  for (const std::string& id : ids_of(one_set.at("members")))
    if (is_draw_code(code_in(codes, id))) out.push_back(id);  // no code: not drawn
  return out;
}

DrawPlan draw_plan(const Json& all_sets, const Json& codes) {
  DrawPlan plan;
  if (!all_sets.is_array()) return plan;
  for (const Json& entry : all_sets)
    if (std::vector<std::string> list = draw_list(entry, codes); !list.empty()) plan.emplace_back(entry, std::move(list));
  return plan;
}

long long plan_count(const DrawPlan& plan) {
  long long n = 0;
  for (const auto& [entry, list] : plan) n += static_cast<long long>(list.size());
  return n;
}

long long minutes(const Json& images, const Json& drafts) {
  const __int128 seconds = static_cast<__int128>(whole(images)) * IMAGE_S + static_cast<__int128>(whole(drafts)) * DRAFT_S;
  // Floor division, then the half to the even neighbour.
  __int128 q = seconds / 60, r = seconds % 60;
  if (r < 0) {
    r += 60;
    --q;
  }
  if (r > 30 || (r == 30 && q % 2 != 0)) ++q;
  if (q > LLONG_MAX) throw orx::ValueError("estimate beyond the 64-bit range");
  return std::max<long long>(1, static_cast<long long>(std::max<__int128>(q, LLONG_MIN)));
}

SwapEffect swap_effect(const Json& one_set, const Json& codes, const std::string& hero, const Json& v,
                       bool rematch) {
  const std::string key = one_set.at("hero").get<std::string>();
  SwapEffect e;
  e.same = hero == key && whole(v) == whole(one_set.at("v"));
  const bool sample_key = ap::field(one_set, "sample").is_boolean() && ap::field(one_set, "sample").get<bool>();
  for (const std::string& cam : ids_of(one_set.at("cams"))) {
    if (cam == hero || (cam == key && sample_key)) continue;
    std::string code = cam == key ? "ok" : code_in(codes, cam);
    if (code.empty()) code = "none";
    if (code == "ok")
      (rematch ? e.rematch : e.stale).push_back(cam);
    else if (code == "stale" || code == "redo")
      e.kept.push_back(cam);
    else if (code == "drawing")
      e.drawing.push_back(cam);
    else if (code == "own")
      e.own.push_back(cam);
    else if (code == "none")
      e.none.push_back(cam);
  }
  return e;
}

Json undo_record(const Json& one_set, std::optional<double> now) {
  return Json{{"sid", one_set.at("sid")},
              {"hero", one_set.at("hero")},
              {"v", one_set.at("v")},
              {"at", now ? *now : orx::platform::wall_now()}};
}

bool undo_ok(const Json& record, std::optional<double> now) {
  if (!record.is_object() || record.empty()) return false;
  const Json& at = ap::field(record, "at");
  double made = 0;
  if (!at.is_null()) {
    const std::optional<double> n = ap::number_of(at);
    if (!n) throw orx::ValueError("the undo record's time is no number");
    made = *n;
  }
  return (now ? *now : orx::platform::wall_now()) - made <= UNDO_S;
}

}  // namespace orvex_aiset
