// The host values behind scene things: node values, layer values and a layer's reference
// target, the custom attribute `orxHideRefs` and its node monitors. Each holds the model object
// it stands for and a weak link to its Scene; reads and writes go through the Scene's
// operations, so undo, events and the save-required flag follow.
#pragma once

#include "standin/scene.h"

namespace standin {

class NodeRef : public HostNode {
 public:
  NodeRef(std::weak_ptr<Scene> scene, std::shared_ptr<Node> node) : scene_(std::move(scene)), node_(std::move(node)) {}
  std::int64_t handle() const override { return node_->handle; }
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override;

  const std::shared_ptr<Node>& node() const { return node_; }
  std::shared_ptr<Scene> scene() const { return scene_.lock(); }

 private:
  // The scene, and the node still in it; HostError when the node was deleted.
  std::shared_ptr<Scene> live() const;
  std::weak_ptr<Scene> scene_;
  std::shared_ptr<Node> node_;
};

class LayerRef : public HostObject {
 public:
  LayerRef(std::weak_ptr<Scene> scene, std::shared_ptr<Layer> layer) : scene_(std::move(scene)), layer_(std::move(layer)) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override { return "<MixinInterface:" + layer_->name + ">"; }
  const std::shared_ptr<Layer>& layer() const { return layer_; }

 private:
  std::shared_ptr<Scene> live() const;
  std::weak_ptr<Scene> scene_;
  std::shared_ptr<Layer> layer_;
};

// `layer.layerAsRefTarg`: the object that carries a layer's application data.
class LayerRefTarg : public HostObject {
 public:
  explicit LayerRefTarg(std::shared_ptr<Layer> layer) : layer_(std::move(layer)) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override { return "ReferenceTarget:BaseLayer"; }
  const std::shared_ptr<Layer>& layer() const { return layer_; }

 private:
  std::shared_ptr<Layer> layer_;
};

// `nodeTransformMonitor node:n`: `node` reads as the watched node, undefined once it is gone.
class MonitorObject : public HostObject {
 public:
  MonitorObject(std::weak_ptr<Scene> scene, std::int64_t node) : scene_(std::move(scene)), handle_(node) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override { return "nodeTransformMonitor"; }
  // The watched node's handle (0: none). The node may be deleted meanwhile; `node` then
  // reads as undefined, and again as the node when its deletion is undone.
  std::int64_t handle() const;

 private:
  std::weak_ptr<Scene> scene_;
  std::int64_t handle_;
};

// `cam.orxHideRefs`: the attribute's `refs` (monitors or undefined) and `names` (texts).
class HideRefsObject : public HostObject {
 public:
  HideRefsObject(std::weak_ptr<Scene> scene, std::shared_ptr<Node> node) : scene_(std::move(scene)), node_(std::move(node)) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override { return "orxHideRefs"; }

 private:
  std::weak_ptr<Scene> scene_;
  std::shared_ptr<Node> node_;
};

// A custom attribute definition (`attributes orxHideRefs ...`), as `custAttributes.add` takes it.
class AttribDefObject : public HostObject {
 public:
  explicit AttribDefObject(std::string name) : name(std::move(name)) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override { return "<AttributeDef:" + name + ">"; }
  std::string name;
};

// The name of the hide-reference attribute.
inline constexpr std::string_view HIDE_REFS_ATTR = "orxHideRefs";

}  // namespace standin
