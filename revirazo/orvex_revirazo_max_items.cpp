// The scene's item list kept per scene signature, and the cache of per-node ray grids.
#include "revirazo/orvex_revirazo_max_p.h"

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;

IndexPtr index_of(const Items& items) {
  if (items.empty()) return nullptr;
  std::vector<Box> boxes;
  boxes.reserve(items.size());
  for (const ItemPtr& it : items) boxes.push_back({it->lo, it->hi});
  return std::make_shared<const orvex_revirazo::BoxIndex>(boxes);
}

ItemList _list_items(double mm) {
  const std::optional<std::set<Key>> off = _off_layer_handles();
  auto out = std::make_shared<Items>();
  const HostValue target_class = rt.get("TargetObject");
  for (const HostValue& node : items_of(rt.get("geometry"))) {
    try {
      if (!off ? !_visible(node) : _hidden(node)) continue;
      const Key handle = whole(rt.call("getHandleByAnim", node), "handle");
      if (off && off->count(handle)) continue;
      if (rt.call("classOf", node) == target_class) continue;
      auto item = std::make_shared<SceneItem>();
      item->lo = vec_mul(node.get("min"), mm);
      item->hi = vec_mul(node.get("max"), mm);
      item->node = node;
      item->handle = handle;
      out->push_back(std::move(item));
    } catch (...) {
      // A node that cannot be read is left out; the walk goes on.
    }
  }
  return out;
}

std::pair<ItemList, IndexPtr> kept_list(double mm, const std::optional<SceneSignature>& sign) {
  Kept& k = KEPT_();
  if (sign && k.items && k.sign == sign) return {k.items, k.index};
  ItemList items = _list_items(mm);
  IndexPtr index = index_of(*items);
  k.sign = sign;
  k.items = items;
  k.index = index;
  ++k.builds;
  return {items, index};
}

long long list_builds() { return KEPT_().builds; }

void _drop_touched() {
  if (!WATCH_().on) return;
  std::vector<Key> touched;
  bool everything = false;
  try {
    const HostValue list = rt.get("orxGeoTouched");
    for (const HostValue& h : list.as_array()) touched.push_back(whole(h, "handle"));
    everything = rt.get("orxGeoTouchedAll").as_bool();
    if (touched.empty() && !everything) return;
    rt.execute(TOUCHED_RESET_MXS);
  } catch (...) {
    return;
  }
  auto& cache = GRID_CACHE_();
  if (everything) {
    cache.clear();
    return;
  }
  for (Key h : touched) cache.erase(h);
}

void free_grid_cache() {
  State& s = st();
  for (auto& [handle, entry] : s.grid_cache) {
    try {
      entry.grid->release_host();
    } catch (...) {
    }
  }
  s.grid_cache.clear();
  // Items of a live probe may still hold the grids just freed: a new generation makes every
  // slot stamped before now count as empty, so no freed grid is ever called.
  ++s.generation;
  s.grid_scene.reset();
  s.kept.sign.reset();
  s.kept.items.reset();
  s.kept.index.reset();
}

}  // namespace orvex_revirazo_max
