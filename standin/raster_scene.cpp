// The stand-in's scene model as rasteriser inputs: drawables, cameras, lights, viewport
// decorations, and the render hook.
#include "standin/mesh_gen.h"
#include "standin/raster.h"
#include "standin/scene.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace standin {

namespace {

// Lighting levels (fractions of the wire colour).
constexpr double VIEW_AMBIENT = 0.38, VIEW_KEY = 0.62;
constexpr double DEFAULT_AMBIENT = 0.35, DEFAULT_SUN = 0.65;
constexpr double LIT_AMBIENT = 0.22, ENV_AMBIENT = 0.14;
constexpr double DARK_AMBIENT = 0.02;  // no light on, no environment
constexpr double LAMP_INTENSITY = 0.55, SUN_INTENSITY = 0.6;
constexpr double LAMP_FALLOFF_MM = 2500.0;
constexpr QRgb SKY_TOP = qRgb(118, 160, 214), SKY_BOTTOM = qRgb(214, 226, 238);
constexpr QRgb VIEWPORT_BG_TOP = qRgb(73, 73, 78), VIEWPORT_BG_BOTTOM = qRgb(118, 118, 122);

const HostValue* prop(const Node& n, std::string_view name) { return n.props.find(name); }

double num(const Node& n, std::string_view name, double fallback) {
  const HostValue* v = prop(n, name);
  return v && v->is_number() ? v->as_number() : fallback;
}

bool flag(const Node& n, std::string_view name, bool fallback) {
  const HostValue* v = prop(n, name);
  if (!v) return fallback;
  if (v->is_bool()) return v->as_bool();
  if (v->is_number()) return v->as_number() != 0;
  return fallback;
}

QRgb rgb(const Color& c) {
  auto ch = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
  return qRgb(ch(c.r), ch(c.g), ch(c.b));
}

// The light switch: `on`, else `enabled`; a light with neither counts as on.
bool light_on(const Node& n) {
  if (const HostValue* v = prop(n, "on"); v && v->is_bool()) return v->as_bool();
  if (const HostValue* v = prop(n, "enabled"); v && v->is_bool()) return v->as_bool();
  return true;
}

bool sun_like(const Node& n) {
  return icontains(n.cls, "sun") || icontains(n.cls, "skylight") || icontains(n.cls, "daylight");
}

bool environment_shown(const Scene& s) {
  const Environment& env = s.content().env;
  return env.use_map && !env.map.is_none();
}

bool ortho_type(std::string_view type) {
  for (std::string_view t : {"view_top", "view_bottom", "view_front", "view_back", "view_left", "view_right",
                             "view_iso_user", "view_grid"})
    if (iequal(type, t)) return true;
  return false;
}

std::string view_type_label(std::string_view type) {
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"view_persp_user", "Perspective"}, {"view_top", "Top"},   {"view_bottom", "Bottom"}, {"view_front", "Front"},
      {"view_back", "Back"},              {"view_left", "Left"}, {"view_right", "Right"},   {"view_iso_user", "Orthographic"},
      {"view_camera", "Camera"}};
  for (const auto& [k, v] : names)
    if (iequal(type, k)) return std::string(v);
  return "User";
}

double unit_mm(const Scene& s) {
  const double mm = s.content().units.mm_per_unit();
  return mm > 0 ? mm : 1.0;
}

bool category_hidden(const Scene& s, std::string_view category) {
  const auto& cats = s.content().views.hide_by_category;
  auto it = cats.find(std::string(category));
  return it != cats.end() && it->second;
}

void add_line(RasterScene& rs, const Vec3& a, const Vec3& b, QRgb c) { rs.lines.push_back({a, b, c}); }

// Three axis-aligned strokes of half-length `h` through `p`.
void add_cross(RasterScene& rs, const Vec3& p, double h, QRgb c) {
  add_line(rs, p - Vec3{h, 0, 0}, p + Vec3{h, 0, 0}, c);
  add_line(rs, p - Vec3{0, h, 0}, p + Vec3{0, h, 0}, c);
  add_line(rs, p - Vec3{0, 0, h}, p + Vec3{0, 0, h}, c);
}

// The viewport's key light: from over the left shoulder of a viewer placed at `view`.
Vec3 key_light(const Matrix3& view) {
  return normalize(view[0]) * -0.35 + normalize(view[1]) * 0.55 + normalize(view[2]) * 0.75;
}

// Viewport icons: a camera is a small pyramid looking along -row3, a light a three-axis star,
// a helper or target a cross.
void add_icons(const Scene& s, RasterScene& rs, const Node* viewer) {
  const double size = 220.0 / unit_mm(s);
  const bool no_cams = category_hidden(s, "cameras"), no_lights = category_hidden(s, "lights"),
             no_helpers = category_hidden(s, "helpers");
  for (const auto& n : s.nodes()) {
    // Group heads are not drawn: a group shows as its members.
    if (!s.visible(*n) || n.get() == viewer || n->group_head) continue;
    const Matrix3& t = n->transform;
    const Vec3 p = t.position();
    if (n->is_target()) {
      auto owner = s.node(n->target_of);
      const bool of_light = owner && owner->is(SUPER_LIGHT);
      if ((of_light && no_lights) || (!of_light && no_cams)) continue;
      add_cross(rs, p, size * 0.2, rgb(n->wirecolor));
      continue;
    }
    if (n->is(SUPER_CAMERA)) {
      if (no_cams) continue;
      const QRgb c = rgb(n->wirecolor);
      const Vec3 f = normalize(-t[2]), r = normalize(t[0]) * (size * 0.4), u = normalize(t[1]) * (size * 0.3);
      const Vec3 base = p + f * size;
      const Vec3 q[4] = {base - r - u, base + r - u, base + r + u, base - r + u};
      for (int i = 0; i < 4; ++i) {
        add_line(rs, p, q[i], c);
        add_line(rs, q[i], q[(i + 1) % 4], c);
      }
      add_line(rs, base + u, base + u * 1.6, c);  // which way is up
      if (auto tgt = s.node(n->target); tgt && s.visible(*tgt)) add_line(rs, p, tgt->transform.position(), qRgb(90, 90, 160));
    } else if (n->is(SUPER_LIGHT)) {
      if (no_lights) continue;
      const QRgb c = light_on(*n) ? qRgb(255, 230, 90) : qRgb(90, 90, 90);
      const double h = size * 0.3;
      const Vec3 axes[] = {{h, 0, 0}, {0, h, 0}, {0, 0, h}, {h * 0.7, h * 0.7, 0}, {h * 0.7, -h * 0.7, 0}};
      for (const Vec3& a : axes) add_line(rs, p - a, p + a, c);
    } else if (n->is(SUPER_HELPER)) {
      if (no_helpers) continue;
      add_cross(rs, p, size * 0.25, qRgb(60, 200, 90));
    }
  }
}

// The home grid on the ground plane: lines ten steps either way of the origin, the step a power
// of ten that suits how far the view stands from the origin.
void add_grid(RasterScene& rs, const Vec3& eye) {
  const double dist = std::max(length(eye), 1e-6);
  const double step = std::pow(10.0, std::round(std::log10(dist / 5.0)));
  constexpr int HALF = 10;
  const double ext = step * HALF;
  for (int i = -HALF; i <= HALF; ++i) {
    const QRgb c = i == 0 ? qRgb(40, 40, 40) : qRgb(104, 104, 104);
    add_line(rs, {i * step, -ext, 0}, {i * step, ext, 0}, c);
    add_line(rs, {-ext, i * step, 0}, {ext, i * step, 0}, c);
  }
}

// White corner brackets around the selected nodes' boxes.
void add_brackets(const Scene& s, RasterScene& rs) {
  for (const auto& n : s.selection()) {
    if (!s.visible(*n)) continue;
    auto [lo, hi] = s.bounds(*n);
    const Vec3 ext = hi - lo;
    if (length(ext) == 0.0) {
      const double h = 100.0 / unit_mm(s);
      lo = lo - Vec3{h, h, h};
      hi = hi + Vec3{h, h, h};
    }
    const Vec3 k = (hi - lo) * 0.22;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 c{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
      const double sx = corner & 1 ? -1 : 1, sy = corner & 2 ? -1 : 1, sz = corner & 4 ? -1 : 1;
      add_line(rs, c, c + Vec3{sx * k.x, 0, 0}, qRgb(255, 255, 255));
      add_line(rs, c, c + Vec3{0, sy * k.y, 0}, qRgb(255, 255, 255));
      add_line(rs, c, c + Vec3{0, 0, sz * k.z}, qRgb(255, 255, 255));
    }
  }
}

void render_lighting(const Scene& s, RasterScene& rs) {
  const bool env = environment_shown(s);
  if (env) {
    rs.background_top = SKY_TOP;
    rs.background_bottom = SKY_BOTTOM;
  } else {
    rs.background_top = rs.background_bottom = rgb(s.content().env.background);
  }
  bool any_light = false, any_on = false;
  Lighting l;
  l.sun = 0.0;
  const double falloff = LAMP_FALLOFF_MM / unit_mm(s);
  Vec3 sun_dir;
  for (const auto& n : s.nodes()) {
    if (!n->is(SUPER_LIGHT) || n->is_target()) continue;
    any_light = true;
    if (!light_on(*n)) continue;
    any_on = true;
    if (sun_like(*n)) {
      // A sun shines from where it stands towards its target (or the origin).
      const auto tgt = s.node(n->target);
      const Vec3 to = tgt ? tgt->transform.position() : Vec3{};
      Vec3 d = normalize(n->transform.position() - to);
      if (length(d) == 0.0) d = {0, 0, 1};
      sun_dir = sun_dir + d;
      l.sun = SUN_INTENSITY;
    } else {
      l.points.push_back({n->transform.position(), LAMP_INTENSITY, falloff});
    }
  }
  if (!any_light) {
    // The host lights a scene without lights by its default lights.
    l.ambient = DEFAULT_AMBIENT;
    l.sun = DEFAULT_SUN;
  } else if (!any_on) {
    l.ambient = env ? LIT_AMBIENT + ENV_AMBIENT : DARK_AMBIENT;
  } else {
    l.ambient = LIT_AMBIENT + (env ? ENV_AMBIENT : 0.0);
    if (l.sun > 0) l.sun_direction = normalize(sun_dir);
  }
  rs.lighting = std::move(l);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::optional<Mesh> primitive_mesh(const Node& n) {
  auto segs = [&](std::string_view name, int fallback, int lo, int hi) {
    return std::clamp(static_cast<int>(num(n, name, fallback)), lo, hi);
  };
  const std::string& c = n.cls;
  if (iequal(c, "Box") || iequal(c, "ChamferBox"))
    return make_box(num(n, "length", 100), num(n, "width", 100), num(n, "height", 100));
  if (iequal(c, "Plane"))
    return make_plane(num(n, "length", 100), num(n, "width", 100), segs("lengthsegs", 4, 1, 64), segs("widthsegs", 4, 1, 64));
  if (iequal(c, "Sphere") || iequal(c, "GeoSphere") || iequal(c, "Teapot"))
    return make_sphere(num(n, "radius", 50), segs("segs", 32, 4, 128));
  if (iequal(c, "Cylinder") || iequal(c, "ChamferCyl"))
    return make_cylinder(num(n, "radius", 50), num(n, "height", 100), segs("sides", 18, 3, 128));
  return std::nullopt;
}

RasterCamera camera_for_node(const Scene& s, const Node& n) {
  RasterCamera cam;
  cam.transform = n.transform;
  cam.fov = n.is(SUPER_CAMERA) ? s.camera_fov(n) : 45.0;
  cam.pixel_aspect = 1.0;
  const std::string& c = n.cls;
  if (iequal(c, "Physical") || iequal(c, "VRayPhysicalCamera")) {
    if (flag(n, "clip_on", false)) {
      cam.near_clip = num(n, "clip_near", 0);
      cam.far_clip = num(n, "clip_far", 0);
    }
    // Physical: percent of the film width; V-Ray: a fraction of it.
    const double k = iequal(c, "Physical") ? 0.01 : 1.0;
    cam.shift_y = num(n, "vertical_shift", 0) * k;
    cam.shift_x = num(n, "horizontal_shift", 0) * k;
  } else if (iequal(c, "CoronaCam")) {
    if (flag(n, "enableClipping", false)) {
      cam.near_clip = num(n, "clippingNear", 0);
      cam.far_clip = num(n, "clippingFar", 0);
    }
    cam.shift_y = num(n, "verticalShift", 0);
    cam.shift_x = num(n, "horizontalShift", 0);
  } else if (n.is(SUPER_CAMERA)) {
    if (flag(n, "clipManually", false)) {
      cam.near_clip = num(n, "nearclip", 0);
      cam.far_clip = num(n, "farclip", 0);
    }
  }
  // A near plane at 0 means "no clipping" to the rasteriser's automatic choice.
  if (cam.far_clip > 0 && cam.far_clip <= cam.near_clip) cam.far_clip = 0;
  return cam;
}

RasterCamera camera_for_viewport(const Scene& s, int index) {
  const Viewport& v = s.viewport(index);
  if (iequal(v.type, "view_camera"))
    if (auto cam = s.any_node(v.camera)) return camera_for_node(s, *cam);
  RasterCamera cam;
  cam.transform = s.viewport_view(index);
  cam.fov = s.viewport_fov(index);
  if (ortho_type(v.type)) {
    cam.orthographic = true;
    const double fov = std::clamp(cam.fov, 1.0, 170.0);
    cam.ortho_width = 2.0 * std::max(1e-6, v.focal_distance) * std::tan(fov * std::numbers::pi / 360.0);
  }
  return cam;
}

RasterScene scene_drawables(const Scene& s, const DrawSettings& d) {
  RasterScene rs;
  const bool no_geometry = d.viewport_categories && category_hidden(s, "geometry");
  for (const auto& n : s.nodes()) {
    if (!n->is(SUPER_GEOMETRY) || n->mesh.empty() || no_geometry) continue;
    if (!d.include_hidden && !s.visible(*n)) continue;
    rs.meshes.push_back({n->handle, &n->mesh, n->transform, rgb(n->wirecolor)});
  }
  if (d.render) {
    render_lighting(s, rs);
  } else {
    rs.background_top = VIEWPORT_BG_TOP;
    rs.background_bottom = VIEWPORT_BG_BOTTOM;
    rs.lighting.ambient = VIEW_AMBIENT;
    rs.lighting.sun = VIEW_KEY;
    rs.lighting.sun_direction = key_light(d.viewer ? d.viewer->transform : Matrix3{});
  }
  return rs;
}

QImage render_request_image(const Scene& s, const RenderRequest& req) {
  const auto& rset = s.content().render;
  const int w = static_cast<int>(std::clamp<std::int64_t>(req.width > 0 ? req.width : rset.width, 1, 32768));
  const int h = static_cast<int>(std::clamp<std::int64_t>(req.height > 0 ? req.height : rset.height, 1, 32768));
  RasterCamera cam;
  if (auto node = req.camera ? s.node(req.camera) : nullptr) {
    cam = camera_for_node(s, *node);
  } else {
    cam = camera_for_viewport(s, s.content().views.active);
    cam.transform = req.view;
    cam.fov = req.fov_deg;
  }
  cam.pixel_aspect = rset.pixel_aspect > 0 ? rset.pixel_aspect : 1.0;
  DrawSettings d;
  d.include_hidden = rset.hidden;
  d.render = true;
  return render_scene(scene_drawables(s, d), cam, QSize(w, h));
}

int label_band_height(double screen_scale) {
  return static_cast<int>(std::nearbyint(26.0 * std::max(screen_scale, 1.0)));
}

QString viewport_label(const Scene& s, int index) {
  const Viewport& v = s.viewport(index);
  std::string view = view_type_label(v.type);
  if (iequal(v.type, "view_camera"))
    if (auto cam = s.any_node(v.camera)) view = cam->name;
  return QString::fromStdString("[+] [" + view + "] [Standard] [Default Shading]");
}

QImage viewport_picture(Scene& s, int index, QSize size) {
  const Viewport& v = s.viewport(index);
  const ViewState& views = s.content().views;
  std::shared_ptr<Node> viewer;
  if (iequal(v.type, "view_camera")) viewer = s.any_node(v.camera);

  DrawSettings d;
  d.viewport_categories = true;
  d.viewer = viewer.get();
  RasterScene rs = scene_drawables(s, d);
  if (!viewer) {
    // Views that show no camera light the scene from their own direction.
    rs.lighting.sun_direction = key_light(s.viewport_view(index));
  }
  const RasterCamera camera = camera_for_viewport(s, index);
  if (v.grid) add_grid(rs, camera.transform.position());
  add_icons(s, rs, viewer.get());
  add_brackets(s, rs);

  ViewportDecor decor;
  decor.safe_frame = views.safe_frames;
  const auto& r = s.content().render;
  decor.render_aspect = double(r.width) / double(std::max<std::int64_t>(r.height, 1)) *
                        (r.pixel_aspect > 0 ? r.pixel_aspect : 1.0);
  if (views.labels) {
    decor.label_band = label_band_height(views.screen_scale);
    decor.label = viewport_label(s, index);
  }
  // What the registered redraw-views callbacks draw through `gw`, over everything else.
  decor.overlay = [&s](QPainter& painter, const Projector&) { run_redraw_callbacks(s, painter); };
  return render_viewport(rs, camera, size, decor);
}

void attach_raster(Scene& scene) {
  scene.render_image = [](const Scene& s, const RenderRequest& req) { return render_request_image(s, req); };
  scene.mesh_builder = [](const Node& n) { return primitive_mesh(n); };
}

}  // namespace standin
