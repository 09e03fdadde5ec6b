// Adjustment records and tone maths: cleaning, the stored form, the identity test, the
// tone curve sampled into byte tables, the saturation factor and one pixel.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"

#include "core/orx_text.h"

#include <algorithm>
#include <cmath>

namespace orvex_aiadjust {
namespace {

std::array<int, 256> weight_table(int weight) {
  std::array<int, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = (weight * i) / 32;
  return t;
}

Tables grey_shares() {
  Tables s{};
  for (std::size_t i = 0; i < 256; ++i) {
    s[0][i] = static_cast<std::uint8_t>(RED_[i]);
    s[1][i] = static_cast<std::uint8_t>(static_cast<int>(i) - RED_[i] - BLUE_[i]);
    s[2][i] = static_cast<std::uint8_t>(BLUE_[i]);
  }
  return s;
}

ByteTable identity_table() {
  ByteTable t{};
  for (std::size_t i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
  return t;
}

// A field of a record that `curve` needs: a number, present.
double field(const Json& params, const char* key) {
  if (!params.is_object() || !params.contains(key)) throw orx::KeyError(std::string("'") + key + "'");
  const Json& v = params.at(key);
  if (auto d = orx::py_float(v); d && !v.is_string()) return *d;
  throw orx::TypeError(std::string("adjustment field ") + key + " is not a number");
}

// The neutral complete record, for operations that accept the empty one.
const Json& neutral() {
  static const Json n = clean(Json::object());
  return n;
}

const Json& complete(const Json& cleaned) { return cleaned.empty() ? neutral() : cleaned; }

}  // namespace

const std::array<int, 256> RED_ = weight_table(GRAY[0]);
const std::array<int, 256> BLUE_ = weight_table(GRAY[2]);
const Tables GREY_SHARES = grey_shares();
const ByteTable IDENTITY = identity_table();

std::string detail::extension_of(std::string_view path, bool drive_colon) {
  std::size_t cut = path.find_last_of(drive_colon ? "/\\:" : "/\\");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::size_t first = base.find_first_not_of('.');
  if (first == std::string_view::npos || first > dot) return {};  // only dots before it
  return std::string(base.substr(dot));
}

bool detail::lut_extension(std::string_view path, bool drive_colon) {
  const std::string ext = orx::py_lower(extension_of(path, drive_colon));
  return std::find(LUT_EXTS.begin(), LUT_EXTS.end(), ext) != LUT_EXTS.end();
}

long long _int(const Json& value, long long lo, long long hi, long long default_) {
  const std::optional<double> d = orx::py_float(value);
  if (!d || !std::isfinite(*d)) return default_;
  // Rounded and held within the bounds as a double, so a huge value never reaches an
  // out-of-range integer conversion.
  double r = std::nearbyint(*d);
  r = std::min(r, static_cast<double>(hi));
  r = std::max(r, static_cast<double>(lo));
  return static_cast<long long>(r);
}

Json clean(const Json& raw) {
  if (!raw.is_object()) return Json::object();
  Json out = Json::object();
  for (const char* key : KEYS) out[key] = _int(orx::get(raw, key), -LIMIT, LIMIT, 0);
  const Json lut_raw = orx::get(raw, "lut");
  std::string lut;
  if (orx::truthy(lut_raw)) lut = orx::py_strip(lut_raw.is_string() ? lut_raw.get<std::string>() : orx::text_of(lut_raw));
  if (!lut.empty() && !detail::lut_extension(lut, false)) lut.clear();
  out["lut"] = lut;
  out["lut_amount"] = lut.empty() ? LUT_AMOUNT : _int(orx::get(raw, "lut_amount"), 0, 100, LUT_AMOUNT);
  return out;
}

Json record(const Json& params) {
  Json p = clean(params);
  if (p.empty()) return p;
  std::string lut = p["lut"].get<std::string>();
  std::replace(lut.begin(), lut.end(), '\\', '/');
  if (const std::size_t slash = lut.rfind('/'); slash != std::string::npos)
    lut.erase(0, slash + 1);
  else if (lut.size() >= 2 && lut[1] == ':')
    lut.erase(0, 2);  // a drive prefix without folders
  p["lut"] = orx::cp_left(lut, LUT_NAME_MAX);
  return p;
}

bool is_identity(const Json& params) {
  const Json p = clean(params);
  if (p.empty()) return true;
  for (const char* key : KEYS)
    if (p[key].get<long long>() != 0) return false;
  return p["lut"].get<std::string>().empty() || p["lut_amount"].get<long long>() == 0;
}

double _smooth(double t) {
  if (!(t < 1.0)) t = 1.0;
  if (!(t > 0.0)) t = 0.0;
  return (t * t) * (3.0 - 2.0 * t);
}

std::array<double, 3> temperature_gains(const Json& params) {
  const Json p = clean(params);
  const double t = static_cast<double>(p.empty() ? 0 : p["temperature"].get<long long>()) / static_cast<double>(LIMIT);
  std::array<double, 3> gain{};
  for (std::size_t c = 0; c < 3; ++c) gain[c] = 1.0 + TEMP_GAINS[c] * t;
  const double keep = 1.0 / ((LUMA[0] * gain[0] + LUMA[1] * gain[1]) + LUMA[2] * gain[2]);
  for (double& g : gain) g = g * keep;
  return gain;
}

double curve(double x, const Json& params, double gain) {
  const double ev = field(params, "brightness") / 100.0 * EV_REACH;
  const double highlights = field(params, "highlights");
  const double shadows = field(params, "shadows");
  const double contrast = field(params, "contrast");
  if (ev != 0.0) x = std::pow(std::pow(std::max(x, 0.0), GAMMA) * std::pow(2.0, ev), 1.0 / GAMMA);
  x = x * gain;
  const double level = std::max(std::min(x, 1.0), 0.0);
  const double s = 1.0 - TONE_PIVOT;
  x = x + _smooth((level - TONE_PIVOT) / s) * highlights / 100.0 * TONE_REACH;
  x = x + _smooth((s - level) / s) * shadows / 100.0 * TONE_REACH;
  x = (x - 0.5) * (1.0 + contrast / 100.0 * CONTRAST_REACH) + 0.5;
  return std::max(std::min(x, 1.0), 0.0);
}

Tables tables(const Json& params) {
  const Json cleaned = clean(params);
  const Json& p = complete(cleaned);
  const std::array<double, 3> gains = temperature_gains(p);
  Tables out{};
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < 256; ++i)
      out[c][i] = static_cast<std::uint8_t>(curve(static_cast<double>(i) / 255.0, p, gains[c]) * 255.0 + 0.5);
  return out;
}

double saturation(const Json& params) {
  const Json p = clean(params);
  return 1.0 + static_cast<double>(p.empty() ? 0 : p["saturation"].get<long long>()) / static_cast<double>(LIMIT);
}

std::array<int, 3> pixel(const Json& params, int r, int g, int b) {
  for (int v : {r, g, b})
    if (v < 0 || v > 255) throw orx::ValueError("pixel level out of range: " + std::to_string(v));
  const Tables t = tables(params);
  std::array<int, 3> level = {t[0][static_cast<std::size_t>(r)], t[1][static_cast<std::size_t>(g)],
                              t[2][static_cast<std::size_t>(b)]};
  const double factor = saturation(params);
  const int grey = GREY_SHARES[0][static_cast<std::size_t>(level[0])] + GREY_SHARES[1][static_cast<std::size_t>(level[1])] +
                   GREY_SHARES[2][static_cast<std::size_t>(level[2])];
  for (int& v : level) {
    const double mixed = std::nearbyint(grey + (v - grey) * factor);
    v = static_cast<int>(std::max(std::min(mixed, 255.0), 0.0));
  }
  return level;
}

}  // namespace orvex_aiadjust
