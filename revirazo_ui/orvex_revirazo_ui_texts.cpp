// The one place where a planned shot becomes words: title, meta line, chips, notes, the hint
// of a shot without a camera position, the aspect of its drawn frame and its image signature.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "core/orx_error.h"
#include "core/orx_numbers.h"
#include "i18n/orvex_i18n.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace orvex_revirazo_ui {

namespace detail {

QString fill(const QString& text, std::initializer_list<std::pair<const char*, QString>> fields) {
  QString out;
  out.reserve(text.size());
  int i = 0;
  while (i < text.size()) {
    bool done = false;
    if (text[i] == QLatin1Char('{')) {
      for (const auto& [name, value] : fields) {
        const QString field = QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}');
        if (text.mid(i, field.size()) == field) {
          out += value;
          i += static_cast<int>(field.size());
          done = true;
          break;
        }
      }
    }
    if (!done) out += text[i++];
  }
  return out;
}

}  // namespace detail

using detail::fill;

namespace {

// printf-style text of one real ("%.1f"); the C library rounds the exact binary value, halves
// to even, as the texts require.
QString fixed(double x, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return QString::fromLatin1(buf);
}

bool set(const std::optional<double>& v) { return v && *v != 0.0; }
bool set(const std::optional<std::string>& v) { return v && !v->empty(); }
bool set(const std::optional<bool>& v) { return v && *v; }

bool exterior(const std::optional<std::string>& mode) { return mode && *mode == "exterior"; }

}  // namespace

long long whole(double x) {
  if (const auto v = orx::trunc_int(x)) return *v;
  throw orx::ValueError("cannot convert " + std::to_string(x) + " to a whole number");
}

long long round_even(double x) { return whole(std::isfinite(x) ? std::nearbyint(x) : x); }

bool has_error(const Shot& shot) { return set(shot.error); }

ShotRef make_shot(const orvex_revirazo::PlannedShot& planned) {
  auto shot = std::make_shared<Shot>();
  static_cast<orvex_revirazo::PlannedShot&>(*shot) = planned;
  return shot;
}

ShotRef error_shot(const std::string& error) {
  auto shot = std::make_shared<Shot>();
  shot->error = error;
  return shot;
}

QString shot_title(const std::string& key, const Shot& shot, const std::string& mode) {
  const std::string base = set(shot.of) ? *shot.of : key;
  const bool ext = mode == "exterior";
  const std::string suffix = ext && (base == "hero34" || base == "frontal") ? "_ext" : "";
  const QString name = orvex_i18n::tq("sc_shot_" + base + suffix);
  if (!set(shot.alt)) return name;
  const std::string& alt = *shot.alt;
  if (alt == "side_right" || alt == "side_left") return orvex_i18n::tq("sc_alt_" + alt + (ext ? "_ext" : ""));
  if (alt == "front_lens" || alt == "lens")
    return fill(orvex_i18n::tq("sc_alt_lens"), {{"name", name}, {"lens", QString::number(round_even(shot.lens_mm))}});
  if (alt == "front_near") return orvex_i18n::tq("sc_alt_front_near");
  if (alt == "eye") return fill(orvex_i18n::tq("sc_alt_eye"), {{"name", name}, {"eye", fixed(shot.eye_z_mm / 1000.0, 1)}});
  return fill(orvex_i18n::tq("sc_alt_" + alt), {{"name", name}});
}

QString shot_meta(const Shot& shot) {
  const QString lens = QString::number(round_even(shot.lens_mm)) + QStringLiteral(" mm");
  const QString aspect = std::fabs(shot.aspect - 0.8) < 0.01 ? QStringLiteral("4:5") : QStringLiteral("16:9");
  QString third;
  if (set(shot.focus_mm))
    third = fill(orvex_i18n::tq("sc_meta_focus"), {{"m", fixed(*shot.focus_mm / 1000.0, 1)}});
  else if (shot.kind && *shot.kind == "aerial")
    third = fill(orvex_i18n::tq("sc_meta_high"), {{"m", fixed(shot.eye_z_mm / 1000.0, 0)}});
  else
    third = fill(orvex_i18n::tq("sc_meta_eye"), {{"m", fixed(shot.eye_z_mm / 1000.0, 1)}});
  return lens + QStringLiteral(" · ") + aspect + QStringLiteral(" · ") + third;
}

QStringList shot_chips(const Shot& shot) {
  QStringList chips;
  if (shot.through_wall) chips << orvex_i18n::tq("sc_chip_wall");
  if (set(shot.tight)) chips << orvex_i18n::tq("sc_chip_tight");
  if (set(shot.shift)) chips << orvex_i18n::tq("sc_chip_shift");
  if (set(shot.focus_mm)) chips << QStringLiteral("DOF");
  if (shot.blocked && shot.blocked->second >= 0.25) chips << orvex_i18n::tq("sc_chip_fg");
  return chips;
}

QStringList shot_notes(const Shot& shot) {
  QStringList notes;
  if (shot.through_wall && set(shot.clip_mm))
    notes << fill(orvex_i18n::tq("sc_note_clip"), {{"m", fixed(*shot.clip_mm / 1000.0, 2)}});
  if (set(shot.tight)) notes << orvex_i18n::tq("sc_note_tight");
  const bool two = orvex_revirazo::two_point_of(shot);
  if (set(shot.shift)) {
    const bool up = *shot.shift < 0;
    notes << orvex_i18n::tq(two ? (up ? "sc_note_shift_up" : "sc_note_shift")
                                : (up ? "sc_note_shift_plain_up" : "sc_note_shift_plain"));
  } else if (shot.kind && *shot.kind == "detail" && two) {
    notes << orvex_i18n::tq("sc_note_2pt_detail");
  }
  if (set(shot.focus_mm)) notes << fill(orvex_i18n::tq("sc_note_dof"), {{"m", fixed(*shot.focus_mm / 1000.0, 2)}});
  return notes;
}

double _shot_aspect(const Shot& shot) {
  if (has_error(shot) || !std::isfinite(shot.aspect) || shot.aspect <= 0.0) return WIDE_ASPECT;
  return shot.aspect;
}

QString _miss_hint(const Shot&, const std::optional<std::string>& mode) {
  return orvex_i18n::tq(exterior(mode) ? "sc_no_position_hint_ext" : "sc_no_position_hint");
}

ImageSignature image_signature(const Shot& shot) {
  const orvex_revirazo::CameraFrame fr = orvex_revirazo::camera_frame(shot);
  ImageSignature s;
  for (int i = 0; i < 3; ++i) {
    s.eye[i] = orx::py_round(fr.eye[i], 1);
    s.target[i] = orx::py_round(fr.target[i], 1);
  }
  s.lens_mm = orx::py_round(fr.lens_mm, 2);
  s.aspect = orx::py_round(fr.aspect, 4);
  s.shift = orx::py_round(fr.shift, 4);
  s.clip_mm = orx::py_round(fr.clip_mm.value_or(0.0), 0);
  s.subject_mm = orx::py_round(fr.subject_mm.value_or(0.0), 0);
  const bool plain = fr.shift == 0.0 && !(shot.kind && *shot.kind == "detail");
  s.two_point = plain ? 0 : (fr.two_point ? 1 : 2);
  return s;
}

std::string ImageSignature::text() const {
  // %.17g keeps every double apart; "nan" and "inf" are texts like any other.
  std::string out;
  char buf[40];
  const auto add = [&](double v) {
    std::snprintf(buf, sizeof buf, "%.17g", v == 0.0 ? 0.0 : v);  // -0.0 reads as 0.0
    out += buf;
    out += ',';
  };
  for (double v : eye) add(v);
  for (double v : target) add(v);
  for (double v : {lens_mm, aspect, shift, clip_mm, subject_mm}) add(v);
  out += std::to_string(two_point);
  return out;
}

std::size_t ImageSignatureHash::operator()(const ImageSignature& s) const noexcept {
  return std::hash<std::string>{}(s.text());
}

}  // namespace orvex_revirazo_ui
