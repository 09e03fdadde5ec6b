// The UI scale and the device style sheets.
#include "ui_base/orvex_data.h"

#include "core/orx_error.h"
#include "ui_base/orvex_data_p.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvex_data {
namespace {

using detail::st;

int to_int(double whole) {
  if (std::isnan(whole)) throw orx::ValueError("cannot convert float NaN to integer");
  if (std::isinf(whole)) throw orx::ValueError("cannot convert float infinity to integer");
  if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
    throw orx::ValueError("pixel size out of range");
  return static_cast<int>(whole);
}

// The number of a matched length; digits of any script count, as the pattern matches them.
double number_of(QStringView text) {
  QString ascii;
  ascii.reserve(text.size());
  for (QChar c : text) ascii += c.isDigit() ? QChar(u'0' + c.digitValue()) : c;
  return ascii.toDouble();
}

QString inner_clause(double outer, double border, const char* format) {
  long long side = to_int(std::trunc(outer));
  long long edge = std::max<long long>(to_int(std::trunc(border)), 0);
  long long inner = std::max<long long>(px(double(side)) - 2 * edge, 0);
  return device_qss(QString::fromLatin1(format).arg(inner));
}

}  // namespace

double scale_for_screen(double device_pixel_ratio, double logical_dpi) {
  if (device_pixel_ratio == 0) device_pixel_ratio = 1.0;
  if (logical_dpi == 0) logical_dpi = 96.0;
  double scale = device_pixel_ratio < 1.01 ? logical_dpi / 96.0 : 1.0;
  if (!std::isfinite(scale)) return 1.0;
  return std::max(std::min(scale, 3.0), 1.0);
}

double ui_scale() {
  detail::State& s = st();
  if (s.UI_SCALE_) return *s.UI_SCALE_;
  try {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 1.0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1.0;
    double scale = scale_for_screen(screen->devicePixelRatio(), screen->logicalDotsPerInch());
    s.UI_SCALE_ = scale;
    return scale;
  } catch (...) {
    return 1.0;
  }
}

void reset_ui_scale() { st().UI_SCALE_.reset(); }

void set_ui_scale_for_tests(double scale) { st().UI_SCALE_ = scale; }

int px(double value) {
  double s = ui_scale();
  if (s == 1.0 || std::fabs(value) <= 1) return to_int(std::nearbyint(value));  // halves to even
  double magnitude = std::trunc(std::fabs(value) * s + 0.5);
  return to_int(value < 0 ? -magnitude : magnitude);
}

int unpx(double value) {
  double s = ui_scale();
  if (s != 1.0) return to_int(std::nearbyint(value / s));
  return to_int(std::trunc(value));
}

QString _scale_qss_px(const QString& text) {
  const QRegularExpression& pattern = st().QSS_PX_;
  QString out;
  out.reserve(text.size() + 16);
  qsizetype last = 0;
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    double number = number_of(m.capturedView(1));
    if (std::fabs(number) <= 1) {
      out += m.capturedView(0);
    } else {
      out += QString::number(px(number));
      out += u"px";
    }
    last = m.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

QString qss(const QString& text) {
  if (ui_scale() == 1.0 || text.isEmpty()) return text;
  const QString start = QString::fromLatin1(QSS_DEVICE_START);
  const QString end = QString::fromLatin1(QSS_DEVICE_END);
  // An end marker outside a marked part closes nothing; it is dropped like the other input
  // markers, or a later pass would take it for the end of this result's own marked part and
  // scale the rest a second time.
  auto scaled = [&](qsizetype from, qsizetype length) {
    QString part = text.mid(from, length);
    part.remove(end);
    return _scale_qss_px(part);
  };
  QString out = start;
  qsizetype pos = 0;
  for (;;) {
    qsizetype open = text.indexOf(start, pos);
    if (open < 0) {
      out += scaled(pos, -1);
      break;
    }
    out += scaled(pos, open - pos);
    qsizetype close = text.indexOf(end, open);
    if (close < 0) close = text.size();
    qsizetype inner = open + start.size();
    out += QStringView(text).mid(inner, std::max<qsizetype>(close - inner, 0));
    pos = std::min(close + end.size(), text.size());
  }
  out += end;
  return out;
}

QString device_qss(const QString& text) {
  if (ui_scale() == 1.0 || text.isEmpty()) return text;
  return QString::fromLatin1(QSS_DEVICE_START) + text + QString::fromLatin1(QSS_DEVICE_END);
}

QString qss_inner_height(double outer, double border) {
  return inner_clause(outer, border, "min-height:%1px; max-height:%1px;");
}

QString square_button_constraints(double size, double border) {
  return inner_clause(size, border, "padding:0px; min-width:%1px; max-width:%1px; min-height:%1px; max-height:%1px;");
}

}  // namespace orvex_data
