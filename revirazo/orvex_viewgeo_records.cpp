// The compact record of a reading, the view label of a kept shot and the kind decision.
#include "core/orx_numbers.h"
#include "revirazo/orvex_viewgeo.h"

#include <cmath>

namespace orvex_viewgeo {

using orx::Json;
using namespace orvex_revirazo;

namespace {

// A record's field that is absent or null.
bool absent(const Json& r, const char* key) { return !r.is_object() || !r.contains(key) || r.at(key).is_null(); }

std::string kind_of(const Json& r, const char* key) {
  if (absent(r, key) || !r.at(key).is_string()) return "";
  const std::string s = r.at(key).get<std::string>();
  return is_kind(s) ? s : "";
}

// A field's text: empty when absent, null or empty.
std::string text_field(const Json& r, const char* key) {
  if (absent(r, key)) return "";
  const Json& v = r.at(key);
  if (v.is_string()) return v.get<std::string>();
  return orx::truthy(v) || v.is_number() || v.is_boolean() ? orx::text_of(v) : "";
}

double real_of(const Json& v, const char* what) {
  if (v.is_string()) throw orx::TypeError(std::string(what) + " must be a number, not text");
  const std::optional<double> d = orx::py_float(v);
  if (!d) throw orx::TypeError(std::string(what) + " must be a number");
  return *d;
}

long long whole(double x, const char* what) {
  const std::optional<long long> i = orx::trunc_int(x);
  if (!i) throw orx::ValueError(std::string(what) + " is not a finite number");
  return *i;
}

// Nearest integer, halves to the even neighbour.
long long rounded(double x, const char* what) { return whole(round_half_even(x, 0), what); }

}  // namespace

Json record_of(const Json& result) {
  const Json r = result.is_object() ? result : Json::object();
  Json out = Json::object();
  out["kind"] = kind_of(r, "kind");
  out["why"] = text_field(r, "why");
  out["lean"] = kind_of(r, "lean");
  out["h"] = absent(r, "height_mm") ? 0LL : rounded(real_of(r.at("height_mm"), "height_mm"), "height_mm");
  out["pitch"] = absent(r, "pitch_deg") ? 0LL : rounded(real_of(r.at("pitch_deg"), "pitch_deg"), "pitch_deg");
  out["cover"] = absent(r, "cover") ? 0LL : whole(real_of(r.at("cover"), "cover"), "cover");
  out["walls"] = absent(r, "walls") ? 0LL : whole(real_of(r.at("walls"), "walls"), "walls");
  out["label"] = kind_of(r, "label");
  return out;
}

Json record_of(const ViewReading& reading) { return record_of(reading.to_json()); }

Json keep_label(const std::string& key, const Json& shot_in, const std::string& mode) {
  const Json shot = shot_in.is_object() ? shot_in : Json::object();
  std::string of = text_field(shot, "of");
  if (of.empty()) of = key;
  std::string kind;
  if (of == "aerial") kind = "aerial";
  else if (of == "street" || (mode == "exterior" && of != "detail" && of != "context")) kind = "exterior";
  else if (of == "detail" || of == "context" || mode == "interior") kind = "interior";

  Json eye = Json::array();
  const Json src = orx::truthy(orx::get(shot, "eye")) ? shot.at("eye") : Json::array({0.0, 0.0, 0.0});
  if (!src.is_array()) throw orx::TypeError("the shot's eye must be a list of coordinates");
  for (std::size_t i = 0; i < src.size() && i < 3; ++i) eye.push_back(round_half_even(real_of(src[i], "eye"), 1));

  Json out = Json::object();
  out["kind"] = kind;
  out["shot"] = of;
  out["eye"] = eye;
  out["through_wall"] = orx::truthy(orx::get(shot, "through_wall"));
  out["alt"] = text_field(shot, "alt");
  out["frame"] = text_field(shot, "kind");
  return out;
}

std::string label_kind(const Json& label, const Vector& eye) {
  if (!label.is_object()) return "";
  const std::string kind = kind_of(label, "kind");
  if (kind.empty()) return "";
  const Json e = orx::truthy(orx::get(label, "eye")) ? label.at("eye") : Json::array();
  if (!e.is_array() || e.size() != 3) return "";
  double c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> d = orx::py_float(e[i]);
    if (!d) return "";
    c[i] = *d;
  }
  const double dist = length(sub({c[0], c[1], c[2]}, eye));
  return dist <= LABEL_MOVED_MM ? kind : "";
}

std::pair<std::string, std::string> decide(const std::string& chosen, const std::string& geo, const std::string& place,
                                           const std::string& name, const std::string& label, const std::string& lean) {
  if (is_kind(chosen)) return {chosen, "chosen"};
  if (is_kind(label)) return {label, "label"};
  if (is_kind(geo)) return {geo, "geo"};
  if (place == "interior" || place == "exterior") return {place, "ai"};
  if (is_kind(name)) return {name, "name"};
  if (is_kind(lean)) return {lean, "lean"};
  return {"interior", "default"};
}

}  // namespace orvex_viewgeo
