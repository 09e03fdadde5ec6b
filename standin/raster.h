// A small software rasteriser for the stand-in host's pictures: viewport grabs and renders.
//
// It works on plain inputs: meshes placed in the world with a flat colour each, a camera, a
// light term and a background. Every triangle is shaded flat by its node colour with
// ambient + directional + point-light terms, faces of both sides drawn; a z-buffer sorts them.
// Rows are shared out between threads. The second half of this header turns the stand-in's
// scene model into these inputs and provides the host's bitmaps and viewport drawing calls.
#pragma once

#include "foundation/orvex_runtime.h"
#include "standin/math.h"
#include "standin/mesh.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGui/qrgb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace standin {

class Scene;
class SimRuntime;
struct Node;
struct RenderRequest;

// One node's geometry: its mesh (object space, owned by the caller and alive for the call),
// where it sits, and its colour.
struct RasterMesh {
  std::int64_t node = 0;
  const Mesh* mesh = nullptr;
  Matrix3 transform;
  QRgb colour = qRgb(200, 200, 200);
};

// A world-space line (grid, icons, brackets), drawn with the depth test.
struct RasterLine {
  Vec3 from, to;
  QRgb colour = qRgb(0, 0, 0);
};

struct RasterPointLight {
  Vec3 position;
  double intensity = 1.0;  // added light at distance 0, before the angle term
  double falloff = 0.0;    // distance at which the light has fallen to half; <= 0: no falloff
};

struct Lighting {
  double ambient = 0.35;
  Vec3 sun_direction{0.35, -0.55, 0.76};  // towards the light, world space (need not be unit)
  double sun = 0.65;
  std::vector<RasterPointLight> points;
};

struct RasterScene {
  std::vector<RasterMesh> meshes;
  std::vector<RasterLine> lines;
  Lighting lighting;
  // Top and bottom colours of the background; equal for a plain colour.
  QRgb background_top = qRgb(0, 0, 0);
  QRgb background_bottom = qRgb(0, 0, 0);
};

struct RasterCamera {
  Matrix3 transform;            // camera to world; looks along -row3, row2 up (scale is ignored)
  double fov = 45.0;            // horizontal field of view in degrees, across the frame's width
  bool orthographic = false;    // then `ortho_width` (world units) spans the frame's width
  double ortho_width = 1000.0;
  double near_clip = 0.0;       // distance in front of the camera; <= 0 chooses a small one
  double far_clip = 0.0;        // <= 0: no far limit
  double pixel_aspect = 1.0;    // width / height of one pixel
  double shift_x = 0.0;         // lens shift as a fraction of the frame's width (+ moves the view right)
  double shift_y = 0.0;         // likewise up
};

struct RasterOptions {
  int threads = 0;  // 0: as many as the machine has (one for small pictures)
};

// Where a world point lands in a picture made with `camera` inside `frame`; none when it lies
// behind the camera (or outside its clipping range).
class Projector {
 public:
  Projector(const RasterCamera& camera, const QRect& frame);
  std::optional<QPointF> project(const Vec3& world) const;
  const QRect& frame() const { return frame_; }
  // The world point in the camera's own space (x right, y up, z back).
  Vec3 to_view(const Vec3& world) const { return view_.apply_point(world); }

 private:
  friend class Rasteriser;
  RasterCamera cam_;
  QRect frame_;
  Matrix3 view_;
  double fx_ = 1, fy_ = 1, cx_ = 0, cy_ = 0, near_ = 0, far_ = 0;
};

// A picture of `size` pixels (Format_RGB32).
QImage render_scene(const RasterScene& scene, const RasterCamera& camera, QSize size, const RasterOptions& options = {});

// Draws the scene into `frame` of an existing RGB32 picture (the rest is left as it is).
void render_into(QImage& image, const QRect& frame, const RasterScene& scene, const RasterCamera& camera,
                 const RasterOptions& options = {});

// ---------------------------------------------------------------------------------------------
// Viewport pictures: the scene plus what a viewport shows around it.

struct ViewportDecor {
  // Safe frames: the render frame fitted and centred in the viewport, grey bars outside it,
  // and the camera's field of view across the frame (else across the whole viewport).
  bool safe_frame = false;
  double render_aspect = 16.0 / 9.0;  // frame width / height, pixel aspect included
  QRgb bar_colour = qRgb(98, 98, 98);
  QRgb frame_outline = qRgb(205, 190, 80);
  // The viewport's label band at the top (0: none) and its text (without a GUI application,
  // whose fonts text needs, each word is drawn as a light bar of its length).
  int label_band = 0;
  QString label;
  // Called last with the painter on the picture and the frame's projector (guides, HUD).
  std::function<void(QPainter&, const Projector&)> overlay;
};

// The render frame of a viewport of vw × vh pixels for a render aspect: the whole width when
// the render is wider than the viewport, else the whole height; centred, offsets floored.
QRect fit_frame(int vw, int vh, double render_aspect);

QImage render_viewport(const RasterScene& scene, const RasterCamera& camera, QSize size, const ViewportDecor& decor,
                       const RasterOptions& options = {});

// ---------------------------------------------------------------------------------------------
// The stand-in's scene as pictures (raster_scene.cpp).
//
// Geometry nodes are drawn in their wire colour. Viewports leave out hidden nodes, nodes on
// layers that are off and categories hidden by `hideByCategory`, and light the scene with the
// host's default viewport light (from over the viewer's shoulder). Renders leave out hidden
// and off-layer nodes unless `rendHidden` is on, and are lit by the scene: its lights that are
// on (point lights; suns from above), its environment map (a sky colour) or background colour.
// A scene without lights renders with default lighting; one whose lights are all off and that
// has no environment renders near-black.

struct DrawSettings {
  bool include_hidden = false;  // hidden nodes and off layers too (`rendHidden`)
  bool render = false;          // render lighting and background; else the viewport's
  bool viewport_categories = false;  // leave out what `hideByCategory` hides
  const Node* viewer = nullptr;      // the viewing camera (lighting of the viewport)
};

// The drawables of a scene. The meshes point into the scene's nodes: use the result before
// the scene changes.
RasterScene scene_drawables(const Scene& scene, const DrawSettings& settings);
// The camera of a camera node: its transform, horizontal FOV, clipping and lens shift.
RasterCamera camera_for_node(const Scene& scene, const Node& camera);
// The view of viewport `index` (from 1): its camera, or its own transform and FOV
// (orthographic for the top/front/left/... views).
RasterCamera camera_for_viewport(const Scene& scene, int index);
// The picture of a render request (what `Scene::render_image` gives).
QImage render_request_image(const Scene& scene, const RenderRequest& request);

// The picture of viewport `index` at `size`, as the host shows it: the view, safe-frame bars,
// the label band, the home grid, camera/light/helper icons, selection brackets, then what the
// registered redraw-views callbacks draw through `gw`. Callback failures are recorded in the
// scene's `callback_errors`.
QImage viewport_picture(Scene& scene, int index, QSize size);
// The viewport's label text ("[+] [Camera01] [Standard] [Default Shading]").
QString viewport_label(const Scene& scene, int index);
// The label band in pixels for a screen scale factor: 26 × max(scale, 1), halves to even.
int label_band_height(double screen_scale);

// The mesh of a primitive geometry node from its class and properties (Box, Plane, Sphere,
// Cylinder and their chamfered kin); none for other classes.
std::optional<Mesh> primitive_mesh(const Node& node);

// Makes the scene draw its renders with this rasteriser and build primitive meshes.
void attach_raster(Scene& scene);

// ---------------------------------------------------------------------------------------------
// Host bitmaps and the viewport drawing interface (raster_host.cpp).

// A host bitmap (`bitmap`, `gw.getViewportDib()`, `getLastRenderedImage()`): `width`,
// `height` (read only) and `filename` (read and write).
class BitmapValue : public orvex_runtime::HostObject {
 public:
  explicit BitmapValue(QImage image, std::string filename = {});
  orvex_runtime::HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, orvex_runtime::HostValue value) override;
  std::string text() const override;

  QImage image;
  std::string filename;
  bool closed = false;
};

// Adds to the runtime: `gw` (getViewportDib, getWinSizeX/Y, setColor, wPolyline, hText,
// wText, setTransform, enlargeUpdateRect, updateScreen), `bitmap`, `pasteBitmap`,
// `getLastRenderedImage`, and the bitmap forms of `copy` (resample), `save` and `close`,
// handing every other use of those three to what the runtime had before.
void attach_raster(SimRuntime& runtime);

// Runs the scene's redraw-views callbacks with `gw` drawing onto `painter` (failures go to the
// scene's `callback_errors`). Outside such a run `gw` drawing calls draw nothing.
void run_redraw_callbacks(Scene& scene, QPainter& painter);

}  // namespace standin
