#include "platform/orx_settings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cmath>

namespace orx {
namespace {
QString qkey(std::string_view k) { return QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size())); }
}  // namespace

Settings::Settings() : s_(new QSettings(QStringLiteral("Velmar"), QStringLiteral("Orvex"))) {
  // Only this application's own values: nothing from organisation-wide or system-wide files.
  s_->setFallbacksEnabled(false);
}
Settings::~Settings() { delete s_; }
QSettings& Settings::qt() { return *s_; }

bool Settings::contains(std::string_view key) const { return s_->contains(qkey(key)); }

std::optional<std::string> Settings::get_str(std::string_view key) const {
  QVariant v = s_->value(qkey(key));
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString().toStdString();
}

std::string Settings::get_str(std::string_view key, std::string_view fallback) const {
  auto v = get_str(key);
  return v ? *v : std::string(fallback);
}

long long Settings::get_int(std::string_view key, long long fallback) const {
  QVariant v = s_->value(qkey(key));
  if (!v.isValid()) return fallback;
  bool ok = false;
  QString text = v.toString().trimmed();
  long long i = text.toLongLong(&ok);
  if (ok) return i;
  double d = text.toDouble(&ok);
  // Truncated toward zero; values beyond the integer range are not usable.
  if (ok && std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
    return static_cast<long long>(std::trunc(d));
  return fallback;
}

double Settings::get_float(std::string_view key, double fallback) const {
  QVariant v = s_->value(qkey(key));
  if (!v.isValid()) return fallback;
  bool ok = false;
  double d = v.toString().trimmed().toDouble(&ok);
  return ok && std::isfinite(d) ? d : fallback;  // "nan" and "inf" are no usable setting
}

bool Settings::get_bool(std::string_view key, bool fallback) const {
  QVariant v = s_->value(qkey(key));
  if (!v.isValid()) return fallback;
  QString t = v.toString().trimmed().toLower();
  if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
  if (t == "false" || t == "0" || t == "no" || t == "off") return false;
  return fallback;
}

Json Settings::get_json(std::string_view key, Json fallback) const {
  auto text = get_str(key);
  if (!text) return fallback;
  try {
    return loads(*text);
  } catch (const std::exception&) {
    return fallback;
  }
}

void Settings::set_str(std::string_view key, std::string_view value) {
  s_->setValue(qkey(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}
void Settings::set_int(std::string_view key, long long value) { s_->setValue(qkey(key), value); }
void Settings::set_float(std::string_view key, double value) { s_->setValue(qkey(key), value); }
void Settings::set_bool(std::string_view key, bool value) { s_->setValue(qkey(key), value); }
void Settings::set_json(std::string_view key, const Json& value) { set_str(key, dumps(value)); }
void Settings::remove(std::string_view key) { s_->remove(qkey(key)); }
void Settings::sync() { s_->sync(); }

}  // namespace orx
