#include "standin/hide_refs.h"

#include "scene/orvex_visibility.h"
#include "standin/objects.h"
#include "standin/standin.h"

namespace standin {

namespace {

using W = std::weak_ptr<Scene>;

// A live node of this scene, or null.
std::shared_ptr<Node> live_node(Scene& s, const HostValue& v) {
  auto n = s.node_of(v);
  return n && !n->deleted ? n : nullptr;
}

HostValue hide_refs_get(Scene& s, const HostArgs& a) {
  HostArray out;
  auto cam = live_node(s, arg(a, 0));
  if (!cam || !cam->hide_refs) return out;
  const HideRefs& h = *cam->hide_refs;
  for (std::size_t i = 0; i < h.names.size(); ++i) {
    HostValue n;
    if (i < h.refs.size() && h.refs[i] && h.refs[i]->node)
      if (auto watched = live_node(s, s.value_of(s.any_node(h.refs[i]->node)))) n = s.value_of(watched);
    out.push_back(HostArray{n, h.names[i]});
  }
  return out;
}

HostValue hide_refs_set(Scene& s, const HostArgs& a) {
  auto cam = live_node(s, arg(a, 0));
  if (!cam) return false;
  const HostValue nodes = arg(a, 1), names = arg(a, 2);
  if (!nodes.is_array()) need("orxHideRefsSet", "an array of nodes", nodes);
  if (!names.is_array()) need("orxHideRefsSet", "an array of names", names);
  if (nodes.as_array().empty() && !cam->hide_refs) return true;
  HideRefs refs;
  for (const HostValue& n : nodes.as_array()) {
    auto node = live_node(s, n);
    refs.refs.push_back(node ? std::optional<HideRefs::Monitor>(HideRefs::Monitor{node->handle}) : std::nullopt);
  }
  for (const HostValue& name : names.as_array()) refs.names.push_back(name.is_string() ? name.as_string() : name.text());
  s.set_hide_refs(*cam, std::move(refs));
  return true;
}

}  // namespace

void attach_hide_refs(Host& host, HideRefsScript mode) {
  const W w = host.scene_ptr();
  std::weak_ptr<SimRuntime> weak_rt = host.runtime_ptr();
  host.scripts().remove("orxHideRefs library");
  host.scripts().on_text(
      std::string(orvex_visibility::REF_FNS_MXS_),
      [w, weak_rt, mode](const ScriptCall&) -> HostValue {
        if (mode == HideRefsScript::Raise) throw HostError("-- Runtime error: custAttributes definition refused");
        auto rt = lock_session(weak_rt);
        rt->set("orxHideRefsCA", HostValue(std::make_shared<AttribDefObject>(std::string(HIDE_REFS_ATTR))));
        if (mode == HideRefsScript::TextGetter) {
          rt->set("orxHideRefsGet", "orxHideRefsGet");
        } else {
          rt->set("orxHideRefsGet", HostFunction([w](const HostArgs& a) { return hide_refs_get(*lock_session(w), a); }));
        }
        rt->set("orxHideRefsSet", HostFunction([w](const HostArgs& a) { return hide_refs_set(*lock_session(w), a); }));
        return true;
      },
      "orxHideRefs library");
}

}  // namespace standin
