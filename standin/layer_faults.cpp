#include "standin/layer_faults.h"

#include "standin/runtime.h"
#include "standin/standin.h"

namespace standin {

namespace {

// The layer as the host gives it, with its `on` locked.
class LockedLayer : public HostObject {
 public:
  LockedLayer(HostValue layer, std::shared_ptr<bool> locked) : layer_(std::move(layer)), locked_(std::move(locked)) {}
  HostValue get(std::string_view prop) override { return layer_.get(prop); }
  bool has(std::string_view prop) override { return layer_.has(prop); }
  void set(std::string_view prop, HostValue value) override {
    if (*locked_ && iequal(prop, "on")) throw HostError("-- Runtime error: the layer is locked");
    layer_.set(prop, std::move(value));
  }
  std::string text() const override { return layer_.text(); }

 private:
  HostValue layer_;
  std::shared_ptr<bool> locked_;
};

}  // namespace

std::shared_ptr<bool> refuse_layer_switch(Host& host, std::string name) {
  auto locked = std::make_shared<bool>(true);
  auto mgr = std::dynamic_pointer_cast<MemberObject>(host.runtime().get("LayerManager").as_object());
  if (!mgr) return locked;
  const HostValue find = mgr->get("getLayerFromName");
  mgr->function("getLayerFromName", [find, name, locked](const HostArgs& a) -> HostValue {
    HostValue layer = find(a);
    const HostValue asked = arg(a, 0);
    if (!layer.is_none() && asked.is_string() && iequal(asked.as_string(), name))
      return HostValue(std::make_shared<LockedLayer>(layer, locked));
    return layer;
  });
  return locked;
}

}  // namespace standin
