// Module state, opaque images and the drag-data hand-off.
#include "widgets/orvex_widgets.h"

#include "core/orx_loader.h"
#include "core/orx_text.h"
#include "widgets/orvex_widgets_p.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <charconv>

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
  const QByteArray bytes = mime->data(type);
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) > 127) return std::nullopt;
  const std::string text = orx::py_strip(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Parsed with its sign, so that the most negative handle fits; beyond the range gives none.
  const std::string signed_digits = (negative ? "-" : "") + std::string(digits);
  std::int64_t handle = 0;
  const auto [end, ec] = std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), handle);
  if (ec != std::errc() || end != signed_digits.data() + signed_digits.size()) return std::nullopt;
  return handle;
}

QMimeData* camera_mime_data(std::int64_t handle) {
  auto* mime = new QMimeData();
  mime->setData(QString::fromLatin1(CAMERA_MIME), QByteArray::number(static_cast<qlonglong>(handle)));
  return mime;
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

namespace {
DragExec& drag_exec_override() {
  static DragExec exec;
  return exec;
}
}  // namespace

Qt::DropAction _drag_exec(QDrag& drag, Qt::DropActions action) {
  if (const DragExec& exec = drag_exec_override()) return exec(drag, action);
  return drag.exec(action);
}

void set_drag_exec_for_tests(DragExec exec) { drag_exec_override() = std::move(exec); }

double _event_global_x(const QMouseEvent& event) { return event.globalPosition().x(); }
QPointF _event_global_point(const QMouseEvent& event) { return event.globalPosition(); }

}  // namespace orvex_widgets
