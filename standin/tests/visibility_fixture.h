// A small room for the visibility service: layers A > B (B inside A) and C, a camera with a
// target, objects and lights spread over them, and a group.
#pragma once

#include "platform/orx_platform.h"
#include "foundation/orvex_appdata.h"
#include "scene/orvex_visibility.h"
#include "standin/hide_refs.h"
#include "standin/tests/fixture.h"

namespace standin_test {

using orx::Json;
namespace vis = orvex_visibility;

class VisibilityRoom : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    Scene& s = scene();
    A = s.new_layer("A");
    B = s.new_layer("B");
    s.set_layer_parent(*B, A);
    C = s.new_layer("C");
    cam = s.create_node("Targetcamera", "Cam");
    box = on(s.create_node("Box", "Box01"), B);
    chair = on(s.create_node("Box", "Chair"), C);
    lamp_b = on(s.create_node("Omnilight", "LampB"), B);
    lamp_c = on(s.create_node("Omnilight", "LampC"), C);
    sun = on(s.create_node("VRaySun", "Sun"), C);
    leg1 = s.create_node("Box", "Leg1");
    leg2 = s.create_node("Box", "Leg2");
    table = s.group({leg1, leg2}, "Table");
    console_lines.clear();
    previous_sink = orx::platform::set_console_sink([this](std::string_view l) { console_lines.emplace_back(l); });
  }
  void TearDown() override {
    orx::platform::set_console_sink(previous_sink);
    StandinTest::TearDown();
  }

  std::shared_ptr<standin::Node> on(std::shared_ptr<standin::Node> n, const std::shared_ptr<standin::Layer>& l) {
    scene().set_layer(*n, l);
    return n;
  }
  HostValue v(const std::shared_ptr<standin::Node>& n) { return node_value(n); }
  HostValue layer_value(const std::shared_ptr<standin::Layer>& l) { return scene().value_of(l); }
  std::int64_t h(const std::shared_ptr<standin::Node>& n) const { return n->handle; }
  bool record(const Json& patch) { return orvex_appdata::_set_app_data(v(cam), patch); }
  Json data() { return orvex_appdata::_get_app_data(v(cam)); }
  bool list_objects(const std::vector<std::shared_ptr<standin::Node>>& nodes) {
    vis::HideRefs refs;
    for (const auto& n : nodes) refs.push_back({v(n), n->name});
    return vis::_write_refs(v(cam), refs);
  }
  // Lines the log printed that contain `part`.
  std::size_t logged(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& l : console_lines) n += l.find(part) != std::string::npos;
    return n;
  }

  std::shared_ptr<standin::Layer> A, B, C;
  std::shared_ptr<standin::Node> cam, box, chair, lamp_b, lamp_c, sun, leg1, leg2, table;
  std::vector<std::string> console_lines;
  orx::platform::ConsoleSink previous_sink;
};

}  // namespace standin_test
