// The host selection around a hide list, and the tree of the scene's layers.
#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_visibility_p.h"

#include <algorithm>

namespace orvex_visibility {

using namespace detail;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::HostArray;
using orvex_runtime::rt;

std::vector<HostValue> selected_nodes() {
  if (!HAS_MAX()) return {};
  std::vector<HostValue> out;
  try {
    for (const HostValue& n : items_of(rt.get("selection")))
      if (!is_deleted(n)) out.push_back(n);
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

long long select_hidden_nodes(std::int64_t handle) {
  if (!HAS_MAX()) return 0;
  const HostValue cam = _node(handle);
  if (cam.is_none()) return 0;
  HostArray nodes;
  for (const HideRef& r : _read_refs(cam))
    if (!r.node.is_none()) nodes.push_back(r.node);
  try {
    rt.call("clearSelection");
    if (!nodes.empty()) rt.call("select", nodes);
    rt.call("redrawViews");
  } catch (const std::exception& e) {
    _err("Select listed objects failed: " + failure_text(e));
    return 0;
  }
  return static_cast<long long>(nodes.size());
}

std::vector<std::string> selection_layer_names(const std::optional<std::vector<HostValue>>& nodes) {
  const std::vector<HostValue> list = nodes ? *nodes : selected_nodes();
  std::vector<std::string> out;
  for (const HostValue& n : list) {
    const std::vector<std::string> chain = _layer_chain_names(n);
    if (!chain.empty() && std::find(out.begin(), out.end(), chain.front()) == out.end()) out.push_back(chain.front());
  }
  return out;
}

std::vector<std::pair<std::string, int>> layer_tree() {
  std::vector<std::pair<std::string, int>> rows;
  if (!HAS_MAX()) {
    for (const auto& n : get_all_layers()) rows.emplace_back(n, 0);
    return rows;
  }
  struct Row {
    std::vector<std::string> path;
    std::string name;
    int depth;
  };
  std::vector<Row> kept;
  try {
    const long long count = layer_count();
    for (long long i = 0; i < count; ++i) {
      const HostValue layer = layer_at(i);
      if (!host_truth(layer)) continue;
      std::vector<std::string> path;
      HostValue cur = layer;
      for (int steps = 0; !cur.is_none() && steps < LAYER_CHAIN_MAX; ++steps) {
        path.insert(path.begin(), orx::py_lower(text_or_empty(cur.get("name"))));
        HostValue parent;
        try {
          parent = cur.get("getParent").call();
        } catch (const std::exception&) {
        }
        cur = parent;
      }
      kept.push_back({std::move(path), text_or_empty(layer.get("name")), 0});
      kept.back().depth = static_cast<int>(kept.back().path.size()) - 1;
    }
  } catch (const std::exception& e) {
    _err("layer_tree failed: " + failure_text(e));
  }
  // Texts compare byte by byte, which is code-point order for UTF-8.
  std::stable_sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) { return a.path < b.path; });
  for (auto& r : kept) rows.emplace_back(std::move(r.name), r.depth);
  return rows;
}

}  // namespace orvex_visibility
