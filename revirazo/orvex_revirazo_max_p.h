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

}  // namespace orvex_revirazo_max::detail
