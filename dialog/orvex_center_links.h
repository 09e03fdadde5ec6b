// What the centre column of the main dialog asks of the AI modules. Those modules stand above
// this folder, so the centre sees them only through the narrow interfaces below: the AI hub
// (the open AI project, its cameras, versions and image sets) and the AI prompt panel. The AI
// modules register one `CenterLinks` entry when they load; until then every lookup answers
// null and the centre behaves as a dialog without AI (viewport and render only).
//
// The lookups take the dialog's own objects (`ai_hub`, `ai_prompt`), which the layout creates
// on first use; the centre never creates them. GUI thread only, like every caller.
#pragma once

#include "core/orx_json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QObject;

namespace orvex_host {
class LegacyWidgetView;
}

namespace orvex_center_links {

using Handle = std::int64_t;
using orx::Json;

// The state of a camera's card for an image-set space: the state word and its reason codes.
struct CardState {
  std::string state;
  std::vector<std::string> reasons;
};

// The dialog's AI hub as the centre column uses it.
class CenterHub {
 public:
  virtual ~CenterHub() = default;
  // The folder of the open AI project and the hub's current copy of its project record.
  virtual std::string folder() const = 0;
  virtual const Json& data() const = 0;
  // True when the hub has a project folder and a loaded project record.
  virtual bool has_project() const = 0;
  // The dialog's camera record with that AI camera id, or none.
  virtual std::optional<Json> camera_of(const std::string& cam_id) = 0;
  // The AI camera id of the dialog's camera with that handle; "" when unknown or without id.
  virtual std::string id_of(Handle handle) = 0;
  // Selects the camera of that AI id in the dialog (a card pick, the AI tab shown) and returns
  // its record; none when the dialog has no such camera (reported by the hub).
  virtual std::optional<Json> _pick_camera(const std::string& cam_id) = 0;
  // Tells the AI prompt panel which version the centre shows.
  virtual void select_version(long long v) = 0;
  // The camera's card state for the set space entry (null: none); none without a project or
  // when the camera is not in it.
  virtual std::optional<CardState> card_state(const std::string& cam_id, const Json& space = nullptr) = 0;
  // True when the camera is a sample camera (an outside image added to a set).
  virtual bool is_sample(const std::string& cam_id) = 0;
  // The project's image-set records (a list of maps); empty without a project.
  virtual Json set_all() = 0;
  // AI camera id to the camera's set code ("stale", "redo", "own", ...), as a map.
  virtual Json set_codes() = 0;
  // (role, set record): "key" for the key camera of a set, "follower" for a member, else
  // another role and an empty record.
  virtual std::pair<std::string, Json> set_role(const std::string& cam_id) = 0;
  // The region mask kept next to a region-edited version; "" otherwise.
  virtual std::string edit_mask_path(const std::string& cam_id, long long v) = 0;
};

// The dialog's AI prompt panel as the centre column uses it.
class CenterPrompt {
 public:
  virtual ~CenterPrompt() = default;
  // The handle of the camera the panel shows, or none.
  virtual std::optional<Handle> _handle() = 0;
  // Stores the pending fields of the camera shown so far, then shows this camera (none: no
  // camera).
  virtual void show_camera(const std::optional<Json>& cam) = 0;
  // Merges text into the extra request; "added", "same", "full" or "empty".
  virtual std::string append_extra(const std::string& text) = 0;
  // The image set the AI tab's set view focuses on ("" for none).
  virtual void set_focus_set(const std::string& sid) = 0;
};

// The entry the AI modules register.
struct CenterLinks {
  // The hub interface of the dialog's hub object; null when it offers none.
  std::function<CenterHub*(QObject& hub)> hub;
  // The prompt interface of the dialog's prompt panel object; null when it offers none.
  std::function<CenterPrompt*(QObject& panel)> prompt;
  // The File menu of the AI images, run modally below `button`; carries out the chosen
  // command before it returns. May throw; the caller catches.
  std::function<void(orvex_host::LegacyWidgetView& host, QAbstractButton& button)> file_menu;
};

// Registration (a repeated registration replaces the earlier one; an empty entry withdraws it)
// and the registered entry, or null.
void provide(CenterLinks entry);
const CenterLinks* center_links();

// The interfaces of the dialog's objects through the registered entry; null when an object is
// null, nothing is registered or the object offers no such interface.
CenterHub* hub_of(QObject* hub);
CenterPrompt* prompt_of(QObject* panel);

}  // namespace orvex_center_links

// ---- Image-set board, comments box and edit mode ----
// The centre's parts that the AI set and edit modules make: they are widgets with signals, so
// their narrow interfaces are abstract Qt classes here, made through one registered entry.
#include <QFrame>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace orvex_center_links {

// The board of image sets, embedded in the centre column or large in its own window. The AI
// modules make them; the centre only syncs them and listens to their signals.
class SetBoard : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
  // Stores the hub (null: none) and the selected AI camera id ("" for none) and rebuilds.
  virtual void sync(CenterHub* hub, const std::string& sel) = 0;
  // With `on` only the away note and its back button show, in place of the blocks.
  virtual void set_away(bool on) = 0;
  virtual void retranslate() = 0;

 Q_SIGNALS:
  void picked(const QString& cam_id);  // a tile clicked without Shift or Ctrl
  void opened(const QString& cam_id);  // a tile double-clicked
  void setPicked(const QString& sid);  // a set block's head clicked
  void backAsked();                    // the away note's back button
};

class SetBoardWindow : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual void sync(CenterHub* hub, const std::string& sel) = 0;
  // Keeps the window inside its screen's work area, unless maximised or full screen.
  virtual void fit_screen() = 0;
  virtual void retranslate() = 0;

 Q_SIGNALS:
  void picked(const QString& cam_id);
  void opened(const QString& cam_id);
  void setPicked(const QString& sid);
  void closed();  // the window closed, after it saved its pending comments
};

// The likes and fixes of one AI image version.
class CommentsBox : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Saves what was pending for the previous version, then loads this version's comments.
  virtual void set_target(CenterHub* hub, const std::string& cam_id, long long v) = 0;
  // Saves pending edits now.
  virtual void flush() = 0;
  virtual void focus_fixes() = 0;
  virtual void retranslate() = 0;
  // Adds the edit button, which hands the stripped fixes text to `edit`.
  virtual void set_edit(std::function<bool(const std::string& text)> edit) = 0;
};

// What the AI set and edit modules give the centre column. Each field stays empty while its
// module is not loaded; the centre then takes its "absent" path.
struct CenterParts {
  // SetBoard(host, big) and SetBoardWindow(host), parented to the dialog.
  std::function<SetBoard*(orvex_host::LegacyWidgetView& host, bool big)> make_board;
  std::function<SetBoardWindow*(orvex_host::LegacyWidgetView& host)> make_board_window;
  // CommentsBox(send): `send` takes the stripped fixes text and gives a result word.
  std::function<CommentsBox*(std::function<std::string(const std::string& text)> send)> make_comments;
  // A camera card (or the multi-selection it belongs to) dropped on the image set `sid`. May
  // throw; the caller catches.
  std::function<void(orvex_host::LegacyWidgetView& host, const Json& cam, const std::string& sid)> card_set_drop;

  // The edit mode. `edit_build` makes its parts into the centre column's layout and puts its
  // request panel into the dialog's members as "edit_panel"; the others may throw, the caller
  // catches.
  std::function<void(orvex_host::LegacyWidgetView& host, QVBoxLayout& layout)> edit_build;
  // Enters, refreshes or leaves the edit mode for what the centre shows; true while it holds
  // the centre.
  std::function<bool(orvex_host::LegacyWidgetView& host, std::optional<Handle> handle, const std::string& cam_id,
                     const QString& kind, long long v)>
      edit_follow;
  // True when the edit mode is on for that camera; it then notes `newest` as arrived.
  std::function<bool(orvex_host::LegacyWidgetView& host, std::optional<Handle> handle, long long newest)> edit_holds;
  // Opens the edit mode on the shown version with the text as its request.
  std::function<bool(orvex_host::LegacyWidgetView& host, const std::string& text)> edit_from_comments;
  // Whether the edit mode is on (its state set).
  std::function<bool(orvex_host::LegacyWidgetView& host)> edit_on;
  std::function<void(orvex_host::LegacyWidgetView& host)> edit_retranslate;
};

void provide_parts(CenterParts entry);
const CenterParts* center_parts();

}  // namespace orvex_center_links
