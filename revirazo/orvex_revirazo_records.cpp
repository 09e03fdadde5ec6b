// The planner's records in their text form, and the ordered table of a plan's shots.
#include "revirazo/orvex_revirazo_records.h"

namespace orvex_revirazo {

using orx::Json;

namespace {

Json whole(double v) { return static_cast<long long>(v); }

template <class T>
Json or_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

Json vec_or_null(const std::optional<Vector>& v) { return v ? to_json(*v) : Json(nullptr); }

Json shots_json(const ShotTable& t) {
  Json out = Json::object();
  for (const ShotEntry& e : t.entries) {
    if (e.shot) {
      out[e.name] = to_json(*e.shot);
    } else {
      Json err = Json::object();
      err["error"] = "no_position";
      err["name"] = e.name;
      out[e.name] = std::move(err);
    }
  }
  return out;
}

}  // namespace

void ShotTable::put(const std::string& name, std::optional<PlannedShot> shot) {
  for (ShotEntry& e : entries)
    if (e.name == name) {
      e.shot = std::move(shot);
      return;
    }
  entries.push_back({name, std::move(shot)});
}

const ShotEntry* ShotTable::find(const std::string& name) const {
  for (const ShotEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

const PlannedShot* ShotTable::shot(const std::string& name) const {
  const ShotEntry* e = find(name);
  return e && e->shot ? &*e->shot : nullptr;
}

Json to_json(const Vector& v) { return Json::array({v.x, v.y, v.z}); }

Json to_json(const DetailFrame& f) {
  Json j = Json::object();
  j["faces"] = f.faces;
  j["floor"] = f.floor;
  j["block"] = f.block;
  j["obj"] = f.obj;
  j["bad"] = f.bad;
  return j;
}

Json to_json(const DetectRecord& d) {
  Json j = Json::object();
  j["small"] = d.small;
  j["roof"] = d.roof;
  j["walls"] = or_null(d.walls);
  j["wide_mm"] = whole(d.wide_mm);
  return j;
}

Json to_json(const PlannedShot& s) {
  Json j = Json::object();
  if (s.kind) j["kind"] = *s.kind;
  j["lens_mm"] = s.lens_mm;
  j["aspect"] = s.aspect;
  j["eye"] = to_json(s.eye);
  j["target"] = to_json(s.target);
  j["eye_z_mm"] = whole(s.eye_z_mm);
  j["margin_mm"] = or_null(s.margin_mm);
  j["shift"] = s.shift.value_or(0.0);
  j["through_wall"] = s.through_wall;
  if (s.clip_mm) j["clip_mm"] = whole(*s.clip_mm);
  if (s.focus_mm) j["focus_mm"] = whole(*s.focus_mm);
  if (s.tight) j["tight"] = *s.tight;
  if (s.two_point) j["two_point"] = *s.two_point;
  if (s.az) j["az"] = *s.az;
  if (s.blocked) j["blocked"] = Json::array({s.blocked->first, s.blocked->second});
  if (s.low_vis) j["low_vis"] = *s.low_vis;
  if (s.room_out_mm) j["room_out_mm"] = whole(*s.room_out_mm);
  if (s.vis) j["vis"] = *s.vis;
  if (s.depth) j["depth"] = *s.depth;
  if (s.score) j["score"] = *s.score;
  if (s.name) j["name"] = *s.name;
  if (s.subject_mm) j["subject_mm"] = whole(*s.subject_mm);
  if (s.frame) j["frame"] = to_json(*s.frame);
  if (s.reframed) j["reframed"] = *s.reframed;
  if (s.alt) j["alt"] = *s.alt;
  if (s.of) j["of"] = *s.of;
  if (s.favored) j["favored"] = *s.favored;
  return j;
}

Json to_json(const PlanResult& r) {
  Json j = Json::object();
  j["ok"] = r.ok;
  if (!r.ok) {
    if (r.error) j["error"] = *r.error;
    return j;
  }
  j["shots"] = shots_json(r.shots);
  j["order"] = r.order;
  j["mode"] = r.mode;
  j["mode_auto"] = r.mode_auto;
  j["detect"] = r.detect ? to_json(*r.detect) : Json(nullptr);
  j["clip"] = r.clip;
  j["max_shift"] = r.max_shift;
  j["front"] = to_json(r.front);
  j["front_cameras"] = r.front_cameras;
  j["front_source"] = or_null(r.front_source);
  j["front_plan"] = vec_or_null(r.front_plan);
  j["front_turn"] = r.front_turn;
  j["rejects"] = r.rejects;
  j["size_mm"] = Json::array({r.size_mm[0], r.size_mm[1], r.size_mm[2]});
  j["floor_z_mm"] = r.floor_z_mm;
  j["ms"] = r.ms;
  j["rays"] = r.rays;
  j["measure_reused"] = r.measure_reused;
  j["no_floor"] = r.no_floor;
  return j;
}

Json to_json(const AlternativesResult& r) {
  Json j = Json::object();
  j["ok"] = r.ok;
  if (r.error) j["error"] = *r.error;
  if (!r.ok) return j;
  Json alts = Json::array();
  for (const PlannedShot& s : r.alts) alts.push_back(to_json(s));
  j["alts"] = std::move(alts);
  if (r.ms) j["ms"] = *r.ms;
  if (r.found) j["found"] = *r.found;
  return j;
}

Json to_json(const ExtraShotsResult& r) {
  Json j = Json::object();
  j["ok"] = r.ok;
  if (r.error) {
    j["error"] = *r.error;
    return j;
  }
  Json shots = Json::array();
  for (const PlannedShot& s : r.shots) shots.push_back(to_json(s));
  j["shots"] = std::move(shots);
  j["ms"] = r.ms;
  return j;
}

}  // namespace orvex_revirazo
