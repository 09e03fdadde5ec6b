// Camera groups and the multi-selection of camera cards, as bases of the main dialog: the
// group submenu of a card's context menu, assigning a camera to a group, the group of a new
// camera, the list order and the group filter chip.
//
// No constructor logic and no state of their own beyond the members below: the mixins act
// on the dialog they are a base of.
#pragma once

#include "core/orx_json.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

class QMenu;

namespace orvex_main {
class OrvexDialog;
}

namespace orvex_groups_ui {

// Multi-selection of cards (Ctrl and Shift picks). The picks themselves arrive with the group
// work; until then a multi-pick or a plain pick changes nothing here.
class MultiSelectMixin {
 public:
  virtual ~MultiSelectMixin() = default;
  void _on_camera_card_multi(const orx::Json& cam, const QString& mode) {}
  void _multi_plain_pick(const orx::Json& cam) {}
};

class CameraGroupsMixin : public MultiSelectMixin {
 public:
  // The longest text of the group filter chip, in characters, before it is cut.
  static constexpr int GROUP_CHIP_CHARS = 24;

  // The group names of the listed cameras, each once, in case-blind order.
  QStringList _scene_groups();
  // Adds the "Group" submenu for `cam`; each entry it added with its value: a group name,
  // "__new__" for a new group, "" for leaving the group.
  std::map<QAction*, QString> _add_group_submenu(QMenu& menu, const orx::Json& cam);
  // Carries out a value of the group submenu.
  void _apply_group_action(const orx::Json& cam, const QString& value);
  // Asks for a group name; none when cancelled or blank.
  std::optional<QString> _prompt_group_name(const QString& title);
  // Stores the camera's group ("" removes it) and reloads the list.
  void _set_camera_group(const orx::Json& cam, const QString& group);
  // The group a new camera joins: the group filter, else "".
  QString _group_for_new_camera();
  // Changes the list order and saves the settings.
  void _set_list_sort(const std::string& mode);
  // Shows the group filter chip's text, tooltip and checked state.
  void _refresh_group_chip();

 private:
  orvex_main::OrvexDialog& self();
};

}  // namespace orvex_groups_ui
