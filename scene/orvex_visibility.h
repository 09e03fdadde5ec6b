// Visibility per camera: each camera's hide list (layers and objects it hides, lights it
// switches off while it is shown, rendered or captured), stored on the camera node, read and
// edited for the hide-list panel, applied to the scene and put back.
//
// Storage. The layer half lives in the camera's data record (`vis_override`, `hidden_layers`,
// `hide_layer_ids`); every listed layer carries a stable 16-hex-digit id in its own application
// data, so a renamed layer is still found. The object half lives in the custom attribute
// `orxHideRefs` on the camera node, read and written through two small host functions that
// this module defines in the host on first use.
//
// Applying. Every property change made for a hide list goes through one journal (old and new
// value per change), so the scene is put back exactly: newest change first, and a property the
// user changed meanwhile is left as the user set it. Journal entries hold scene nodes by their
// handle and layers by their value; entries whose node or layer has left the scene (deleted,
// or a scene reset / open since) are skipped. None of these changes reaches the user's undo
// history.
//
// Reading and editing. A list that cannot be read is told apart from an empty one: edits that
// rewrite a half refuse to write over a half they could not read.
//
// Everything runs on the host's main thread; without the host each operation answers its
// simulated or empty result.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_visibility {

using orvex_runtime::HostValue;
using orx::Json;

inline constexpr long long LAYER_ID_CHUNK = 1067354739;  // application-data slot of a layer id
inline constexpr int HIDE_ITEMS_MAX = 500;  // most entries adding brings each half to
inline constexpr int LAYER_CHAIN_MAX = 64;  // longest layer chain followed upward
inline constexpr int MISSING_QUOTED = 5;    // missing names quoted in one warning

// The host library that defines the attribute and its reader and writer.
extern const std::string_view REF_FNS_MXS_;

// ---------------------------------------------------------------------------------------------
// Storage

// One entry of a camera's object list: the live node (none when the object is missing) and
// the stored name.
struct HideRef {
  HostValue node;
  std::string name;
};
using HideRefs = std::vector<HideRef>;

// The scene's layers by id and by name (the first layer in layer-manager order wins).
// `complete` is false when the walk stopped at an error: names and ids then may be missing
// from the maps although a layer carries them.
struct SceneLayerIndex {
  std::map<std::string, HostValue> by_id, by_name;
  bool complete = true;
};

HostValue _layer_ref(const HostValue& layer);
std::string _layer_id(const HostValue& layer);
std::string _ensure_layer_id(const HostValue& layer);
SceneLayerIndex _scene_layers();
std::vector<std::string> layer_ids_for(const std::vector<std::string>& names);

// (reader, writer), or none when the host functions are unavailable.
std::optional<std::pair<HostValue, HostValue>> _ref_fns();
// The camera's object list; empty when it cannot be read (logged).
HideRefs _read_refs(const HostValue& cam);
// The same, with no value when the list cannot be read (as against an empty list).
std::optional<HideRefs> read_refs_checked(const HostValue& cam);
// Replaces the whole object list; true when written.
bool _write_refs(const HostValue& cam, const HideRefs& pairs);
// The entries with the objects' current names; written back when any name changed.
HideRefs _sync_names(const HostValue& cam, const HideRefs& refs);

// ---------------------------------------------------------------------------------------------
// Scene lookups

// One listed layer resolved against the scene: stored name, live layer (none: missing), id.
struct ResolvedLayer {
  std::string name;
  HostValue layer;
  std::string lid;
};

HostValue _node(const HostValue& handle);
HostValue _node(std::int64_t handle);
std::int64_t _anim_handle(const HostValue& node);
// The rows of the record's `hidden_layers`; `scene` is read from the host when not given.
// `complete` (when given) tells whether the layer walk behind the rows finished.
std::vector<ResolvedLayer> _resolve_layers(const Json& app_data, const SceneLayerIndex* scene = nullptr,
                                           bool* complete = nullptr);
bool _is_light(const HostValue& node);
std::optional<std::string> _light_prop(const HostValue& node);
std::vector<HostValue> _expand_group(const HostValue& node);
std::vector<std::string> _layer_chain_names(const HostValue& node);
std::vector<HostValue> _scene_lights();

// ---------------------------------------------------------------------------------------------
// Layer snapshots and the change journal

// Layer name -> on, in layer-manager order (a later layer of the same name wins).
using LayerSnapshot = std::vector<std::pair<std::string, bool>>;

// One journalled change. Nodes and lights are held by handle, layers by their value.
struct VisChangeRecord {
  std::string kind;  // "layer", "node" or "light"
  HostValue target;  // the layer (kind "layer"); none for nodes
  std::int64_t handle = 0;  // the node (kinds "node" and "light")
  std::string prop;
  bool old_value = false;
  bool new_value = false;
  std::string name;
};
using Journal = std::vector<VisChangeRecord>;

std::vector<std::string> get_all_layers();
// Raises orvex_errors::SnapshotError on failure.
LayerSnapshot snapshot_layers();
long long restore_layers(const LayerSnapshot& snapshot);
bool _set_tracked(const std::string& kind, const HostValue& target, const std::string& prop, bool value,
                  const std::string& name = "");
bool _alive(const VisChangeRecord& rec);
long long _revert_records(const Journal& records);
long long _reapply_records(const Journal& records);
long long revert_vis_changes();
void drop_vis_changes();
std::vector<std::string> vis_changed_layer_names();
int _light_off(const HostValue& node, const std::string& name = "");
// The journal as it stands (a copy), for callers that inspect it.
Journal journal();

// ---------------------------------------------------------------------------------------------
// Applying a hide list

// `VisApplyResult`: status, applied, hidden, missing, warnings, errors, nodes_hidden,
// lights_off, missing_nodes.
Json apply_vis_override(std::int64_t handle);

// The journal set aside around a capture.
struct GrabToken {
  Journal saved;
};
std::optional<GrabToken> grab_begin(std::int64_t handle);
bool grab_end(const std::optional<GrabToken>& token);

// ---------------------------------------------------------------------------------------------
// Reading hide lists

// {on, items: [HideItem...], missing}
Json hide_items(std::int64_t handle);
Json missing_names(const HostValue& cam, const Json& app_data);
long long item_count(const HostValue& cam, const Json& app_data);
// Camera name -> names of the given objects its list holds. `cameras` are CameraRecords.
Json cameras_hiding(const std::vector<HostValue>& nodes, const Json& cameras);

// ---------------------------------------------------------------------------------------------
// Editing hide lists

bool _save_layers(const HostValue& cam, const std::vector<std::string>& names, const std::vector<std::string>& ids,
                  bool override_on);
// {ok, added}; ok is null without the host.
Json add_hide_layers(std::int64_t handle, const std::vector<std::string>& names);
// {ok, added, skipped}
Json add_hide_nodes(std::int64_t handle, const std::vector<HostValue>& nodes);
// Keys are (kind, index) pairs. No value without the host.
std::optional<bool> remove_hide_items(std::int64_t handle, const std::vector<std::pair<std::string, long long>>& keys);
long long remove_hide_nodes(std::int64_t handle, const std::vector<HostValue>& nodes);

// ---------------------------------------------------------------------------------------------
// Maintenance and copying

std::optional<bool> set_vis_enabled(std::int64_t handle, bool on);
std::optional<bool> clear_hide_items(std::int64_t handle);
long long prune_missing(std::int64_t handle);
// {relinked, ambiguous, not_found}
Json relink_by_name(std::int64_t handle);
bool copy_hide_refs(std::int64_t src_handle, std::int64_t dst_handle);
bool copy_hide_list(std::int64_t src_handle, std::int64_t dst_handle);

// ---------------------------------------------------------------------------------------------
// Selection and layer tree

std::vector<HostValue> selected_nodes();
long long select_hidden_nodes(std::int64_t handle);
// `nodes` none: the current selection.
std::vector<std::string> selection_layer_names(const std::optional<std::vector<HostValue>>& nodes = std::nullopt);
std::vector<std::pair<std::string, int>> layer_tree();

}  // namespace orvex_visibility
