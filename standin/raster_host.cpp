// Host bitmaps and the viewport drawing interface `gw` of the stand-in's runtime.
#include "standin/raster.h"
#include "standin/runtime.h"
#include "standin/scene.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPolygonF>
#include <QSaveFile>

#include <cmath>

namespace standin {

namespace {

using W = std::weak_ptr<Scene>;

std::shared_ptr<BitmapValue> bitmap_of(const HostValue& v) {
  if (v.kind() != HostValue::Kind::Object) return nullptr;
  return std::dynamic_pointer_cast<BitmapValue>(v.as_object());
}

std::shared_ptr<BitmapValue> bitmap_arg(const HostValue& v, std::string_view fn) {
  auto b = bitmap_of(v);
  if (!b) need(fn, "a bitmap", v);
  return b;
}

int int_arg(const HostValue& v, std::string_view fn) {
  if (!v.is_number() || !std::isfinite(v.as_number())) need(fn, "a number", v);
  return static_cast<int>(v.as_number());
}

double coord(const HostValue& v, std::string_view prop, std::string_view fn) {
  if (!v.is_object()) need(fn, "a point or box", v);
  const HostValue c = v.get(prop);
  if (!c.is_number()) need(fn, "a number", c);
  return c.as_number();
}

// While a viewport picture runs its redraw-views callbacks: the painter and the colours set
// through `gw.setColor`. The host draws on its main thread only.
struct Drawing {
  QPainter* painter = nullptr;
  QColor line{200, 200, 200};
  QColor text{255, 255, 255};
};
Drawing g_draw;

QColor colour_arg(const HostValue& v) {
  const Color c = to_color(v);
  auto ch = [](double x) { return std::clamp(static_cast<int>(std::lround(x)), 0, 255); };
  return QColor(ch(c.r), ch(c.g), ch(c.b));
}

QPointF point_arg(const HostValue& v, std::string_view fn) { return QPointF(coord(v, "x", fn), coord(v, "y", fn)); }

void draw_text(const HostArgs& a, std::string_view fn) {
  if (!g_draw.painter) return;
  const QPointF at = point_arg(arg(a, 0), fn);
  const HostValue t = arg(a, 1);
  const std::string text = t.is_string() ? t.as_string() : t.text();
  QColor c = g_draw.text;
  if (const auto* k = kwarg(a, "color")) c = colour_arg(k->value);
  QPainter& p = *g_draw.painter;
  p.save();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont f = p.font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(c);
    p.drawText(at, QString::fromStdString(text));
  } else {
    // Text needs the fonts of a GUI application. Without one (logic tests) each word is drawn
    // as a bar of its length on the baseline, in the text's colour, so grabs show it there too.
    constexpr int glyph = 7, height = 10;
    double x = at.x();
    for (const QString& word : QString::fromStdString(text).split(' ', Qt::SkipEmptyParts)) {
      const QRectF bar(x, at.y() - height, glyph * word.size(), height);
      p.fillRect(bar, c);
      x += bar.width() + glyph;
    }
  }
  p.restore();
}

bool write_bitmap(const BitmapValue& b) {
  if (b.filename.empty()) throw HostError("-- Runtime error: the bitmap has no file name to save to");
  const QString path = QString::fromStdString(b.filename);
  const QByteArray fmt = QFileInfo(path).suffix().toLower().toLatin1();
  if (fmt.isEmpty() || !QImageWriter::supportedImageFormats().contains(fmt))
    throw HostError("-- Runtime error: cannot save a bitmap as \"" + b.filename + "\": unknown file type");
  // Written whole or not at all: a reader never sees half a picture.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !b.image.save(&file, fmt.constData()) || !file.commit())
    throw HostError("-- Runtime error: cannot write \"" + b.filename + "\"");
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

BitmapValue::BitmapValue(QImage img, std::string name) : image(std::move(img)), filename(std::move(name)) {}

HostValue BitmapValue::get(std::string_view p) {
  if (iequal(p, "width")) return image.width();
  if (iequal(p, "height")) return image.height();
  if (iequal(p, "filename")) return filename;
  throw_unknown_property("Bitmap", p);
}

bool BitmapValue::has(std::string_view p) { return iequal(p, "width") || iequal(p, "height") || iequal(p, "filename"); }

void BitmapValue::set(std::string_view p, HostValue v) {
  if (iequal(p, "filename")) {
    if (!v.is_string()) throw HostError("-- Runtime error: a bitmap's filename must be a string, got " + v.text());
    filename = v.as_string();
    return;
  }
  if (has(p)) throw HostError("-- Runtime error: cannot set " + std::string(p) + " of a bitmap");
  throw_unknown_property("Bitmap", p);
}

std::string BitmapValue::text() const {
  return "BitMap:" + filename + " " + std::to_string(image.width()) + "x" + std::to_string(image.height());
}

void run_redraw_callbacks(Scene& scene, QPainter& painter) {
  if (g_draw.painter) return;  // a callback grabbing the viewport does not run the callbacks again
  g_draw = Drawing{&painter};
  const std::vector<HostValue> callbacks = scene.host.redraw_callbacks;
  for (const HostValue& cb : callbacks) {
    try {
      if (cb.is_callable()) cb(HostArgs{});
      else if (cb.is_string() && scene.execute_text) scene.execute_text(cb.as_string());
    } catch (const std::exception& e) {
      scene.callback_errors.push_back(std::string("redraw views: ") + e.what());
    }
  }
  g_draw = Drawing{};
}

void attach_raster(SimRuntime& rt) {
  const W w = rt.scene_ptr();

  auto gw = std::make_shared<MemberObject>("gw");
  gw->function("getViewportDib", [w](const HostArgs&) -> HostValue {
       auto s = lock_session(w);
       const auto& v = s->content().views;
       const QSize size(std::max(1, v.win_w), std::max(1, v.win_h));
       return HostValue(std::make_shared<BitmapValue>(viewport_picture(*s, v.active, size)));
     })
      .function("getWinSizeX", [w](const HostArgs&) -> HostValue { return lock_session(w)->content().views.win_w; })
      .function("getWinSizeY", [w](const HostArgs&) -> HostValue { return lock_session(w)->content().views.win_h; })
      .function("setColor", [](const HostArgs& a) -> HostValue {
        const HostValue which = arg(a, 0);
        const QColor c = colour_arg(arg(a, 1));
        const std::string kind = which.is_name() ? which.as_name().text : which.text();
        if (iequal(kind, "text")) g_draw.text = c;
        else g_draw.line = c;
        return true;
      })
      .function("wPolyline", [](const HostArgs& a) -> HostValue {
        const HostValue pts = arg(a, 0);
        if (!pts.is_array()) need("gw.wPolyline", "an array of points", pts);
        QPolygonF poly;
        for (const HostValue& p : pts.as_array()) poly << point_arg(p, "gw.wPolyline");
        const HostValue closed = arg(a, 1);
        if (g_draw.painter && poly.size() >= 2) {
          QPainter& p = *g_draw.painter;
          p.save();
          p.setPen(QPen(g_draw.line, 1));
          p.setBrush(Qt::NoBrush);
          if (closed.is_bool() && closed.as_bool()) p.drawPolygon(poly);
          else p.drawPolyline(poly);
          p.restore();
        }
        return true;
      })
      .function("hText", [](const HostArgs& a) -> HostValue {
        draw_text(a, "gw.hText");
        return true;
      })
      .function("wText", [](const HostArgs& a) -> HostValue {
        draw_text(a, "gw.wText");
        return true;
      })
      .function("setTransform", [](const HostArgs&) -> HostValue { return true; })
      .function("enlargeUpdateRect", [](const HostArgs&) -> HostValue { return true; })
      .function("updateScreen", [](const HostArgs&) -> HostValue { return true; });
  rt.define("gw", [gw] { return HostValue(gw); });

  rt.define_function("bitmap", [](const HostArgs& a) -> HostValue {
    const int bw = int_arg(arg(a, 0), "bitmap"), bh = int_arg(arg(a, 1), "bitmap");
    if (bw < 1 || bh < 1 || bw > 32768 || bh > 32768)
      throw HostError("-- Runtime error: bitmap size out of range: " + std::to_string(bw) + "x" + std::to_string(bh));
    QImage img(bw, bh, QImage::Format_RGB32);
    img.fill(Qt::black);
    if (const auto* c = kwarg(a, "color")) img.fill(colour_arg(c->value));
    std::string name;
    if (const auto* f = kwarg(a, "filename")) {
      if (!f->value.is_string()) need("bitmap", "a file name", f->value);
      name = f->value.as_string();
    }
    return HostValue(std::make_shared<BitmapValue>(std::move(img), std::move(name)));
  });

  rt.define_function("pasteBitmap", [](const HostArgs& a) -> HostValue {
    auto src = bitmap_arg(arg(a, 0), "pasteBitmap"), dst = bitmap_arg(arg(a, 1), "pasteBitmap");
    const HostValue area = arg(a, 2), at = arg(a, 3);
    QRect from;
    if (area.is_object() && area.has("w")) {
      from = QRect(static_cast<int>(coord(area, "x", "pasteBitmap")), static_cast<int>(coord(area, "y", "pasteBitmap")),
                   static_cast<int>(coord(area, "w", "pasteBitmap")), static_cast<int>(coord(area, "h", "pasteBitmap")));
    } else {
      // A point: from there to the source's far corner.
      const QPointF p = point_arg(area, "pasteBitmap");
      from = QRect(QPoint(static_cast<int>(p.x()), static_cast<int>(p.y())), src->image.size());
    }
    const QPointF to = point_arg(at, "pasteBitmap");
    from = from.intersected(src->image.rect());
    if (from.isEmpty()) return true;
    QPainter p(&dst->image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(std::floor(to.x()), std::floor(to.y())), src->image, from);
    return true;
  });

  rt.define_function("getLastRenderedImage", [w](const HostArgs&) -> HostValue {
    auto s = lock_session(w);
    if (s->last_rendered_image.isNull()) return {};
    return HostValue(std::make_shared<BitmapValue>(s->last_rendered_image.copy()));
  });

  // copy / save / close: the bitmap forms here, everything else to the earlier definition.
  auto chain = [&rt](const char* name, std::function<HostValue(const HostArgs&, const HostValue& before)> mine) {
    const HostValue before = rt.defines(name) ? rt.get(name) : HostValue{};
    rt.define_function(name, [mine = std::move(mine), before](const HostArgs& a) { return mine(a, before); });
  };
  auto fallback = [](const HostValue& before, const HostArgs& a, const char* name) -> HostValue {
    if (before.is_callable()) return before(a);
    need(name, "a bitmap", arg(a, 0));
  };
  chain("copy", [fallback](const HostArgs& a, const HostValue& before) -> HostValue {
    auto src = bitmap_of(arg(a, 0));
    if (!src) return fallback(before, a, "copy");
    if (auto dst = bitmap_of(arg(a, 1))) {
      if (src->image.size() == dst->image.size()) dst->image = src->image.copy();
      else dst->image = src->image.scaled(dst->image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
      return HostValue(dst);
    }
    return HostValue(std::make_shared<BitmapValue>(src->image.copy(), src->filename));
  });
  chain("save", [fallback](const HostArgs& a, const HostValue& before) -> HostValue {
    auto b = bitmap_of(arg(a, 0));
    if (!b) return fallback(before, a, "save");
    if (const auto* f = kwarg(a, "filename")) {
      if (!f->value.is_string()) need("save", "a file name", f->value);
      b->filename = f->value.as_string();
    }
    return write_bitmap(*b);
  });
  chain("close", [fallback](const HostArgs& a, const HostValue& before) -> HostValue {
    auto b = bitmap_of(arg(a, 0));
    if (!b) return fallback(before, a, "close");
    b->closed = true;
    return true;
  });
}

}  // namespace standin
