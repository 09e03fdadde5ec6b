#include "standin/script_camera_create.h"

#include "scene/orvex_camera.h"
#include "standin/standin.h"

#include <cmath>
#include <numbers>
#include <regex>

namespace standin {

namespace {

std::string regex_quote(std::string_view text) {
  static const std::string special = R"(\^$.|?*+()[]{}/)";
  std::string out;
  for (char ch : text) {
    if (special.find(ch) != std::string::npos) out += '\\';
    out += ch;
  }
  return out;
}

// The inside of a string literal, read back.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

double tan_deg(double deg) { return std::tan(deg * std::numbers::pi / 180.0); }

// What the script does, step by step, on the scene.
std::string create_from_view(Scene& s, long long idx, const std::string& base, bool use_layer, const std::string& layer_name) {
  const Viewport& view = s.active_viewport();
  const std::string view_type = view.type;
  const int active = s.content().views.active;
  std::shared_ptr<Node> c;
  auto attempt = [&](std::string_view cls) {
    if (c) return;
    try {
      c = s.create_node(cls);
    } catch (const std::exception&) {
    }
  };
  switch (idx) {
    case 1: attempt("Physical"); break;
    case 2: attempt("CoronaCam"); attempt("Physical"); break;
    case 3: attempt("VRayPhysicalCamera"); attempt("Physical"); break;
    default: break;
  }
  if (!c) c = s.create_node("Freecamera");
  s.set_name(*c, s.unique_name(base));
  auto guarded = [](auto&& step) {
    try {
      step();
    } catch (const std::exception&) {
    }
  };
  guarded([&] {
    if (s.has_prop(*c, "targeted") && s.get_prop(*c, "targeted").as_bool()) s.set_prop(*c, "targeted", false);
  });
  s.set_transform(*c, s.viewport_view(active));
  const bool persp = iequal(view_type, "view_persp_user"), camera_view = iequal(view_type, "view_camera");
  if (persp) s.set_prop(*c, "fov", s.viewport_fov(active));
  if (persp || camera_view) {
    const double vfov = s.viewport_fov(active);
    const double fdist = view.focal_distance;
    if (fdist > 0.0)
      guarded([&] {
        if (s.has_prop(*c, "target_distance")) s.set_prop(*c, "target_distance", fdist);
        else if (s.has_prop(*c, "targetDistance")) s.set_prop(*c, "targetDistance", fdist);
      });
    guarded([&] {
      if (s.has_prop(*c, "targeted")) s.set_prop(*c, "targeted", true);
      else if (s.has_prop(*c, "type")) s.set_prop(*c, "type", HostName{"target"});
    });
    if (vfov > 0.5 && vfov < 179.0) {
      const double half = tan_deg(vfov / 2.0);
      const int kind = iequal(c->cls, "Physical") ? 1
                       : (s.has_prop(*c, "film_width") && s.has_prop(*c, "focal_length") && s.has_prop(*c, "target_distance")) ? 2
                                                                                                                             : 0;
      if (kind == 0) {
        guarded([&] { s.set_prop(*c, "fov", vfov); });
      } else {
        const char* focal = kind == 1 ? "focal_length_mm" : "focal_length";
        guarded([&] {
          const double fw = s.get_prop(*c, kind == 1 ? "film_width_mm" : "film_width").as_number();
          double fl = fw / (2.0 * half);
          const double d = s.get_prop(*c, "target_distance").as_number() / (1.0 / s.content().units.mm_per_unit());
          if (d > 1.0) fl = fl * d / (d + fl);
          s.set_prop(*c, "specify_fov", false);
          s.set_prop(*c, focal, fl);
          const double real = s.get_prop(*c, "fov").as_number();
          if (real > 0.5 && real < 179.0 && std::fabs(real - vfov) > 0.001) {
            fl = fl * tan_deg(real / 2.0) / half;
            s.set_prop(*c, focal, fl);
          }
        });
      }
    }
  }
  if (use_layer) {
    auto layer = s.layer_by_name(layer_name);
    if (!layer) layer = s.new_layer(layer_name);
    s.set_layer(*c, layer);
    if (auto t = s.node(c->target)) s.set_layer(*t, layer);
  }
  return c->name;
}

}  // namespace

void attach_camera_create_script(Host& host) {
  const auto& p = orvex_camera::CREATE_SCRIPT_PIECES_;
  const std::string text_value = R"(((?:[^"\\]|\\[\s\S])*))";
  const std::string pattern = "^" + regex_quote(p[0]) + R"((-?\d+))" + regex_quote(p[1]) + text_value + regex_quote(p[2]) +
                              "([01])" + regex_quote(p[3]) + text_value + regex_quote(p[4]) + "$";
  const std::weak_ptr<Scene> w = host.scene_ptr();
  host.scripts().on_regex(
      pattern,
      [w](const ScriptCall& call) -> HostValue {
        return create_from_view(*lock_session(w), std::stoll(call.match[1].str()), unescape(call.match[2].str()),
                                call.match[3].str() == "1", unescape(call.match[4].str()));
      },
      "camera creation");
}

}  // namespace standin
