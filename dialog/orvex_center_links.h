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
