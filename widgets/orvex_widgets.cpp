// Module state, opaque images and the drag-data hand-off.
#include "widgets/orvex_widgets.h"

#include "core/orx_loader.h"
#include "widgets/orvex_widgets_p.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

namespace orvex_widgets {

namespace detail {

namespace {
State* load_state() {
  orvex_data::load();
  auto* s = new State();
  // Last step: hand the module to the Qt shim (which routes nothing in a compiled build).
  qframe_module("orvex_widgets");
  return s;
}
}  // namespace

State& st() { return orx::loader::state<State>("orvex_widgets", &load_state); }

}  // namespace detail

void load() { detail::st(); }

const QIcon* APP_ICON_() {
  const auto& icon = detail::st().app_icon;
  return icon ? &*icon : nullptr;
}

const std::vector<std::pair<std::string, QString>>& GROUP_DROP_() { return detail::st().group_drop; }

// ---- Opaque images --------------------------------------------------------------------------

QImage opaque_image(const QImage& image) {
  if (image.isNull() || !image.hasAlphaChannel()) return image;
  return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
}

QImage load_opaque_image(const QString& path) {
  QImage image;
  if (!path.isEmpty()) image.load(path);
  if (image.isNull()) return image;
  return opaque_image(image);
}

// ---- Drag data --------------------------------------------------------------------------------

std::optional<std::int64_t> camera_mime_handle(const QMimeData* mime) {
  const QString type = QString::fromLatin1(CAMERA_MIME);
  if (mime == nullptr || !mime->hasFormat(type)) return std::nullopt;
  bool ok = false;
  const qlonglong handle = QString::fromLatin1(mime->data(type)).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return static_cast<std::int64_t>(handle);
}

namespace {
void note_drop(const std::string& key, const QString& value) {
  auto& drops = detail::st().group_drop;
  for (auto& [k, v] : drops) {
    if (k == key) {
      v = value;
      return;
    }
  }
  drops.emplace_back(key, value);
}

std::optional<QString> take_drop(const std::string& key) {
  auto& drops = detail::st().group_drop;
  for (auto it = drops.begin(); it != drops.end(); ++it) {
    if (it->first == key) {
      QString value = it->second;
      drops.erase(it);
      return value;
    }
  }
  return std::nullopt;
}
}  // namespace

void note_group_drop(const QString& group) { note_drop("group", group.isNull() ? QStringLiteral("") : group); }
std::optional<QString> take_group_drop() { return take_drop("group"); }
void note_set_drop(const QString& sid) { note_drop("set", sid.isNull() ? QStringLiteral("") : sid); }
std::optional<QString> take_set_drop() { return take_drop("set"); }

Qt::DropAction _drag_exec(QDrag& drag, Qt::DropActions action) { return drag.exec(action); }

double _event_global_x(const QMouseEvent& event) { return event.globalPosition().x(); }
QPointF _event_global_point(const QMouseEvent& event) { return event.globalPosition(); }

}  // namespace orvex_widgets
