// Icon pixmaps: an action's Lucide icon, recoloured and rendered once per colour and size.
#include "ui_base/orvex_data.h"

#include "core/orx_error.h"
#include "platform/orx_platform.h"
#include "ui_base/orvex_data_p.h"
#include "ui_base/orvex_qt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStringDecoder>
#include <QSvgRenderer>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace orvex_data {
namespace {

using detail::st;

// The file that holds this code: the plug-in's shared library, or the program it is linked into.
QString module_file() {
  detail::State& s = st();
  if (s.module_file_override) return QString::fromStdString(*s.module_file_override);
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&module_file), &info) != 0 && info.dli_fname != nullptr) {
    QString file = QString::fromLocal8Bit(info.dli_fname);
    if (QFileInfo(file).isAbsolute()) return file;
  }
  // The main program is named as it was started, possibly relative to another folder.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return QString::fromStdString(exe.string());
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationFilePath();
  return {};
}

QPixmap render_icon(const QString& path, const QString& color, long long size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString svg = utf8(file.readAll());
  if (utf8.hasError()) return {};
  svg.replace(QStringLiteral("currentColor"), color);
  QSvgRenderer renderer(svg.toUtf8());
  if (!renderer.isValid()) return {};
  long long side = std::max<long long>(size, 1);
  if (side > std::numeric_limits<int>::max() / 2) return {};
  QPixmap pixmap(int(2 * side), int(2 * side));
  if (pixmap.isNull()) return {};
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  renderer.render(&painter, QRectF(0, 0, double(side), double(side)));
  painter.end();
  return pixmap;
}

}  // namespace

QPixmap lucide_pixmap(const QString& action_name, const QString& color, double size) {
  const QString action = action_name.trimmed().toLower();
  const char* icon = LUCIDE_ACTION_ICON_MAP.get(action.toStdString());
  if (icon == nullptr) return {};
  if (!std::isfinite(size)) throw orx::ValueError("icon size is not a number");
  // No pixmap can be that large: the icon cannot be had, like any other failure to render it.
  // (Converting such a size to an integer key would not be defined.)
  if (std::fabs(size) >= double(std::numeric_limits<int>::max())) return {};
  const long long whole = static_cast<long long>(std::trunc(size));
  const QString name = QString::fromLatin1(icon);
  const auto key = std::make_tuple(name, color, whole);

  detail::State& s = st();
  if (auto it = s.LUCIDE_ICON_CACHE_.find(key); it != s.LUCIDE_ICON_CACHE_.end()) return it->second;

  if (!orvex_qt::has_qtsvg()) {
    s.LUCIDE_ICON_CACHE_[key] = QPixmap();
    _log_icon_source(false, QStringLiteral("QtSvg is unavailable in this host"));
    return {};
  }
  const QString root = _icon_root();
  const QString path = (root.isEmpty() ? QString() : root + u'/') + QStringLiteral("lucide/") + name + QStringLiteral(".svg");
  if (!QFileInfo(path).isFile()) {
    s.LUCIDE_ICON_CACHE_[key] = QPixmap();
    _log_icon_source(false, QStringLiteral("vendored SVG not found: ") + path);
    return {};
  }
  QPixmap pixmap;
  try {
    pixmap = render_icon(path, color, whole);
  } catch (...) {
    pixmap = QPixmap();
  }
  s.LUCIDE_ICON_CACHE_[key] = pixmap;
  if (!pixmap.isNull()) _log_icon_source(true, _icon_root());
  return pixmap;
}

QString _icon_root() {
  detail::State& s = st();
  if (s.ICON_ROOT_OVERRIDE_ && !s.ICON_ROOT_OVERRIDE_->isEmpty()) return *s.ICON_ROOT_OVERRIDE_;
  if (s.ICON_ROOT_RESOLVED_ && !s.ICON_ROOT_RESOLVED_->isEmpty()) return *s.ICON_ROOT_RESOLVED_;

  QStringList candidates;
  const QString file = module_file();
  if (!file.isEmpty()) {
    const QString base = QFileInfo(file).absolutePath();
    candidates << base + QStringLiteral("/../../icons") << base + QStringLiteral("/../icons");
  }
  for (const std::string& entry : s.module_search_path) {
    if (entry.empty()) continue;
    const QString e = QString::fromStdString(entry);
    candidates << e + QStringLiteral("/../icons") << e + QStringLiteral("/icons");
  }
  for (const QString& candidate : candidates) {
    try {
      if (QFileInfo(candidate + QStringLiteral("/lucide")).isDir()) {
        s.ICON_ROOT_RESOLVED_ = candidate;
        return candidate;
      }
    } catch (...) {
    }
  }
  return candidates.isEmpty() ? QStringLiteral("") : candidates.first();
}

void set_icon_root(const QString& path) {
  detail::State& s = st();
  s.ICON_ROOT_OVERRIDE_ = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
  s.ICON_ROOT_RESOLVED_.reset();
  s.LUCIDE_ICON_CACHE_.clear();
}

void _log_icon_source(bool is_lucide, const QString& what) {
  detail::State& s = st();
  if (s.LUCIDE_SOURCE_LOGGED_) return;
  s.LUCIDE_SOURCE_LOGGED_ = true;
  const std::string text = what.toStdString();
  orx::platform::console_line(std::string(LOG_PREFIX) +
                              (is_lucide ? " Icons: vendored Lucide subset ACTIVE (root: " + text + ")"
                                         : " Icons: drawn fallback in use - " + text));
}

}  // namespace orvex_data
