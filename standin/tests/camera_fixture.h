// The scene-camera services over the stand-in: a fixture with cameras, their stored records,
// the four viewports, and the console lines (debug included) the services write.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log_tokens.h"
#include "platform/orx_platform.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_core_scene.h"
#include "standin/tests/fixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>

namespace standin_test {

using orx::Json;

class CameraTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    previous_sink_ = orx::platform::set_console_sink([this](std::string_view line) {
      console += line;
      console += '\n';
    });
    orvex_log::DEBUG_VERBOSE = true;
  }
  void TearDown() override {
    orvex_log::DEBUG_VERBOSE = false;
    orx::platform::set_console_sink(std::move(previous_sink_));
    StandinTest::TearDown();
  }

  std::shared_ptr<standin::Node> camera(std::string_view cls, std::string name) {
    return scene().create_node(cls, std::move(name));
  }
  // Stores `text` as the camera's per-camera record, as it is.
  void store(const std::shared_ptr<standin::Node>& n, const std::string& text) {
    n->app_data[orvex_appdata::APP_DATA_CHUNK] = text;
  }
  void store(const std::shared_ptr<standin::Node>& n, const Json& record) { store(n, orx::dumps(record)); }
  Json record_of(const std::shared_ptr<standin::Node>& n) {
    return orx::loads(n->app_data.at(orvex_appdata::APP_DATA_CHUNK));
  }
  // Viewport i shows the camera / a perspective view.
  void show(int i, const std::shared_ptr<standin::Node>& cam) { scene().set_viewport_camera(i, cam); }
  void perspective(int i) { scene().set_viewport_type(i, "view_persp_user"); }
  void activate(int i) { scene().set_active_viewport(i); }
  void no_camera_views() {
    for (int i = 1; i <= 4; ++i) perspective(i);
  }
  HostValue prop(const std::shared_ptr<standin::Node>& n, std::string_view p) { return node_value(n).get(p); }

  // The listed record of the camera of that name (fails the test when it is not listed).
  Json listed(const std::string& name) {
    for (const Json& r : orvex_core::get_scene_cameras())
      if (r.at("name") == name) return r;
    ADD_FAILURE() << name << " not listed";
    return Json::object();
  }

  std::string console;  // every console line written since the test began

 private:
  orx::platform::ConsoleSink previous_sink_;
};

}  // namespace standin_test
