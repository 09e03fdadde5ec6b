// Module state and small host helpers shared by the files of orvex_revirazo_max.
#pragma once

#include "revirazo/orvex_revirazo_max.h"

#include <map>

namespace orvex_revirazo_max::detail {

struct Guard {
  GuardFn pre_save, post_save, leave;
  bool installed = false;
};

struct State {
  Watch watch;
  Kept kept;
  std::map<Key, CachedGrid> grid_cache;
  std::optional<std::string> grid_scene;
  long long generation = 1;
  orx::Json last_site = orx::Json::object();
  orx::Json last_samples = orx::Json::object();
  Guard guard;
  GridMaker maker;
};

State& st();

// A host number as a double; orx::TypeError when it is none.
double num(const HostValue& v);
// A host number cut toward zero; orx::ValueError when it is not finite or out of range.
long long whole(const HostValue& v, const char* what);
long long whole(double v, const char* what);
// The text of a value as the host prints it (class names, names without "#").
std::string text(const HostValue& v);
// The items of a host collection or array (`geometry`, `selection`, a node's `children`).
orvex_runtime::HostArray items_of(const HostValue& v);
// The property of a node by name.
HostValue prop(const HostValue& node, std::string_view name);
bool has_prop(const HostValue& node, std::string_view name);
Vector vec_mul(const HostValue& p, double k);

// The boxes of a box index that a segment enters, handed out one at a time in the order of
// `BoxIndex::reached` (by entry distance, then box) and with the very same entry distances, but
// found only as far as the caller asks: tree nodes wait in `heap` (the caller's buffer, so a
// probe that asks many rays allocates nothing) and are opened only when they come first, so a
// caller that stops at its best hit never opens the part of the tree behind it.
class BoxWalk {
 public:
  using Entry = std::pair<double, int>;  // (entry distance, box; a tree node as a negative key)
  BoxWalk(const orvex_revirazo::BoxIndex& index, const Vector& origin, const Vector& direction, double lim,
          std::vector<Entry>& heap);
  // The next box entered at or before `limit` into `out`; false when none is left.
  bool next(double limit, Entry& out);

 private:
  // Queues a box or node met at t (a miss, t < 0, is dropped).
  void push(double t, int key);
  double entry(const std::array<double, 6>& bounds) const;

  const orvex_revirazo::BoxIndex& index_;
  double o_[3], inv_[3];
  bool para_[3];
  double lim_;
  std::vector<Entry>& heap_;
};

}  // namespace orvex_revirazo_max::detail
