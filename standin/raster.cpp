#include "standin/raster.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

namespace standin {

namespace {

constexpr int BAND_ROWS = 8;
constexpr double AUTO_NEAR = 1e-3;

struct ScreenTri {
  double x[3], y[3], k[3];  // pixel position and depth key (larger is nearer)
  QRgb colour;
  int ymin, ymax;
};

// A pixel coordinate clamped into [lo, hi] while still a double: corners near the camera
// project far outside the picture, beyond what an int holds.
int clamp_to(double v, int lo, int hi) { return static_cast<int>(std::clamp(v, double(lo), double(hi))); }

int channel(double v) { return v >= 255.0 ? 255 : v > 0.0 ? static_cast<int>(std::lround(v)) : 0; }

QRgb shade(QRgb base, double light) {
  return qRgb(channel(qRed(base) * light), channel(qGreen(base) * light), channel(qBlue(base) * light));
}

QRgb mix(QRgb a, QRgb b, double f) {
  return qRgb(channel(qRed(a) + (qRed(b) - qRed(a)) * f), channel(qGreen(a) + (qGreen(b) - qGreen(a)) * f),
              channel(qBlue(a) + (qBlue(b) - qBlue(a)) * f));
}

// Right-handed orthonormal camera frame from a transform that may carry scale or shear.
Matrix3 camera_frame(const Matrix3& t) {
  Vec3 back = normalize(t[2]);
  if (length(back) == 0.0) back = {0, 0, 1};
  Vec3 up = t[1] - back * dot(t[1], back);
  if (length(up) < 1e-12) up = std::fabs(back.z) < 0.9 ? Vec3{0, 0, 1} - back * back.z : Vec3{0, 1, 0} - back * back.y;
  up = normalize(up);
  const Vec3 right = cross(up, back);
  return {right, up, back, t[3]};
}

int thread_count(const RasterOptions& o, long long pixels, int bands) {
  int n = o.threads > 0 ? o.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (o.threads <= 0 && pixels < 64 * 64) n = 1;
  return std::max(1, std::min(n, bands));
}

// Runs work(i) for i in [0, count) on `threads` threads, handing indices out one at a time.
template <class Work>
void parallel_for(int count, int threads, Work&& work) {
  if (threads <= 1 || count <= 1) {
    for (int i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<int> next{0};
  auto run = [&] {
    for (int i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (auto& th : pool) th.join();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Projector::Projector(const RasterCamera& camera, const QRect& frame) : cam_(camera), frame_(frame) {
  view_ = camera_frame(camera.transform).inverse();
  const double w = std::max(1, frame.width());
  if (camera.orthographic) {
    fx_ = w / std::max(1e-12, std::fabs(camera.ortho_width));
  } else {
    const double fov = std::clamp(camera.fov, 1e-3, 179.9);
    fx_ = (w / 2.0) / std::tan(fov * std::numbers::pi / 360.0);
  }
  fy_ = fx_ * (camera.pixel_aspect > 0 ? camera.pixel_aspect : 1.0);
  cx_ = frame.x() + w / 2.0 - camera.shift_x * w;
  cy_ = frame.y() + std::max(1, frame.height()) / 2.0 + camera.shift_y * w;
  near_ = camera.near_clip > 0 ? camera.near_clip : AUTO_NEAR;
  far_ = camera.far_clip > 0 ? camera.far_clip : 0.0;
}

std::optional<QPointF> Projector::project(const Vec3& world) const {
  const Vec3 v = to_view(world);
  if (cam_.orthographic) return QPointF(cx_ + fx_ * v.x, cy_ - fy_ * v.y);
  const double depth = -v.z;
  if (depth < near_ || (far_ > 0 && depth > far_)) return std::nullopt;
  return QPointF(cx_ + fx_ * v.x / depth, cy_ - fy_ * v.y / depth);
}

// ---------------------------------------------------------------------------------------------

class Rasteriser {
 public:
  Rasteriser(QImage& image, const QRect& frame, const RasterScene& scene, const RasterCamera& camera,
             const RasterOptions& options)
      : img_(image), frame_(frame.intersected(image.rect())), scene_(scene), proj_(camera, frame), ortho_(camera.orthographic) {
    threads_ = thread_count(options, static_cast<long long>(frame_.width()) * frame_.height(),
                            (frame_.height() + BAND_ROWS - 1) / BAND_ROWS);
  }

  void run() {
    if (frame_.isEmpty()) return;
    if (img_.format() != QImage::Format_RGB32 && img_.format() != QImage::Format_ARGB32 &&
        img_.format() != QImage::Format_ARGB32_Premultiplied)
      img_ = img_.convertToFormat(QImage::Format_RGB32);
    setup();
    raster();
    draw_lines();
  }

 private:
  // Depth key: larger is nearer. Perspective: 1/distance (linear across the screen);
  // orthographic: the view z itself.
  double key(const Vec3& v) const { return ortho_ ? v.z : 1.0 / -v.z; }
  bool beyond_far(double k) const {
    if (proj_.far_ <= 0) return false;
    return ortho_ ? k < -proj_.far_ : k < 1.0 / proj_.far_;
  }

  void emit(std::vector<ScreenTri>& out, const Vec3& a, const Vec3& b, const Vec3& c, QRgb colour) const {
    ScreenTri t;
    const Vec3* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      const double inv = ortho_ ? 1.0 : 1.0 / -v[i]->z;
      t.x[i] = proj_.cx_ + proj_.fx_ * v[i]->x * inv;
      t.y[i] = proj_.cy_ - proj_.fy_ * v[i]->y * inv;
      t.k[i] = key(*v[i]);
      if (!std::isfinite(t.x[i]) || !std::isfinite(t.y[i])) return;
    }
    const double area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
    if (area == 0.0) return;
    const double xmin = std::min({t.x[0], t.x[1], t.x[2]}), xmax = std::max({t.x[0], t.x[1], t.x[2]});
    const double ymin = std::min({t.y[0], t.y[1], t.y[2]}), ymax = std::max({t.y[0], t.y[1], t.y[2]});
    if (xmax < frame_.left() || xmin > frame_.right() + 1 || ymax < frame_.top() || ymin > frame_.bottom() + 1) return;
    t.ymin = clamp_to(std::floor(ymin - 0.5), frame_.top(), frame_.bottom());
    t.ymax = clamp_to(std::ceil(ymax - 0.5), frame_.top(), frame_.bottom());
    if (t.ymin > t.ymax) return;
    t.colour = colour;
    out.push_back(t);
  }

  // Light reaching a face with unit normal n (already turned towards the camera) at point p.
  double light_at(const Vec3& n, const Vec3& p) const {
    double l = scene_.lighting.ambient + scene_.lighting.sun * std::max(0.0, dot(n, sun_));
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const RasterPointLight& pl = scene_.lighting.points[i];
      const Vec3 to = points_[i] - p;
      const double d = length(to);
      if (d <= 0) {
        l += pl.intensity;
        continue;
      }
      const double fall = pl.falloff > 0 ? 1.0 / (1.0 + (d / pl.falloff) * (d / pl.falloff)) : 1.0;
      l += pl.intensity * fall * std::max(0.0, dot(n, to / d));
    }
    return l;
  }

  void setup() {
    make_planes();
    sun_ = normalize(proj_.view_.apply_vector(scene_.lighting.sun_direction));
    for (const RasterPointLight& pl : scene_.lighting.points) points_.push_back(proj_.view_.apply_point(pl.position));

    const int count = static_cast<int>(scene_.meshes.size());
    std::vector<std::vector<ScreenTri>> per_mesh(static_cast<std::size_t>(count));
    parallel_for(count, threads_, [&](int mi) {
      const RasterMesh& rm = scene_.meshes[static_cast<std::size_t>(mi)];
      if (!rm.mesh) return;
      const Mesh& mesh = *rm.mesh;
      const Matrix3 to_view = rm.transform * proj_.view_;
      std::vector<Vec3> vv;
      vv.reserve(mesh.vertices.size());
      for (const Vec3& p : mesh.vertices) vv.push_back(to_view.apply_point(p));
      auto& out = per_mesh[static_cast<std::size_t>(mi)];
      out.reserve(mesh.triangles.size());
      for (const auto& tri : mesh.triangles) {
        bool ok = true;
        for (int i : tri) ok = ok && i >= 0 && static_cast<std::size_t>(i) < vv.size();
        if (!ok) continue;
        const Vec3& a = vv[static_cast<std::size_t>(tri[0])];
        const Vec3& b = vv[static_cast<std::size_t>(tri[1])];
        const Vec3& c = vv[static_cast<std::size_t>(tri[2])];
        Vec3 n = normalize(cross(b - a, c - a));
        if (length(n) == 0.0) continue;
        const bool facing = ortho_ ? n.z > 0 : dot(n, a) < 0;
        if (!facing) n = -n;
        const QRgb colour = shade(rm.colour, light_at(n, (a + b + c) / 3.0));
        clip_and_emit(out, a, b, c, colour);
      }
    });
    for (auto& part : per_mesh) tris_.insert(tris_.end(), part.begin(), part.end());

    const int bands = (frame_.height() + BAND_ROWS - 1) / BAND_ROWS;
    bins_.assign(static_cast<std::size_t>(bands), {});
    for (std::uint32_t i = 0; i < tris_.size(); ++i) {
      const int b0 = (tris_[i].ymin - frame_.top()) / BAND_ROWS, b1 = (tris_[i].ymax - frame_.top()) / BAND_ROWS;
      for (int b = b0; b <= b1; ++b) bins_[static_cast<std::size_t>(b)].push_back(i);
    }
  }

  // The planes a triangle is cut by before it is projected: the near plane and a guard band one
  // frame size beyond each side of the frame, so that projected corners stay a few frames from
  // the picture (far-off corners would lose the precision the edge tests need). Each plane is
  // a·x + b·y + c·z + d >= 0 on the kept side, in view space.
  struct Plane {
    double a, b, c, d;
    double at(const Vec3& v) const { return a * v.x + b * v.y + c * v.z + d; }
  };

  void make_planes() {
    const double g = std::max(frame_.width(), frame_.height());
    const double L = frame_.left() - g - proj_.cx_, R = frame_.right() + 1 + g - proj_.cx_;
    const double T = frame_.top() - g - proj_.cy_, B = frame_.bottom() + 1 + g - proj_.cy_;
    const double fx = proj_.fx_, fy = proj_.fy_;
    if (ortho_) {
      planes_ = {{fx, 0, 0, -L}, {-fx, 0, 0, R}, {0, -fy, 0, -T}, {0, fy, 0, B}};
    } else {
      // Screen x = cx + fx·x/d with d = -z: cx + L <= screen x  <=>  fx·x + L·z >= 0 (d > 0).
      planes_ = {{0, 0, -1, -proj_.near_}, {fx, 0, L, 0}, {-fx, 0, -R, 0}, {0, -fy, T, 0}, {0, fy, -B, 0}};
    }
  }

  // Cuts the triangle by the planes (Sutherland–Hodgman) and emits what is left as a fan.
  void clip_and_emit(std::vector<ScreenTri>& out, const Vec3& a, const Vec3& b, const Vec3& c, QRgb colour) const {
    bool inside = true;
    for (const Plane& pl : planes_) {
      const double da = pl.at(a), db = pl.at(b), dc = pl.at(c);
      if (da < 0 && db < 0 && dc < 0) return;  // wholly outside one plane
      inside = inside && da >= 0 && db >= 0 && dc >= 0;
    }
    if (inside) return emit(out, a, b, c, colour);
    Vec3 buf[2][12];
    int n = 3;
    buf[0][0] = a, buf[0][1] = b, buf[0][2] = c;
    int cur = 0;
    for (const Plane& pl : planes_) {
      const Vec3* in = buf[cur];
      Vec3* res = buf[1 - cur];
      int m = 0;
      for (int i = 0; i < n; ++i) {
        const Vec3& p = in[i];
        const Vec3& q = in[(i + 1) % n];
        const double dp = pl.at(p), dq = pl.at(q);
        if (dp >= 0) res[m++] = p;
        if ((dp >= 0) != (dq >= 0)) res[m++] = p + (q - p) * (dp / (dp - dq));
      }
      n = m;
      cur = 1 - cur;
      if (n < 3) return;
    }
    for (int i = 1; i + 1 < n; ++i) emit(out, buf[cur][0], buf[cur][i], buf[cur][i + 1], colour);
  }

  // The part of a segment on the kept side of every plane, as parameters [t0, t1]; false when
  // nothing is left.
  bool clip_segment(const Vec3& a, const Vec3& b, double& t0, double& t1) const {
    t0 = 0, t1 = 1;
    for (const Plane& pl : planes_) {
      const double da = pl.at(a), db = pl.at(b);
      if (da < 0 && db < 0) return false;
      if (da < 0) t0 = std::max(t0, da / (da - db));
      else if (db < 0) t1 = std::min(t1, da / (da - db));
    }
    return t0 <= t1;
  }

  void raster() {
    const int bands = static_cast<int>(bins_.size());
    zbuf_.assign(static_cast<std::size_t>(frame_.width()) * frame_.height(), -std::numeric_limits<float>::infinity());
    parallel_for(bands, threads_, [&](int b) { raster_band(b); });
  }

  void raster_band(int band) {
    const int y0 = frame_.top() + band * BAND_ROWS;
    const int y1 = std::min(frame_.bottom(), y0 + BAND_ROWS - 1);
    const int x0 = frame_.left(), x1 = frame_.right();
    const int h = std::max(1, frame_.height());
    for (int y = y0; y <= y1; ++y) {
      const double f = h > 1 ? double(y - frame_.top()) / (h - 1) : 0.0;
      const QRgb bg = mix(scene_.background_top, scene_.background_bottom, f);
      QRgb* row = reinterpret_cast<QRgb*>(img_.scanLine(y));
      std::fill(row + x0, row + x1 + 1, bg);
    }
    for (std::uint32_t ti : bins_[static_cast<std::size_t>(band)]) {
      const ScreenTri& t = tris_[ti];
      double area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
      const double s = area > 0 ? 1.0 : -1.0;
      area *= s;
      const int ya = std::max(y0, t.ymin), yb = std::min(y1, t.ymax);
      const int xa = clamp_to(std::floor(std::min({t.x[0], t.x[1], t.x[2]}) - 0.5), x0, x1);
      const int xb = clamp_to(std::ceil(std::max({t.x[0], t.x[1], t.x[2]}) - 0.5), x0, x1);
      if (xa > xb || ya > yb) continue;
      // Edge i is opposite corner i; w_i grows by A_i per pixel to the right.
      double A[3], B[3], C[3];
      for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        A[i] = s * (t.y[j] - t.y[k]);
        B[i] = s * (t.x[k] - t.x[j]);
        C[i] = s * (t.x[j] * t.y[k] - t.x[k] * t.y[j]);
      }
      const double inv_area = 1.0 / area;
      for (int y = ya; y <= yb; ++y) {
        const double py = y + 0.5, px = xa + 0.5;
        double w[3];
        for (int i = 0; i < 3; ++i) w[i] = A[i] * px + B[i] * py + C[i];
        QRgb* row = reinterpret_cast<QRgb*>(img_.scanLine(y));
        float* z = zbuf_.data() + static_cast<std::ptrdiff_t>(y - frame_.top()) * frame_.width() - frame_.left();
        for (int x = xa; x <= xb; ++x) {
          if (w[0] >= 0 && w[1] >= 0 && w[2] >= 0) {
            const double k = (w[0] * t.k[0] + w[1] * t.k[1] + w[2] * t.k[2]) * inv_area;
            if (k > z[x] && !beyond_far(k)) {
              z[x] = static_cast<float>(k);
              row[x] = t.colour;
            }
          }
          w[0] += A[0];
          w[1] += A[1];
          w[2] += A[2];
        }
      }
    }
  }

  void draw_lines() {
    for (const RasterLine& line : scene_.lines) {
      const Vec3 va = proj_.view_.apply_point(line.from), vb = proj_.view_.apply_point(line.to);
      double s0, s1;
      if (!clip_segment(va, vb, s0, s1)) continue;
      const Vec3 a = va + (vb - va) * s0, b = va + (vb - va) * s1;
      double p[2][3];
      for (int i = 0; i < 2; ++i) {
        const Vec3& v = i == 0 ? a : b;
        const double inv = ortho_ ? 1.0 : 1.0 / -v.z;
        p[i][0] = proj_.cx_ + proj_.fx_ * v.x * inv;
        p[i][1] = proj_.cy_ - proj_.fy_ * v.y * inv;
        p[i][2] = key(v);
      }
      // Keep the part inside the frame (Liang–Barsky), then step one pixel at a time.
      double t0 = 0, t1 = 1;
      const double dx = p[1][0] - p[0][0], dy = p[1][1] - p[0][1];
      const double lims[4][2] = {{-dx, p[0][0] - frame_.left()},
                                 {dx, frame_.right() + 1 - p[0][0]},
                                 {-dy, p[0][1] - frame_.top()},
                                 {dy, frame_.bottom() + 1 - p[0][1]}};
      bool visible = true;
      for (const auto& l : lims) {
        if (l[0] == 0) {
          if (l[1] < 0) visible = false;
          continue;
        }
        const double r = l[1] / l[0];
        if (l[0] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
      }
      if (!visible || t0 > t1) continue;
      const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)) * (t1 - t0))));
      for (int i = 0; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps;
        const int x = static_cast<int>(std::floor(p[0][0] + dx * t));
        const int y = static_cast<int>(std::floor(p[0][1] + dy * t));
        if (!frame_.contains(x, y)) continue;
        const double k = p[0][2] + (p[1][2] - p[0][2]) * t;
        float& z = zbuf_[static_cast<std::size_t>(y - frame_.top()) * frame_.width() + (x - frame_.left())];
        // A line on a surface must win against that surface: allow a small depth slack.
        const double slack = ortho_ ? 1e-3 * (1.0 + std::fabs(k)) : 2e-3 * std::fabs(k);
        if (k + slack < z || beyond_far(k)) continue;
        reinterpret_cast<QRgb*>(img_.scanLine(y))[x] = line.colour;
      }
    }
  }

  QImage& img_;
  QRect frame_;
  const RasterScene& scene_;
  Projector proj_;
  bool ortho_;
  int threads_ = 1;
  Vec3 sun_;
  std::vector<Vec3> points_;
  std::vector<Plane> planes_;
  std::vector<ScreenTri> tris_;
  std::vector<std::vector<std::uint32_t>> bins_;
  std::vector<float> zbuf_;
};

void render_into(QImage& image, const QRect& frame, const RasterScene& scene, const RasterCamera& camera,
                 const RasterOptions& options) {
  Rasteriser(image, frame, scene, camera, options).run();
}

QImage render_scene(const RasterScene& scene, const RasterCamera& camera, QSize size, const RasterOptions& options) {
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  render_into(img, img.rect(), scene, camera, options);
  return img;
}

QRect fit_frame(int vw, int vh, double render_aspect) {
  if (!(render_aspect > 0) || vw <= 0 || vh <= 0) return QRect(0, 0, std::max(vw, 0), std::max(vh, 0));
  int w, h;
  if (render_aspect > double(vw) / double(vh)) {
    w = vw;
    h = static_cast<int>(vw / render_aspect);
  } else {
    w = static_cast<int>(vh * render_aspect);
    h = vh;
  }
  w = std::max(1, w);
  h = std::max(1, h);
  return QRect((vw - w) / 2, (vh - h) / 2, w, h);
}

QImage render_viewport(const RasterScene& scene, const RasterCamera& camera, QSize size, const ViewportDecor& decor,
                       const RasterOptions& options) {
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QRect frame = img.rect();
  if (decor.safe_frame) {
    img.fill(decor.bar_colour);
    frame = fit_frame(img.width(), img.height(), decor.render_aspect);
  }
  render_into(img, frame, scene, camera, options);
  const Projector projector(camera, frame);
  QPainter p(&img);
  if (decor.safe_frame) {
    p.setPen(QColor::fromRgb(decor.frame_outline));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
  }
  if (decor.label_band > 0 && !decor.label.isEmpty()) {
    const QRect band(6, 0, img.width() - 12, decor.label_band);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QFont f = p.font();
      f.setPixelSize(std::max(8, decor.label_band * 12 / 26));
      p.setFont(f);
      p.setPen(QColor(0, 0, 0, 160));
      p.drawText(band.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, decor.label);
      p.setPen(QColor(235, 235, 235));
      p.drawText(band, Qt::AlignVCenter | Qt::AlignLeft, decor.label);
    } else {
      // Text needs the fonts of a GUI application. Without one (logic tests) each word of the
      // label is drawn as a bar of its length, so that grabs still show where labels are.
      const int glyph = std::max(4, decor.label_band * 7 / 26), height = std::max(3, decor.label_band * 10 / 26);
      int x = band.left();
      for (const QString& word : decor.label.split(' ', Qt::SkipEmptyParts)) {
        const QRect bar(x, (decor.label_band - height) / 2, glyph * static_cast<int>(word.size()), height);
        p.fillRect(bar.translated(1, 1).intersected(band), QColor(0, 0, 0, 160));
        p.fillRect(bar.intersected(band), QColor(235, 235, 235));
        x += bar.width() + glyph;
      }
    }
  }
  if (decor.overlay) decor.overlay(p, projector);
  p.end();
  return img;
}

}  // namespace standin
