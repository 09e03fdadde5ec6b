// The host classes the stand-in knows: scene node classes (cameras, lights, geometry, helpers,
// camera targets), renderers and texmaps, each with its superclass, the renderer plug-in that
// provides it and the properties (with their defaults) that a new instance has.
#pragma once

#include "standin/values.h"

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Who provides a class: the host itself or a renderer plug-in that may be absent.
enum class Family { Builtin, Corona, VRay };

enum class ClassKind { Node, Renderer, Texmap, RenderElement };

// Superclass texts as the host prints them.
inline constexpr std::string_view SUPER_CAMERA = "camera";
inline constexpr std::string_view SUPER_LIGHT = "light";
inline constexpr std::string_view SUPER_GEOMETRY = "GeometryClass";
inline constexpr std::string_view SUPER_HELPER = "helper";
inline constexpr std::string_view SUPER_SHAPE = "shape";
inline constexpr std::string_view SUPER_RENDERER = "RendererClass";
inline constexpr std::string_view SUPER_TEXMAP = "textureMap";
inline constexpr std::string_view SUPER_RENDER_ELEMENT = "RenderElement";

// The class text of camera and light targets.
inline constexpr std::string_view TARGET_CLASS = "Targetobject";

// How a class takes a target node.
enum class TargetStyle {
  None,
  Property,   // `targeted` (true/false) makes or removes the target
  Standard,   // Freecamera/Targetcamera: `targeted` or `type` #target/#free, and the class follows
  Always,     // made with a target (target lights)
};

struct ClassInfo {
  std::string name;
  std::string superclass;
  Family family = Family::Builtin;
  ClassKind kind = ClassKind::Node;
  TargetStyle target = TargetStyle::None;
  // Fills the properties of a new instance, in the order the host lists them.
  void (*defaults)(PropBag&) = nullptr;
};

const std::vector<ClassInfo>& class_table();
// The class of that name (any letter case), or null.
const ClassInfo* find_class(std::string_view name);
// A new property bag with the class's defaults (empty for unknown classes).
PropBag class_defaults(std::string_view name);

// The standard renderer's class text.
inline constexpr std::string_view SCANLINE_RENDERER = "Default_Scanline_Renderer";

}  // namespace standin
