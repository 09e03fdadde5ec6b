// Which groups exist, which are folded (per user, in the settings store), what a group header
// says and which colour a group has (per scene, through a cache that lives one event-loop turn).
#include "dialog/orvex_groups_ui.h"

#include "dialog/orvex_groups_ui_p.h"
#include "dialog/orvex_main.h"
#include "platform/orx_settings.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace orvex_groups_ui {

using orvex_i18n::tq;

QStringList CameraGroupsMixin::_scene_groups() {
  QStringList out;
  for (const std::string& name : orvex_controllers::CameraListController::group_names(self()._all_cameras))
    out << QString::fromStdString(name);
  return out;
}

std::set<QString>& CameraGroupsMixin::collapsed_groups() {
  auto& d = self();
  if (d._collapsed_groups) return *d._collapsed_groups;
  std::set<QString> names;
  try {
    orx::Settings settings;
    QSettings& store = settings.qt();
    const QVariant value = store.value(QString::fromLatin1(GROUPS_SETTINGS_KEY));
    if (store.status() != QSettings::NoError) throw orx::RuntimeError("the settings store cannot be read");
    // The store gives a list of one name back as a single text.
    const QStringList stored = value.typeId() == QMetaType::QString ? QStringList{value.toString()} : value.toStringList();
    for (const QString& name : stored)
      if (!name.isEmpty()) names.insert(name);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Group fold state unavailable: ") + e.what());
    names.clear();
  }
  d._collapsed_groups = std::move(names);
  return *d._collapsed_groups;
}

void CameraGroupsMixin::_save_collapsed_groups() {
  try {
    std::vector<std::string> names;
    for (const QString& name : collapsed_groups()) names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());  // UTF-8 byte order is code point order
    QStringList sorted;
    for (const std::string& name : names) sorted << QString::fromStdString(name);
    orx::Settings settings;
    QSettings& store = settings.qt();
    if (sorted.isEmpty()) store.remove(QString::fromLatin1(GROUPS_SETTINGS_KEY));
    else store.setValue(QString::fromLatin1(GROUPS_SETTINGS_KEY), sorted);
    store.sync();
    if (store.status() != QSettings::NoError) throw orx::RuntimeError("the settings store cannot be written");
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Group fold state save failed: ") + e.what());
  }
}

QString CameraGroupsMixin::group_batch_tip() { return tq("tt_group_batch"); }

QString CameraGroupsMixin::group_header_label(const QString& group) {
  return group.isEmpty() ? tq("grp_none") : group;
}

const orx::Json& CameraGroupsMixin::_group_color_map() {
  if (_group_color_cache) return *_group_color_cache;
  orx::Json map = orx::Json::object();
  try {
    orx::Json read = read_group_colors();
    if (read.is_object()) map = std::move(read);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Group colours unavailable: ") + e.what());
  }
  _group_color_cache = std::move(map);
  // One read serves every lookup until control returns to the event loop; the dialog as
  // context object cancels the drop when the dialog goes first.
  QTimer::singleShot(0, &self(), [this]() noexcept { _drop_group_color_cache(); });
  return *_group_color_cache;
}

void CameraGroupsMixin::_drop_group_color_cache() { _group_color_cache.reset(); }

QString CameraGroupsMixin::group_color_hex(const QString& group) {
  if (group.isEmpty()) return QString();
  const orx::Json& map = _group_color_map();
  const std::string name = group.toStdString();
  const auto it = map.find(name);
  if (it == map.end() || !it->is_string()) return QString();
  const char* hex = orvex_data::GROUP_COLORS.get(it->get<std::string>());
  return hex ? QString::fromLatin1(hex) : QString();
}

bool CameraGroupsMixin::_set_group_color(const QString& group, const QString& key) {
  auto& d = self();
  const std::optional<bool> saved = orvex_core::set_group_color(group.toStdString(), key.toStdString());
  _group_color_cache.reset();
  if (saved == false) {
    orvex_log::_err("Group colour not saved: " + group.toStdString());
    return false;
  }
  d.sync_group_headers();
  d.show_status(orvex_host::fill(tq("status_group_color"), {{"grp", group}}));
  return true;
}

std::map<QAction*, QString> CameraGroupsMixin::_add_group_color_submenu(QMenu& menu, const QString& group) {
  std::map<QAction*, QString> keys;
  QMenu* sub = menu.addMenu(tq("grp_color"));
  sub->setEnabled(!group.isEmpty());
  QString current;
  if (!group.isEmpty()) {
    const orx::Json& map = _group_color_map();
    if (auto it = map.find(group.toStdString()); it != map.end() && it->is_string())
      current = QString::fromStdString(it->get<std::string>());
  }
  const int side = orvex_host::px(12);
  for (std::string_view key : orvex_core::GROUP_COLOR_KEYS) {
    QPixmap swatch(side, side);
    swatch.fill(Qt::transparent);
    {
      QPainter p(&swatch);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(QString::fromLatin1(orvex_data::GROUP_COLORS.at(key))));
      p.drawEllipse(0, 0, side - 1, side - 1);
    }
    const QString k = QString::fromLatin1(key.data(), static_cast<int>(key.size()));
    QAction* a = sub->addAction(QIcon(swatch), tq("grp_color_" + k.toStdString()));
    a->setCheckable(true);
    a->setChecked(k == current);
    keys[a] = k;
  }
  sub->addSeparator();
  QAction* none = sub->addAction(tq("grp_color_none"));
  none->setEnabled(!current.isEmpty());
  keys[none] = QString();
  return keys;
}

}  // namespace orvex_groups_ui
