// The smart camera's host side over the stand-in: boxes, the control record and log counts.
#pragma once

#include "foundation/orvex_log.h"
#include "standin/smartcam_host.h"
#include "standin/tests/fixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace standin_test {

class SmartCamTest : public StandinTest {
 protected:
  // A box of w (x) by l (y) by h (z) system units standing on `at`; `cls` renames its class.
  std::shared_ptr<standin::Node> box(const std::string& name, standin::Vec3 at, double w, double l, double h,
                                     const std::string& cls = "") {
    auto n = scene().create_node("Box", name, standin::Matrix3::translation(at));
    scene().set_prop(*n, "width", w);
    scene().set_prop(*n, "length", l);
    scene().set_prop(*n, "height", h);
    if (!cls.empty()) n->cls = cls;
    return n;
  }
  HostValue v(const std::shared_ptr<standin::Node>& n) { return node_value(n); }
  standin::SmartCamControl& control() { return standin::smartcam(scene()); }
  // How often `text` stands in this process's log file so far.
  static long long log_count(const std::string& text) {
    std::ifstream in(orvex_log::get_log_file());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    long long n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
};

}  // namespace standin_test
