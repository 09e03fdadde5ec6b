// Arguments of the stand-in's host functions: how the host reads a text, a number, a switch or
// a node from what the plug-in passed, and refuses anything else in its own words. Shared by
// the files that add host globals (runtime, viewports, lens conversions).
#pragma once

#include "standin/scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

using W = std::weak_ptr<Scene>;

// A host function working on the scene (HostError once the session is gone).
HostFunction sfn(W w, std::function<HostValue(Scene&, const HostArgs&)> body);

std::string text_arg(const HostValue& v, std::string_view fn);
// An integer, or a finite float inside the integer range cut toward zero.
std::int64_t int_arg(const HostValue& v, std::string_view fn);
bool bool_arg(const HostValue& v, std::string_view fn);
// A live node of this scene.
std::shared_ptr<Node> node_arg(Scene& s, const HostValue& v, std::string_view fn);
// A node, an array of nodes or a collection of them.
std::vector<std::shared_ptr<Node>> nodes_arg(Scene& s, const HostValue& v, std::string_view fn);
// The application-data store of a node or a layer.
AppData& app_owner(Scene& s, const HostValue& v, std::string_view fn);
// A name value's or a text's text; the print form of anything else.
std::string name_text(const HostValue& v);

}  // namespace standin
