// The state shown on an AI camera card: its kind and the reasons to redraw, the overlay of a
// running or finished job, the side notes, and the phase word of a running image job.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <cmath>

namespace orvex_aiproject {

using detail::camera_at;
using detail::text_at;

namespace {

bool is_true(const Json& v) { return v.is_boolean() && v.get<bool>(); }

bool has_anchor(const Json& space) {
  const Json& anchor = field(space, "anchor");
  return anchor.is_array() && anchor.size() >= 2;
}

Json temp_record(std::string_view kind, long long step, const std::optional<long long>& percent, long long n,
                 const std::string& reason, std::string_view primary) {
  Json t = Json::object();
  t["kind"] = kind;
  t["step"] = step;
  t["percent"] = percent ? Json(*percent) : Json();
  t["n"] = n;
  t["reason"] = reason;
  t["primary"] = primary;
  return t;
}

}  // namespace

std::string clean_view_sig(const Json& value) {
  std::string s = orx::py_lower(orx::py_strip(text_or_empty(value)));
  return VIEW_SIG(s) ? s : std::string();
}

std::pair<std::string, std::optional<long long>> flow_phase(const Json& stage, const Json& percent, bool describing,
                                                            const Json& ahead) {
  if (describing) return {"describing", std::nullopt};
  const std::string s = text_or_empty(stage);
  if (s == "queued" && _int(ahead, 0, 0, 99) != 0) return {"queued", std::nullopt};
  if (s == "queued" || s == "attach") return {"sending", std::nullopt};
  if (s == "download" || s == "done") return {"downloading", std::nullopt};
  // A non-finite percent reads as no percent: it has no whole-number part to show.
  std::optional<double> pct;
  if (percent.is_number() && std::isfinite(percent.get<double>())) pct = percent.get<double>();
  if (pct && *pct >= 100) return {"downloading", std::nullopt};
  if (!pct && s == "making") return {"accepted", std::nullopt};
  if (!pct) return {"drawing", std::nullopt};
  return {"drawing", *pct <= 0 ? 0LL : static_cast<long long>(*pct)};  // below 100 here
}

Json card_temp(const Json& flow, bool has_host) {
  if (is_true(field(flow, "describing"))) {
    Json t = temp_record("busy", 1, std::nullopt, 0, "", "");
    t["phase"] = "describing";
    return t;
  }
  const std::string state = text_at(flow, "state");
  if (state == "error") return temp_record("error", 0, std::nullopt, 0, text_or_empty(field(flow, "reason")), "retry");
  if (state == "ready")
    return temp_record("waiting_import", 0, std::nullopt, _int(field(flow, "n"), 0, 0, 99), "", "import");
  if (state == "busy") {
    const Json& stage = field(flow, "stage");
    const long long ahead = _int(field(flow, "ahead"), 0, 0, 99);
    if (text_or_empty(stage) == "queued" && ahead >= 1) {
      Json t = temp_record("queued", 0, std::nullopt, ahead + 1, "", "");
      t["phase"] = "queued";
      return t;
    }
    const auto [phase, pct] = flow_phase(stage, field(flow, "percent"));
    Json t = temp_record("busy", phase == "downloading" ? 3 : 2, pct, 0, "", "");
    t["phase"] = phase;
    return t;
  }
  const Json& queued = field(flow, "plugin_q");
  if (orx::truthy(queued)) {
    Json t = temp_record("queued", 0, std::nullopt, _int(queued, 1, 1, 99), "", "unqueue");
    t["phase"] = "queued";
    if (const std::string paused = text_or_empty(field(flow, "plugin_q_paused")); !paused.empty()) t["paused"] = paused;
    return t;
  }
  if (is_true(field(flow, "copied")) && !has_host) return temp_record("copied", 0, std::nullopt, 0, "", "import");
  return Json();
}

CardState card_state(const Json& data, const std::string& cam_id, const Json& space_in, bool has_host,
                     const Json& flow, const Json& view, const Json& names) {
  CardState out;
  out.temp = card_temp(flow, has_host);
  const Json& versions = field(camera_at(data, cam_id), "versions");
  if (!versions.is_array() || versions.empty()) return out;

  Json space = space_in.is_object() && !space_in.empty() ? space_in : Json();
  if (space.is_null())
    for (const Json& view_of_set : spaces(data, names)) {
      const Json& cams = field(view_of_set, "cams");
      if (cams.is_array() && std::find(cams.begin(), cams.end(), Json(cam_id)) != cams.end()) {
        space = view_of_set;
        break;
      }
    }
  const bool given = !space.is_null();
  if (version_doubt(data, cam_id)) out.notes.push_back("doubt");
  if (given && !has_anchor(space)) {
    out.kind = "pick_anchor";
    out.reasons = {"no_anchor"};
    return out;
  }

  std::set<std::string> found;
  const std::string status = camera_status(data, cam_id, space);
  if (status == "stale") found.insert("anchor_changed");
  if (status == "no_ref") found.insert("no_ref");
  const bool key_camera = given && text_or_empty(field(space, "anchor")[0]) == cam_id;
  if (status == "ok" && given && !key_camera && request_changed(data, cam_id)) found.insert("request");
  for (const std::string& a : current_old_aspects(data, cam_id)) found.insert(a);
  if (key_camera && is_true(field(space, "look_changed")))
    for (const std::string& a : anchor_look_aspects(data, cam_id)) found.insert(a);
  const std::string desc_sig = clean_view_sig(field(view, "desc"));
  const std::string now_sig = clean_view_sig(field(view, "now"));
  if (!desc_sig.empty() && !now_sig.empty() && desc_sig != now_sig) found.insert("view");

  for (std::string_view r : CARD_REASONS)
    if (found.count(std::string(r))) out.reasons.emplace_back(r);
  if (!out.reasons.empty()) {
    out.kind = "redo";
    return out;
  }
  const std::string tested = given ? text_or_empty(field(space, "anchor")[0]) : cam_id;
  if (anchor_brief_differs(data, tested)) out.notes.insert(out.notes.begin(), "differs");
  out.kind = "done";
  return out;
}

}  // namespace orvex_aiproject
