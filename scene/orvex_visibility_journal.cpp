// Layer snapshots and the visibility change journal.
#include "core/orx_error.h"
#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_visibility_p.h"
#include "scene/orx_host_undo_off.h"

namespace orvex_visibility {

using namespace detail;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace {

// The scene thing a record changed: the layer itself, or the node its handle names now.
HostValue target_of(const VisChangeRecord& rec) {
  if (rec.kind == "layer") return rec.target;
  return rt.call("getAnimByHandle", rec.handle);
}

// Puts back the records of `pending`, newest first, taking each off as it is handled. A failure
// of the whole walk leaves the records not yet reached in `pending`.
long long revert_walk(Journal& pending) {
  long long count = 0;
  while (!pending.empty()) {
    const VisChangeRecord rec = pending.back();
    pending.pop_back();
    if (!_alive(rec)) continue;
    try {
      const HostValue t = target_of(rec);
      if (host_truth(t.get(rec.prop)) == rec.new_value) {
        t.set(rec.prop, rec.old_value);
        ++count;
      }
    } catch (const std::exception& e) {
      _err("ORX-VIS-003 Could not put back " + rec.kind + " '" + rec.name + "' (" + rec.prop + "): " + failure_text(e));
    }
  }
  return count;
}

// Applies the records of `pending` again, oldest first, journalling each applied one anew.
long long reapply_walk(Journal& pending) {
  long long count = 0;
  std::size_t i = 0;
  for (; i < pending.size(); ++i) {
    const VisChangeRecord& rec = pending[i];
    if (!_alive(rec)) continue;
    try {
      const HostValue t = target_of(rec);
      if (host_truth(t.get(rec.prop)) == rec.old_value) {
        t.set(rec.prop, rec.new_value);
        st().JOURNAL.push_back(rec);
        ++count;
      }
    } catch (const std::exception& e) {
      _err("ORX-VIS-003 Could not apply " + rec.kind + " '" + rec.name + "' again (" + rec.prop + "): " +
           failure_text(e));
    }
  }
  pending.clear();
  return count;
}

// Records not put back by a walk that failed as a whole go back to the front of the journal:
// their changes are still in the scene, and a later restore must still find them.
void keep_unrestored(Journal&& pending) {
  if (pending.empty()) return;
  Journal& j = st().JOURNAL;
  j.insert(j.begin(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
}

// Walks the layers in layer-manager order.
template <class F>
void each_layer(F&& f) {
  const long long count = layer_count();
  for (long long i = 0; i < count; ++i) {
    const HostValue layer = layer_at(i);
    if (!host_truth(layer)) continue;
    f(layer);
  }
}

}  // namespace

std::vector<std::string> get_all_layers() {
  if (!HAS_MAX()) return {"0 (default)", "Furniture", "Walls", "Trees_exterior", "MEP_pipes", "Lighting"};
  std::vector<std::string> out;
  try {
    each_layer([&](const HostValue& layer) { out.push_back(text_or_empty(layer.get("name"))); });
  } catch (const std::exception& e) {
    _err("get_all_layers failed: " + failure_text(e));
    return {};
  }
  return out;
}

LayerSnapshot snapshot_layers() {
  if (!HAS_MAX()) return {{"Furniture", true}, {"Trees_exterior", false}};
  LayerSnapshot snap;
  try {
    each_layer([&](const HostValue& layer) {
      const std::string name = text_or_empty(layer.get("name"));
      const bool on = host_truth(layer.get("on"));
      for (auto& [n, state] : snap)
        if (n == name) {
          state = on;
          return;
        }
      snap.emplace_back(name, on);
    });
  } catch (const std::exception& e) {
    const std::string text = failure_text(e);
    _err("ORX-SNP-001 snapshot_layers failed: " + text);
    // The underlying error travels along as the cause.
    std::throw_with_nested(orvex_errors::SnapshotError("Layer snapshot failed: " + text));
  }
  return snap;
}

long long restore_layers(const LayerSnapshot& snapshot) {
  if (HAS_MAX() && !st().JOURNAL.empty()) revert_vis_changes();
  if (!HAS_MAX() || snapshot.empty()) return 0;
  long long restored = 0, changed = 0;
  std::vector<std::string> missing;
  try {
    {
      orx::HostUndoOff off;
      for (const auto& [name, state] : snapshot) {
        HostValue layer;
        try {
          layer = layer_from_name(name);
        } catch (const std::exception&) {
        }
        if (!host_truth(layer)) {
          missing.push_back(name);
          continue;
        }
        try {
          if (host_truth(layer.get("on")) != state) {
            layer.set("on", state);
            ++changed;
          }
          ++restored;
        } catch (const std::exception& e) {
          _err("restore_layers: layer '" + name + "' could not be restored: " + failure_text(e));
        }
      }
    }
    if (changed > 0) complete_redraw();
  } catch (const std::exception& e) {
    _err("restore_layers failed: " + failure_text(e));
  }
  if (!missing.empty()) {
    _err("restore_layers: " + std::to_string(missing.size()) + " layer(s) no longer exist, skipped: " +
         first_names(missing));
    restored += static_cast<long long>(missing.size());
  }
  return restored;
}

bool _set_tracked(const std::string& kind, const HostValue& target, const std::string& prop, bool value,
                  const std::string& name) {
  const bool old = host_truth(target.get(prop));
  if (old == value) return false;
  VisChangeRecord rec{kind, {}, 0, prop, old, value, name};
  if (kind == "layer") rec.target = target;
  else rec.handle = _anim_handle(target);
  target.set(prop, value);
  st().JOURNAL.push_back(std::move(rec));
  return true;
}

bool _alive(const VisChangeRecord& rec) {
  try {
    if (rec.kind == "layer") {
      // A layer that left the scene (deleted, or the scene was reset or replaced) no longer
      // answers to its name in the layer manager.
      const HostValue now = layer_from_name(text_or_empty(rec.target.get("name")));
      return host_truth(now) && now == rec.target;
    }
    const HostValue n = rt.call("getAnimByHandle", rec.handle);
    return !n.is_none() && !is_deleted(n);
  } catch (const std::exception&) {
    return false;
  }
}

long long _revert_records(const Journal& records) {
  Journal pending = records;
  return revert_walk(pending);
}

long long _reapply_records(const Journal& records) {
  Journal pending = records;
  return reapply_walk(pending);
}

long long revert_vis_changes() {
  if (!HAS_MAX() || st().JOURNAL.empty()) return 0;
  Journal pending = std::move(st().JOURNAL);
  st().JOURNAL.clear();
  try {
    long long count = 0;
    {
      orx::HostUndoOff off;
      count = revert_walk(pending);
    }
    if (count > 0) complete_redraw();
    return count;
  } catch (const std::exception& e) {
    _err("ORX-VIS-003 revert_vis_changes failed: " + failure_text(e));
    keep_unrestored(std::move(pending));
    return 0;
  }
}

void drop_vis_changes() { st().JOURNAL.clear(); }

std::vector<std::string> vis_changed_layer_names() {
  std::vector<std::string> out;
  for (const auto& rec : st().JOURNAL)
    if (rec.kind == "layer") out.push_back(rec.name);
  return out;
}

int _light_off(const HostValue& node, const std::string& name) {
  const auto prop = _light_prop(node);
  if (!prop) return 0;
  std::string display = name;
  if (display.empty()) {
    try {
      display = name_of(node);
    } catch (const std::exception&) {
    }
  }
  return _set_tracked("light", node, *prop, false, display) ? 1 : 0;
}

Journal journal() { return st().JOURNAL; }

namespace detail {

long long revert_pending(Journal& pending) { return revert_walk(pending); }
long long reapply_pending(Journal& pending) { return reapply_walk(pending); }
void keep_unrestored_records(Journal&& pending) { keep_unrestored(std::move(pending)); }

}  // namespace detail

}  // namespace orvex_visibility
