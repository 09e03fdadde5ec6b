// Camera groups and the multi-selection of camera cards, as bases of the main dialog.
//
// `MultiSelectMixin` keeps a pick of several cameras beside the single selection (Ctrl-clicks
// toggle one card, Shift-clicks take a range in screen order), shows it on the cards and the
// status line, tells which cameras an action on one card applies to and moves a whole pick into
// a group. `CameraGroupsMixin` answers which groups exist, which are folded (per user, in the
// settings store), what colour each has (per scene, in the scene data record), names groups,
// moves cameras into and out of them, filters the list by group and takes drops on groups.
//
// A group is only the text in each camera's `group` field; there is no table of groups. No
// constructor logic and no state of their own beyond the members below: the mixins act on the
// dialog they are a base of. Records handed around here are copies: a pointer into a card or
// into `_all_cameras` dies with the next rebuild, so handles are kept and looked up again.
#pragma once

#include "core/orx_json.h"
#include "dialog/orvex_host.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

namespace orvex_main {
class OrvexDialog;
}

namespace orvex_groups_ui {

using orvex_host::Handle;

// ---- Text helpers --------------------------------------------------------------------------

// Number of characters (code points) of a text.
int char_count(const QString& text);
// The first `n` characters of a text; never splits a surrogate pair.
QString char_left(const QString& text, int n);

// ---- Multi-selection --------------------------------------------------------------------------

class MultiSelectMixin {
 public:
  virtual ~MultiSelectMixin() = default;

  // `_multi_sel` without the handles no listed camera carries, in its order.
  std::vector<Handle> _multi_list();
  // A card's multi state: none without a pick, else whether the camera is in it.
  std::optional<bool> _multi_state(std::optional<Handle> handle);
  // The cameras an action on this camera applies to: the whole pick when it holds the camera,
  // else the camera alone.
  std::vector<Handle> _multi_for(std::optional<Handle> handle);
  // The same as records (copies from `_all_cameras`); `cam` itself when it acts alone.
  std::vector<orx::Json> _multi_cams_for(const orx::Json& cam);
  // A Ctrl-click ("ctrl": toggle) or Shift-click ("shift": range over `order`) on a camera.
  void _multi_click(std::optional<Handle> handle, const QString& mode,
                    const std::optional<std::vector<Handle>>& order);
  // A card's Ctrl- or Shift-press: the click in card order.
  void _on_camera_card_multi(const orx::Json& cam, const QString& mode);
  // The handles of the visible cards in screen order, each once (no headers, no folded cards).
  std::vector<Handle> _multi_card_order();
  // A plain click on a card ends the pick (the camera was selected first).
  void _multi_plain_pick(const orx::Json& cam);
  // Ends the pick; false when there was none (then nothing is restyled).
  bool _multi_clear();
  // Gives every card its multi state and lets the centre board follow.
  void _multi_restyle();
  // Rebuilds the list with its scroll position kept and shows `words` now and after the rebuild.
  void _rebuild_saying(const QString& words);
  // Moves the cameras not yet in `group` (none or "" = no group) into it with one rebuild; the
  // number moved.
  int _multi_group_drop(const std::vector<orx::Json>& cams, const std::optional<QString>& group);

  // The centre column's board of image sets follows the pick where the dialog has one.
  virtual void center_board_refresh() {}

 private:
  orvex_main::OrvexDialog& self();
};

// ---- Camera groups --------------------------------------------------------------------------

class CameraGroupsMixin : public MultiSelectMixin {
 public:
  // The settings key of the folded group names (per user, not per scene).
  static constexpr const char* GROUPS_SETTINGS_KEY = "Groups/collapsed";
  // The longest text of the group filter chip, in characters, before it is cut.
  static constexpr int GROUP_CHIP_CHARS = 24;

  // ---- Scene groups, fold state and colours ----
  // The group names of the listed cameras, each once, in the list's group order.
  QStringList _scene_groups();
  // The folded group names, loaded once; callers change this very set, then save it.
  std::set<QString>& collapsed_groups();
  // Writes the folded names (sorted), or removes the key when none is folded.
  void _save_collapsed_groups();
  QString group_batch_tip();
  QString group_header_label(const QString& group);
  // Group name -> colour key, read once per event-loop turn.
  const orx::Json& _group_color_map();
  void _drop_group_color_cache();
  // The group's colour as "#rrggbb"; "" for no group or no colour.
  QString group_color_hex(const QString& group);
  // Stores a group's colour key ("" removes it); false when the scene refused it.
  bool _set_group_color(const QString& group, const QString& key);
  // Adds the colour submenu of a group; each swatch action with its key ("" for none).
  std::map<QAction*, QString> _add_group_color_submenu(QMenu& menu, const QString& group);

  // ---- Naming and assignment ----
  // Asks for a group name: the cleaned name, "" when cancelled or blank.
  QString _prompt_group_name(const QString& title, const QString& initial = QString());
  // Adds the "Group" submenu for `cam`; each entry it added with its value: a group name,
  // "__new__" for a new group, "" for leaving the group.
  std::map<QAction*, QString> _add_group_submenu(QMenu& menu, const orx::Json& cam);
  // Carries out a value of the group submenu.
  void _apply_group_action(const orx::Json& cam, const QString& value);
  // Stores the camera's group ("" clears it), updates the records, takes its card out of the
  // list and says so; rebuilds the list when `refresh`. False when the save was refused.
  bool _set_camera_group(const orx::Json& cam, const QString& group, bool refresh = true);
  // A header's click folds or unfolds its group.
  void _on_group_header_toggled(const QString& group);
  // A header's batch box ticks or unticks every camera of its group.
  void _on_group_batch_toggled(const QString& group, bool checked);

  // ---- Group filter and drops ----
  // Shows the group filter chip's row, text, tooltip, accessible name and checked state.
  void _refresh_group_chip();
  // Sets the group filter (none: all, "": no group, a name); refreshes the list on a change.
  void _set_group_filter(const std::optional<QString>& group);
  // The filter menu below the chip.
  void _show_group_filter_menu();
  // A card dropped on a group (a header's, or another card's group).
  void _on_camera_group_drop(const orx::Json& cam, const QString& group);

  // The group a new camera joins: the group filter, else "".
  QString _group_for_new_camera();
  // Changes the list order and saves the settings.
  void _set_list_sort(const std::string& mode);

  // ---- List management and the group header menu ----
  // The list bar menu's entries for sort mode, folding and grouping by name, each with its action.
  std::vector<std::pair<QAction*, std::function<void()>>> _add_list_manage_actions(QMenu* menu);
  // Folds (or unfolds) every group, the cameras without a group included; no rebuild.
  void _fold_all_groups(bool fold);
  // Puts the ungrouped cameras that share a name stem into groups after the user confirms the
  // preview; the number of cameras assigned.
  int _auto_group_by_name();
  // The menu of a group header: show only this group, rename, ungroup all, colour.
  void _on_group_header_context(QContextMenuEvent* event, const QString& group);
  // Moves every camera of `group` to `new_name` ("" takes them out of it) with the group's
  // colour, fold state and filter; one rebuild.
  void _rename_group(const QString& group, const QString& new_name);

  // ---- Members of the dialog ----
  std::optional<orx::Json> _group_color_cache;

 private:
  orvex_main::OrvexDialog& self();
};

// ---- Test seams ----------------------------------------------------------------------------

// The scene's group colour map as the colour cache reads it; empty restores the scene's.
void set_group_colors_source_for_tests(std::function<orx::Json()> source);

}  // namespace orvex_groups_ui
