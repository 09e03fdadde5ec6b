// The host ray probe: construction, grids and their cache, the clock, and the restricted
// queries (target-only, solid-only) and the scene's cameras.
#include "revirazo/orvex_revirazo_max_p.h"
#include "revirazo/orvex_viewgeo.h"

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;

MaxProbe::MaxProbe(const std::vector<Key>& selected_handles, const std::optional<std::vector<HostValue>>& only) {
  mm = mm_per_unit();
  selected = std::set<Key>(selected_handles.begin(), selected_handles.end());
  const std::optional<std::string> key = _scene_key();
  if (key != GRID_SCENE_()) {
    free_grid_cache();
    GRID_SCENE_() = key;
  }
  _drop_touched();
  if (only) {
    for (const HostValue& node : *only) {
      try {
        auto item = std::make_shared<SceneItem>();
        item->lo = vec_mul(node.get("min"), mm);
        item->hi = vec_mul(node.get("max"), mm);
        item->node = node;
        item->handle = whole(rt.call("getHandleByAnim", node), "handle");
        items->push_back(std::move(item));
      } catch (...) {
      }
    }
    index = index_of(*items);
  } else if (selected.empty()) {
    std::tie(items, index) = kept_list(mm, scene_sign());
  } else {
    items = _list_items(mm);
    index = index_of(*items);
  }
}

std::shared_ptr<MaxProbe> MaxProbe::over(ItemList list, double mm_, std::set<Key> sel) {
  std::shared_ptr<MaxProbe> p(new MaxProbe(Bare{}));
  p->mm = mm_;
  p->selected = std::move(sel);
  p->items = list ? std::move(list) : std::make_shared<Items>();
  p->index = index_of(*p->items);
  return p;
}

ItemSig MaxProbe::_sig(SceneItem& item) {
  using orvex_revirazo::round_half_even;
  ItemSig s;
  for (int k = 0; k < 3; ++k) {
    s.lo[static_cast<std::size_t>(k)] = round_half_even(item.lo[k], 1);
    s.hi[static_cast<std::size_t>(k)] = round_half_even(item.hi[k], 1);
  }
  s.faces = _faces(item);
  return s;
}

std::shared_ptr<RayGrid> MaxProbe::_grid(SceneItem& item) {
  State& s = st();
  GridSlot& slot = item.grid;
  // A slot filled before the cache was last freed, or holding a grid freed since, is empty.
  const bool current = slot.generation == s.generation && !(slot.grid && slot.grid->freed());
  if (slot.state != GridSlot::State::None && current)
    return slot.state == GridSlot::State::Grid ? slot.grid : nullptr;
  slot = GridSlot{};
  const ItemSig sig = _sig(item);
  if (auto it = s.grid_cache.find(item.handle); it != s.grid_cache.end()) {
    if (it->second.sig == sig && !it->second.grid->freed()) {
      slot = {GridSlot::State::Grid, it->second.grid, s.generation};
      return slot.grid;
    }
    try {
      it->second.grid->release_host();
    } catch (...) {
    }
    s.grid_cache.erase(it);
  }
  const double t0 = orvex_viewgeo::monotonic_s();
  try {
    std::shared_ptr<RayGrid> g = s.maker();
    g->initialize(grid_cells(_faces(item)));
    g->add_node(item.node);
    g->build();
    slot = {GridSlot::State::Grid, g, s.generation};
    s.grid_cache[item.handle] = CachedGrid{sig, g};
    ++grid_builds;
  } catch (...) {
    slot = {GridSlot::State::Failed, nullptr, s.generation};
  }
  build_s += orvex_viewgeo::monotonic_s() - t0;
  return slot.grid;
}

double MaxProbe::clock() const { return orvex_viewgeo::monotonic_s() - build_s; }

std::function<double()> MaxProbe::clock_fn() const {
  return [this] { return clock(); };
}

void MaxProbe::release() {
  for (const ItemPtr& it : *items) it->grid = GridSlot{};
}

std::vector<orvex_revirazo::PartBox> MaxProbe::parts() const {
  std::vector<orvex_revirazo::PartBox> out;
  for (const ItemPtr& it : *items)
    if (selected.count(it->handle)) out.push_back({it->handle, it->lo, it->hi});
  return out;
}

std::shared_ptr<MaxProbe> MaxProbe::_restricted(bool (*keep)(const MaxProbe&, const SceneItem&)) const {
  std::shared_ptr<MaxProbe> c(new MaxProbe(*this));
  c->_target_probe.reset();
  c->_solid_probe.reset();
  c->items = std::make_shared<Items>();
  for (const ItemPtr& it : *items)
    if (keep(*this, *it)) c->items->push_back(it);
  c->index = index_of(*c->items);
  return c;
}

template <class Query>
std::optional<Hit> MaxProbe::_through(const std::shared_ptr<MaxProbe>& copy, Query&& query) {
  const double build0 = copy->build_s;
  const long long builds0 = copy->grid_builds;
  std::optional<Hit> hit = query(*copy);
  ++rays;
  build_s += copy->build_s - build0;
  grid_builds += copy->grid_builds - builds0;
  return hit;
}

std::optional<Hit> MaxProbe::first_on_target(const Vector& origin, const Vector& direction, double max_mm) {
  if (!_target_probe)
    _target_probe = _restricted([](const MaxProbe& p, const SceneItem& it) { return p.selected.count(it.handle) > 0; });
  return _through(_target_probe, [&](MaxProbe& c) { return c.first(origin, direction, max_mm, true); });
}

std::optional<Hit> MaxProbe::first_solid(const Vector& origin, const Vector& direction, double max_mm, bool keep_target) {
  if (!_solid_probe) _solid_probe = _restricted([](const MaxProbe&, const SceneItem& it) { return !is_soft(it.node); });
  std::optional<Hit> hit =
      _through(_solid_probe, [&](MaxProbe& c) { return c.first(origin, direction, max_mm, keep_target); });
  if (hit) last_item = _solid_probe->last_item;
  return hit;
}

std::vector<std::pair<Vector, Vector>> MaxProbe::cameras() {
  std::vector<std::pair<Vector, Vector>> out;
  std::vector<HostValue> cams;
  try {
    const HostValue camera_class = rt.get("camera");
    for (const HostValue& c : items_of(rt.get("cameras")))
      if (rt.call("superClassOf", c) == camera_class) cams.push_back(c);
  } catch (...) {
    return {};
  }
  if (cams.size() > 500) cams.resize(500);
  for (const HostValue& c : cams) {
    try {
      if (c.get("name").text() == PREVIEW_NAME) continue;
      const HostValue tm = c.get("transform");
      const Vector pos = vec_mul(tm.get("row4"), mm);
      const Vector fwd = vec_mul(tm.get("row3"), -1.0);
      out.emplace_back(pos, fwd);
    } catch (...) {
    }
  }
  return out;
}

}  // namespace orvex_revirazo_max
