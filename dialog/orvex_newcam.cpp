#include "dialog/orvex_newcam.h"

#include "dialog/orvex_main.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_keys.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cerrno>
#include <map>
#include <tuple>

namespace orvex_newcam {

namespace {
constexpr int VK_CONTROL_ = 17;
}

orx::Json default_prefs() {
  orx::Json prefs = orx::Json::object();
  prefs["prefix"] = "Orvex_";
  prefs["width"] = 1920;
  prefs["height"] = 1080;
  prefs["lock_aspect"] = false;
  return prefs;
}

bool ctrl_held() {
  try {
    return (orx::platform::keyboard().async_state(VK_CONTROL_) & orx::platform::KEY_HELD) != 0;
  } catch (const std::exception&) {
  }
  try {
    return QApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
  } catch (const std::exception&) {
    return false;
  }
}

void note_click(OrvexDialog& host) { host._newcam_keep_view = ctrl_held(); }

bool switches_view(OrvexDialog& host) { return !host._newcam_keep_view; }

orx::Json creation_prefs(OrvexDialog& host) {
  note_click(host);
  orx::Json prefs = default_prefs();
  const orx::Json stored = host._cam_setup_prefs.value_or(orx::Json());
  if (stored.is_object())
    for (const auto& [key, value] : stored.items()) prefs[key] = value;
  if (!orvex_core::HAS_MAX()) return prefs;
  try {
    const auto [w, h] = orvex_core::get_render_resolution();
    prefs["width"] = w;
    prefs["height"] = h;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("New camera: Render Setup size not read: ") + e.what());
  }
  return prefs;
}

bool after_created(OrvexDialog& host, std::optional<Handle> handle) {
  if (!handle || !switches_view(host)) return false;
  try {
    const orx::Json* cam = nullptr;
    for (const orx::Json& c : host._all_cameras)
      if (orvex_host::handle_of(c) == handle) {
        cam = &c;
        break;
      }
    if (cam == nullptr) return false;
    const std::optional<QString> pending = host._pending_refresh_status;
    const orx::Json record = *cam;  // the switch may refresh the list it lives in
    const bool shown = host._view_camera(record, false);
    if (shown && pending && !pending->isEmpty()) host.show_status(*pending);
    return shown;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("New camera: the viewport did not go to it: ") + e.what());
    return false;
  }
}

QString add_tip(const QString& cam_type) {
  return orvex_host::fill(orvex_i18n::tq("btn_add_camera_type"), {{"type", cam_type}}) + "\n" +
         orvex_i18n::tq("tt_add_camera_ctrl");
}

void empty_tip(OrvexDialog& host, bool no_scene_cameras) {
  QWidget* button = host.opt<QWidget>("btn_empty_action");
  if (button == nullptr) return;
  button->setToolTip(no_scene_cameras ? add_tip(host._camera_type_display()) : QString());
}

QIcon brand_icon(const QString& name, const QString& color, int size) {
  // Drawn once per key for the life of the process, null icons included.
  static std::map<std::tuple<QString, QString, int>, QIcon> cache;
  const auto key = std::make_tuple(name, color, size);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QIcon icon;
  try {
    // The marks live in the icon set's folder beside its action icons.
    const QString path = orvex_data::_icon_root() + "/lucide/brand/" + name + ".svg";
    if (QFileInfo(path).isFile()) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) throw orx::OSError(EIO, "cannot read " + path.toStdString());
      QString text = QString::fromUtf8(file.readAll());
      text.replace("#000000", color);
      QSvgRenderer renderer(text.toUtf8());
      if (renderer.isValid()) {
        const int side = std::max(1, orvex_data::px(size));
        QPixmap pixmap(2 * side, 2 * side);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        icon = QIcon(pixmap);
      }
    }
  } catch (const std::exception&) {
    orvex_log::_err("Brand icon " + name.toStdString() + " not drawn");
    icon = QIcon();
  }
  cache.emplace(key, icon);
  return icon;
}

QMenu* type_icons(QMenu* menu) {
  try {
    std::vector<QAction*> checkable;
    for (QAction* action : menu->actions())
      if (action->isCheckable()) checkable.push_back(action);
    const QString color = orvex_data::COLORS["text"];
    for (std::size_t i = 0; i < checkable.size() && i < TYPE_ICONS.size(); ++i) {
      const QString name = QString::fromUtf8(TYPE_ICONS[i].data(), int(TYPE_ICONS[i].size()));
      const QIcon icon = name.startsWith("brand:") ? brand_icon(name.mid(6), color)
                                                   : orvex_widgets::action_icon(name, color, 14);
      if (!icon.isNull()) checkable[i]->setIcon(icon);
    }
  } catch (const std::exception&) {
    orvex_log::_err("Camera type icons not set");
  }
  return menu;
}

namespace {
CameraClassSource& class_source() {
  static CameraClassSource source;
  return source;
}
}  // namespace

void set_default_camera_class_source(CameraClassSource source) { class_source() = std::move(source); }

std::optional<int> default_type_index() {
  if (!orvex_core::HAS_MAX()) return std::nullopt;
  try {
    const CameraClassSource& source = class_source();
    if (!source) throw orx::LoadError("the smart-camera host side is not loaded");
    const std::string cls = source();
    for (const auto& [name, index] : TYPE_INDEX)
      if (name == cls) return index;
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("New camera: renderer not read: ") + e.what());
  }
  return std::nullopt;
}

void sync_default_type(OrvexDialog& host) {
  auto* combo = host.opt<orvex_widgets::PillGroup>("add_type_combo");
  if (combo == nullptr || host._newcam_type_user) return;
  const std::optional<int> index = default_type_index();
  if (!index || combo->currentIndex() == *index) return;
  host._newcam_type_auto = true;
  try {
    combo->setCurrentIndex(*index);
  } catch (...) {
    host._newcam_type_auto = false;
    throw;
  }
  host._newcam_type_auto = false;
}

void on_type_changed(orvex_host::LegacyWidgetView& host, std::optional<int>) {
  auto* dialog = dynamic_cast<OrvexDialog*>(&host);
  if (dialog == nullptr) return;  // a test host of the layout: no new-camera state
  if (!dialog->_newcam_type_auto) dialog->_newcam_type_user = true;
  try {
    empty_tip(*dialog, dialog->_all_cameras.empty());
  } catch (const std::exception&) {
  }
}

}  // namespace orvex_newcam
