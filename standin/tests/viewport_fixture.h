// The viewport utilities against the stand-in: log lines caught from the console, grabs of the
// active viewport, and a camera shown in it.
#pragma once

#include "foundation/orvex_log_tokens.h"
#include "platform/orx_platform.h"
#include "scene/orvex_viewport.h"
#include "standin/raster.h"
#include "standin/tests/fixture.h"

#include <QImage>

namespace standin_test {

namespace vp = orvex_viewport;

class ViewportTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    orvex_log::DEBUG_VERBOSE = true;
    previous_sink_ = orx::platform::set_console_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    orx::platform::set_console_sink(std::move(previous_sink_));
    orvex_log::DEBUG_VERBOSE = false;
    StandinTest::TearDown();
  }

  // Console lines (log lines go there first) that contain `part`.
  std::size_t logged(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }

  // What `gw.getViewportDib()` gives now.
  QImage grab() {
    const HostValue dib = rt.get("gw").get("getViewportDib").call();
    return std::dynamic_pointer_cast<standin::BitmapValue>(dib.as_object())->image;
  }

  // A camera of `cls` shown in the active viewport.
  std::shared_ptr<standin::Node> shown_camera(const std::string& cls = "Physical") {
    auto cam = scene().create_node(cls, "Cam", standin::Matrix3::look_at({0, -3000, 1500}, {0, 0, 500}));
    scene().set_viewport_camera(scene().content().views.active, cam);
    return cam;
  }

  // How many library texts the host ran.
  std::size_t library_runs() const {
    std::size_t n = 0;
    for (const auto& t : sim->scripts().log()) n += t == vp::MS_GRID_CODE;
    return n;
  }

  std::vector<std::string> lines;

 private:
  orx::platform::ConsoleSink previous_sink_;
};

}  // namespace standin_test
