// What the renderer adapters and their callers share: tolerant value handling, host property
// helpers with read-back, the environment texmap record with the plain bitmap fallback, the
// host's error window, and the operation set every renderer adapter offers.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_renderer_base {

using orvex_runtime::HostValue;

// A record of host values by name, in insertion order: quality snapshots, draft settings,
// property value maps, environment snapshots.
using PropMap = std::vector<std::pair<std::string, HostValue>>;
// The value stored under `name` (exact spelling), or null.
const HostValue* find_prop(const PropMap& m, std::string_view name);
// Replaces the value under `name`, or adds it last.
void put_prop(PropMap& m, std::string_view name, HostValue value);

// ---- values -------------------------------------------------------------------------------

// A value as a double the way a numeric cast of a dynamic value goes: numbers as they are,
// booleans 1/0, text parsed as a decimal number (blanks around it allowed); none otherwise.
std::optional<double> to_number(const HostValue& value);
// The same, raising orx::ValueError / orx::TypeError in the cast's words when it fails.
double float_of(const HostValue& value);
// The value's truth as the scripting binding takes it: none, false, 0, "" and an empty array
// are false; everything else is true.
bool truthy(const HostValue& value);
// `to_number`, or `default_` when the value has no numeric form.
double as_number(const HostValue& value, double default_ = 0.0);
// Numbers (or numeric text) within 0.0001 x max(1, |b|); otherwise equal text forms.
bool same_value(const HostValue& a, const HostValue& b);

// ---- host properties ----------------------------------------------------------------------

// The host's `hasProperty`, `getProperty` and `setProperty` on a host object; host failures
// reach the caller.
bool has_prop(const HostValue& obj, const std::string& name);
HostValue get_prop(const HostValue& obj, const std::string& name);
void set_prop(const HostValue& obj, const std::string& name, const HostValue& value);

// The names the object lacks, in order; host failures reach the caller.
std::vector<std::string> missing_props(const HostValue& obj, const std::vector<std::string>& names);
// Sets every property and reads it back; the names (in order) whose set or read raised or
// whose read-back is not `same_value` as the value set. Nothing is logged.
std::vector<std::string> set_props(const HostValue& obj, const PropMap& values);
// Each of `names` the object has, with its value, in the order of `names`; a name whose test
// or read fails is left out.
PropMap snapshot_props(const HostValue& obj, const std::vector<std::string>& names);
// Sets `value` on the first candidate the object has and that took it; that candidate, or
// none. No read-back.
std::optional<std::string> set_first_prop(const HostValue& obj, const std::vector<std::string>& candidates,
                                          const HostValue& value);

// ---- environment texmaps ------------------------------------------------------------------

// One environment texmap build. Never stored; callers that report it take `to_json`.
struct TexmapInfo {
  HostValue tex;      // the texmap made; none when none could be made
  std::string cls;    // "class": host class name of `tex`
  std::optional<std::string> filename_prop, rotation_prop, intensity_prop;
  std::vector<std::string> warnings, errors;
};

TexmapInfo new_texmap_info();
// The record's keys other than `tex`, as a record: class, the three property names (null
// when none), warnings, errors.
orx::Json to_json(const TexmapInfo& info);
// Appends the errors for what the texmap could not take and writes the debug line. Raises
// when `rotation` or `intensity` has no numeric form.
TexmapInfo& finalize_texmap_info(TexmapInfo& info, const HostValue& rotation, const HostValue& intensity);
// A host "Bitmaptexture" set up as an environment map, already finalized. A host failure
// ends the set-up and becomes an error of the record.
TexmapInfo build_bitmap_fallback(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity,
                                 const std::string& renderer_name = "standard");

// ---- error window -------------------------------------------------------------------------

// The title of the first visible top-level window of this process whose title holds
// "Error Message", whitespace collapsed; "" when there is none or it cannot be read.
std::string error_window();

// ---- the renderer adapter operation set ---------------------------------------------------

// One renderer plug-in's names and objects, so that callers can snapshot, loosen and restore
// its quality settings and fill its own environment slots without knowing the renderer.
// Adapters are stateless; `orvex_environment::_adapter` picks one by renderer family. Each
// adapter module fills one table of its constants and free operations.
using QuickRenderFn = std::vector<std::string> (*)(const HostValue& node, const std::string& out_file,
                                                   const HostValue& width, const HostValue& height);
struct AdapterOps {
  const std::vector<std::string>* required_env_props;
  const std::vector<std::string>* required_snapshot_keys;
  const std::vector<std::string>* quality_props;
  PropMap (*snapshot_quality)(const HostValue& renderer_obj);
  PropMap (*draft_quality)(const PropMap& current, const HostValue& cap_seconds);
  TexmapInfo (*build_texmap)(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity);
  std::vector<std::string> (*missing_capabilities)(const HostValue& renderer_obj);
  void (*snapshot_renderer)(const HostValue& renderer_obj, PropMap& snapshot);
  void (*restore_renderer)(const HostValue& renderer_obj, const PropMap& snapshot);
  void (*apply_renderer)(const HostValue& renderer_obj, const HostValue& tex);
  QuickRenderFn quick_render = nullptr;  // only some renderers have one
};

class RendererAdapter {
 public:
  explicit RendererAdapter(const AdapterOps& ops) : ops_(ops) {}

  // Renderer properties without which the environment override cannot work.
  const std::vector<std::string>& REQUIRED_ENV_PROPS() const { return *ops_.required_env_props; }
  // Keys an environment snapshot must hold for this adapter's slots.
  const std::vector<std::string>& REQUIRED_SNAPSHOT_KEYS() const { return *ops_.required_snapshot_keys; }
  // Renderer properties of the quality snapshot.
  const std::vector<std::string>& QUALITY_PROPS() const { return *ops_.quality_props; }

  // The renderer's quality settings it has; empty when nothing is known.
  PropMap snapshot_quality(const HostValue& renderer_obj) const { return ops_.snapshot_quality(renderer_obj); }
  // Settings for a fast draft render within `cap_seconds`; every key is a key of `current`.
  PropMap draft_quality(const PropMap& current, const HostValue& cap_seconds) const {
    return ops_.draft_quality(current, cap_seconds);
  }
  // A new environment texmap for the HDRI file, finalized.
  TexmapInfo build_texmap(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity) const {
    return ops_.build_texmap(hdri_path, rotation, intensity);
  }
  // The REQUIRED_ENV_PROPS the renderer lacks, in order.
  std::vector<std::string> missing_capabilities(const HostValue& renderer_obj) const {
    return ops_.missing_capabilities(renderer_obj);
  }
  // Adds the adapter's slots (only those the renderer has) to the snapshot being built.
  void snapshot_renderer(const HostValue& renderer_obj, PropMap& snapshot) const {
    ops_.snapshot_renderer(renderer_obj, snapshot);
  }
  // Sets back each slot the snapshot holds and the renderer still has.
  void restore_renderer(const HostValue& renderer_obj, const PropMap& snapshot) const {
    ops_.restore_renderer(renderer_obj, snapshot);
  }
  // Puts the texmap into the renderer's environment slots and switches them on.
  void apply_renderer(const HostValue& renderer_obj, const HostValue& tex) const { ops_.apply_renderer(renderer_obj, tex); }

  // The quick render of renderers that have one; null for the others.
  QuickRenderFn quick_render() const { return ops_.quick_render; }

 private:
  AdapterOps ops_;
};

}  // namespace orvex_renderer_base
