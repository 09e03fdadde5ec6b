// The vector icon painter: every named line icon drawn from code, on a 24-unit grid with a
// 2-unit round stroke, for when the icon set has no picture of it.
#include "widgets/orvex_widgets.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace orvex_widgets {

namespace {

// The drawing helpers of one call: they share its painter and colour.
struct Pen {
  QPainter& p;
  QColor color;

  // Separate segments between consecutive points.
  void lines(std::initializer_list<QPointF> pts) const {
    const QPointF* prev = nullptr;
    for (const QPointF& pt : pts) {
      if (prev != nullptr) p.drawLine(*prev, pt);
      prev = &pt;
    }
  }
  // A filled dot; the outline pen adds one unit around it.
  void dot(double x, double y, double r = 1.4) const {
    p.save();
    p.setBrush(color);
    p.drawEllipse(QPointF(x, y), r, r);
    p.restore();
  }
  void circle(double cx, double cy, double r) const { p.drawEllipse(QPointF(cx, cy), r, r); }
  void rrect(double x, double y, double w, double h, double r) const { p.drawRoundedRect(QRectF(x, y, w, h), r, r); }
  void arc(double x, double y, double w, double h, int start, int span) const {
    p.drawArc(QRectF(x, y, w, h), start, span);
  }
  // A closed outline through the points.
  void shape(std::initializer_list<QPointF> pts) const {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : pts) {
      if (first)
        path.moveTo(pt);
      else
        path.lineTo(pt);
      first = false;
    }
    path.closeSubpath();
    p.drawPath(path);
  }
  void eye() const {
    QPainterPath path;
    path.moveTo(2, 12);
    path.quadTo(12, 1, 22, 12);
    path.quadTo(12, 23, 2, 12);
    p.drawPath(path);
    circle(12, 12, 3);
  }
  void folder() const { shape({{3, 19}, {3, 5}, {9, 5}, {11, 8}, {21, 8}, {21, 19}}); }
  void frame_and_sun() const {
    rrect(3, 3, 18, 18, 2);
    circle(9, 9, 2);
  }
  void pen_body() const { shape({{16.5, 3.5}, {20.5, 7.5}, {7.5, 20.5}, {3, 21}, {3.5, 16.5}}); }
  void return_arrow() const {
    lines({{9, 14}, {4, 9}, {9, 4}});
    lines({{4, 9}, {14.5, 9}});
    arc(9, 9, 11, 11, 1440, -2880);
    lines({{14.5, 20}, {11, 20}});
  }
};

using Draw = void (*)(const Pen&, const QString&);

struct Entry {
  std::vector<const char*> names;
  Draw draw;
};

bool is(const QString& name, const char* which) { return name == QLatin1String(which); }

// The drawings, in the order names are compared.
const std::vector<Entry>& drawings() {
  static const std::vector<Entry> table = {
      {{"list"},
       [](const Pen& d, const QString&) {
         for (double y : {6.0, 12.0, 18.0}) {
           d.dot(3.5, y);
           d.lines({{8, y}, {21, y}});
         }
       }},
      {{"grid"},
       [](const Pen& d, const QString&) {
         for (auto [x, y] : {std::pair{3, 3}, {14, 3}, {3, 14}, {14, 14}}) d.rrect(x, y, 7, 7, 1);
       }},
      {{"ratio_lock", "ratio_free"},
       [](const Pen& d, const QString& n) {
         d.arc(2, 7, 10, 10, 1440, 2880);
         d.lines({{7, 7}, {9, 7}});
         d.lines({{7, 17}, {9, 17}});
         d.arc(12, 7, 10, 10, 4320, 2880);
         d.lines({{15, 7}, {17, 7}});
         d.lines({{15, 17}, {17, 17}});
         if (is(n, "ratio_lock"))
           d.lines({{8, 12}, {16, 12}});
         else
           d.lines({{2, 2}, {22, 22}});
       }},
      {{"refresh"},
       [](const Pen& d, const QString&) {
         d.arc(3, 3, 18, 18, 480, 2400);
         d.arc(3, 3, 18, 18, 3360, 2400);
         d.lines({{21, 3}, {21, 8}, {16, 8}});
         d.lines({{3, 21}, {3, 16}, {8, 16}});
       }},
      {{"folder"}, [](const Pen& d, const QString&) { d.folder(); }},
      {{"browse"},
       [](const Pen& d, const QString&) {
         d.folder();
         d.circle(14, 13.5, 2.5);
         d.lines({{16, 15.5}, {18, 17.5}});
       }},
      {{"gear"},
       [](const Pen& d, const QString&) {
         for (int i = 0; i < 8; ++i) {
           const double a = i * 45.0 * std::numbers::pi / 180.0;
           d.lines({{12 + 7 * std::cos(a), 12 + 7 * std::sin(a)}, {12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)}});
         }
         d.circle(12, 12, 7);
         d.circle(12, 12, 3);
       }},
      {{"bulk"},
       [](const Pen& d, const QString&) {
         d.lines({{3, 7}, {5, 9}, {9, 5}});
         d.lines({{3, 16}, {5, 18}, {9, 14}});
         d.lines({{12, 6}, {21, 6}});
         d.lines({{12, 12}, {21, 12}});
         d.lines({{12, 18}, {21, 18}});
       }},
      {{"add"},
       [](const Pen& d, const QString&) {
         d.lines({{12, 5}, {12, 19}});
         d.lines({{5, 12}, {19, 12}});
       }},
      {{"view"}, [](const Pen& d, const QString&) { d.eye(); }},
      {{"image_off"},
       [](const Pen& d, const QString&) {
         d.rrect(3, 3, 18, 18, 2);
         d.lines({{2, 2}, {22, 22}});
       }},
      {{"thumb"},
       [](const Pen& d, const QString&) {
         d.lines({{21, 11.5}, {21, 21}, {3, 21}, {3, 3}, {12.5, 3}});
         d.lines({{16, 5}, {22, 5}});
         d.lines({{19, 2}, {19, 8}});
         d.circle(9, 9, 2);
         d.lines({{21, 15}, {16.5, 10.5}, {6, 21}});
       }},
      {{"capture"},
       [](const Pen& d, const QString&) {
         d.rrect(2, 7, 20, 13, 2);
         d.lines({{8, 7}, {9.5, 4}, {14.5, 4}, {16, 7}});
         d.circle(12, 13.5, 3.5);
       }},
      {{"zoom"},
       [](const Pen& d, const QString&) {
         d.lines({{15, 3}, {21, 3}, {21, 9}});
         d.lines({{21, 3}, {14, 10}});
         d.lines({{3, 21}, {10, 14}});
         d.lines({{9, 21}, {3, 21}, {3, 15}});
       }},
      {{"image"},
       [](const Pen& d, const QString&) {
         d.frame_and_sun();
         d.lines({{21, 15}, {16.5, 10.5}, {6, 21}});
       }},
      {{"expand"}, [](const Pen& d, const QString&) { d.lines({{6, 9}, {12, 15}, {18, 9}}); }},
      {{"collapsed", "next"}, [](const Pen& d, const QString&) { d.lines({{9, 6}, {15, 12}, {9, 18}}); }},
      {{"render"}, [](const Pen& d, const QString&) { d.shape({{6, 3}, {20, 12}, {6, 21}}); }},
      {{"stop"},
       [](const Pen& d, const QString&) {
         d.circle(12, 12, 10);
         d.p.drawRect(QRectF(9, 9, 6, 6));
       }},
      {{"pause"},
       [](const Pen& d, const QString&) {
         d.rrect(6, 4, 4, 16, 1);
         d.rrect(14, 4, 4, 16, 1);
       }},
      {{"tree_open"},
       [](const Pen& d, const QString&) {
         d.rrect(3, 3, 18, 18, 2);
         d.lines({{9, 3}, {9, 21}});
         d.lines({{13, 9}, {16, 12}, {13, 15}});
       }},
      {{"pin"},
       [](const Pen& d, const QString&) {
         d.shape({{10, 3}, {14, 3}, {14, 10}, {18, 14}, {18, 16}, {6, 16}, {6, 14}, {10, 10}});
         d.lines({{8, 3}, {16, 3}});
         d.lines({{12, 16}, {12, 22}});
       }},
      {{"close"},
       [](const Pen& d, const QString&) {
         d.lines({{6, 6}, {18, 18}});
         d.lines({{18, 6}, {6, 18}});
       }},
      {{"more"},
       [](const Pen& d, const QString&) {
         for (double x : {5.0, 12.0, 19.0}) d.dot(x, 12, 1.8);
       }},
      {{"search"},
       [](const Pen& d, const QString&) {
         d.circle(11, 11, 7);
         d.lines({{16, 16}, {21, 21}});
       }},
      {{"delete"},
       [](const Pen& d, const QString&) {
         d.lines({{3, 6}, {21, 6}});
         d.lines({{5, 6}, {6, 21}, {18, 21}, {19, 6}});
         d.lines({{9, 6}, {9, 3}, {15, 3}, {15, 6}});
         d.lines({{10, 11}, {10, 17}});
         d.lines({{14, 11}, {14, 17}});
       }},
      {{"revirazo", "suggest"},
       [](const Pen& d, const QString&) {
         d.shape({{12, 2.5}, {14.2, 9.8}, {21.5, 12}, {14.2, 14.2}, {12, 21.5}, {9.8, 14.2}, {2.5, 12}, {9.8, 9.8}});
         d.lines({{20, 3}, {20, 7}});
         d.lines({{22, 5}, {18, 5}});
       }},
      {{"download"},
       [](const Pen& d, const QString&) {
         d.lines({{12, 3}, {12, 15}});
         d.lines({{7, 10}, {12, 15}, {17, 10}});
         d.lines({{3, 15}, {3, 21}, {21, 21}, {21, 15}});
       }},
      {{"site"},
       [](const Pen& d, const QString&) {
         d.lines({{15, 3}, {21, 3}, {21, 9}});
         d.lines({{10, 14}, {21, 3}});
         d.lines({{18, 13}, {18, 21}, {3, 21}, {3, 6}, {11, 6}});
       }},
      {{"report"},
       [](const Pen& d, const QString&) {
         d.rrect(8, 2, 8, 4, 1);
         d.lines({{16, 4}, {19, 4}, {19, 22}, {5, 22}, {5, 4}, {8, 4}});
         d.lines({{9, 12}, {15, 12}});
         d.lines({{9, 16}, {15, 16}});
       }},
      {{"logs"},
       [](const Pen& d, const QString&) {
         d.shape({{4, 2}, {14, 2}, {20, 8}, {20, 22}, {4, 22}});
         d.lines({{14, 2}, {14, 8}, {20, 8}});
         d.lines({{8, 13}, {16, 13}});
         d.lines({{8, 17}, {16, 17}});
       }},
      {{"window"},
       [](const Pen& d, const QString&) {
         d.rrect(2, 4, 20, 16, 2);
         d.lines({{2, 9}, {22, 9}});
         d.dot(6, 6.5, 0.6);
         d.dot(9, 6.5, 0.6);
       }},
      {{"follow"},
       [](const Pen& d, const QString&) {
         d.rrect(2, 3, 20, 14, 2);
         d.lines({{8, 21}, {16, 21}});
         d.lines({{12, 17}, {12, 21}});
       }},
      {{"prev"}, [](const Pen& d, const QString&) { d.lines({{15, 6}, {9, 12}, {15, 18}}); }},
      {{"check"}, [](const Pen& d, const QString&) { d.lines({{20, 6}, {9, 17}, {4, 12}}); }},
      {{"layer"},
       [](const Pen& d, const QString&) {
         d.shape({{12, 2}, {22, 7}, {12, 12}, {2, 7}});
         d.lines({{2, 12}, {12, 17}, {22, 12}});
         d.lines({{2, 17}, {12, 22}, {22, 17}});
       }},
      {{"object"},
       [](const Pen& d, const QString&) {
         d.shape({{12, 2}, {21, 7}, {21, 17}, {12, 22}, {3, 17}, {3, 7}});
         d.lines({{3, 7}, {12, 12}, {21, 7}});
         d.lines({{12, 12}, {12, 22}});
       }},
      {{"light"},
       [](const Pen& d, const QString&) {
         d.arc(6, 3, 12, 12, -60 * 16, 300 * 16);
         d.lines({{9, 14.2}, {9, 18}, {15, 18}, {15, 14.2}});
         d.lines({{10, 21}, {14, 21}});
       }},
      {{"warning"},
       [](const Pen& d, const QString&) {
         d.shape({{12, 3}, {22, 20}, {2, 20}});
         d.lines({{12, 9}, {12, 13}});
         d.dot(12, 16.5, 1);
       }},
      {{"test_render"},
       [](const Pen& d, const QString&) { d.shape({{13, 2}, {4, 14}, {12, 14}, {11, 22}, {20, 10}, {12, 10}}); }},
      {{"lock", "unlock"},
       [](const Pen& d, const QString& n) {
         d.rrect(3, 11, 18, 11, 2);
         QPainterPath path;
         path.moveTo(7, 11);
         path.lineTo(7, 7);
         const bool locked = is(n, "lock");
         path.arcTo(QRectF(7, 2, 10, 10), 180, locked ? -180 : -125);
         if (locked) path.lineTo(17, 11);
         d.p.drawPath(path);
       }},
      {{"anchor"},
       [](const Pen& d, const QString&) {
         d.circle(12, 5, 2);
         d.lines({{12, 7}, {12, 22}});
         d.lines({{8, 11}, {16, 11}});
         d.arc(3, 3, 18, 18, 0, -2880);
         d.lines({{19, 13}, {21, 12}});
         d.lines({{3, 12}, {5, 13}});
       }},
      {{"ai_render"},
       [](const Pen& d, const QString&) {
         d.lines({{3, 21}, {18, 6}});
         d.lines({{14, 7}, {17, 10}});
         d.lines({{6, 4}, {6, 8}});
         d.lines({{4, 6}, {8, 6}});
         d.lines({{19, 14}, {19, 18}});
         d.lines({{17, 16}, {21, 16}});
       }},
      {{"write"},
       [](const Pen& d, const QString&) {
         d.pen_body();
         d.lines({{13, 21}, {21, 21}});
       }},
      {{"rename"},
       [](const Pen& d, const QString&) {
         d.pen_body();
         d.lines({{14.5, 5.5}, {18.5, 9.5}});
       }},
      {{"send"},
       [](const Pen& d, const QString&) {
         d.shape({{22, 2}, {15, 22}, {11, 13}, {2, 9}});
         d.lines({{22, 2}, {11, 13}});
       }},
      {{"share"},
       [](const Pen& d, const QString&) {
         d.circle(18, 5, 3);
         d.circle(6, 12, 3);
         d.circle(18, 19, 3);
         d.lines({{8.59, 13.51}, {15.42, 17.49}});
         d.lines({{15.41, 6.51}, {8.59, 10.49}});
       }},
      {{"import_ai"},
       [](const Pen& d, const QString&) {
         d.lines({{10, 21}, {3, 21}, {3, 3}, {21, 3}, {21, 12}});
         d.circle(9, 9, 2);
         d.lines({{17, 14}, {17, 22}});
         d.lines({{14, 19}, {17, 22}, {20, 19}});
       }},
      {{"redo"},
       [](const Pen& d, const QString&) {
         d.arc(3, 3, 18, 18, 180 * 16, 320 * 16);
         d.lines({{3, 3}, {3, 8}, {8, 8}});
       }},
      {{"ai_hub"},
       [](const Pen& d, const QString&) {
         d.rrect(3, 3, 7, 9, 1);
         d.rrect(14, 3, 7, 5, 1);
         d.rrect(14, 12, 7, 9, 1);
         d.rrect(3, 16, 7, 5, 1);
       }},
      {{"copy"},
       [](const Pen& d, const QString&) {
         d.rrect(8, 8, 14, 14, 2);
         d.lines({{16, 8}, {16, 2}, {2, 2}, {2, 16}, {8, 16}});
       }},
      {{"comment", "to_fix"},
       [](const Pen& d, const QString& n) {
         d.rrect(3, 3, 18, 14, 2);
         d.lines({{7, 17}, {3, 21}, {3, 16}});
         if (is(n, "to_fix")) {
           d.lines({{12, 7}, {12, 10}});
           d.dot(12, 13.5, 1);
         }
       }},
      {{"note"},
       [](const Pen& d, const QString&) {
         d.shape({{3, 3}, {15, 3}, {21, 9}, {21, 21}, {3, 21}});
         d.lines({{15, 3}, {15, 9}, {21, 9}});
       }},
      {{"follow_project"}, [](const Pen& d, const QString&) { d.return_arrow(); }},
      {{"sun"},
       [](const Pen& d, const QString&) {
         d.circle(12, 12, 4);
         d.lines({{12, 2}, {12, 4}});
         d.lines({{12, 20}, {12, 22}});
         d.lines({{2, 12}, {4, 12}});
         d.lines({{20, 12}, {22, 12}});
         d.lines({{4.9, 4.9}, {6.3, 6.3}});
         d.lines({{17.7, 17.7}, {19.1, 19.1}});
         d.lines({{4.9, 19.1}, {6.3, 17.7}});
         d.lines({{17.7, 6.3}, {19.1, 4.9}});
       }},
      {{"brief"},
       [](const Pen& d, const QString&) {
         d.lines({{11, 22}, {4, 22}, {4, 2}, {14, 2}, {20, 8}, {20, 10}});
         d.lines({{14, 2}, {14, 8}, {20, 8}});
         d.shape({{18.5, 12.5}, {21.5, 15.5}, {15, 22}, {12, 22}, {12, 19}});
       }},
      {{"state_ok"},
       [](const Pen& d, const QString&) {
         d.circle(12, 12, 10);
         d.lines({{8, 12}, {11, 15}, {16, 9}});
       }},
      {{"state_drawing"}, [](const Pen& d, const QString&) { d.arc(3, 3, 18, 18, 0, 270 * 16); }},
      {{"state_wait"},
       [](const Pen& d, const QString&) {
         d.circle(12, 12, 10);
         d.lines({{12, 6}, {12, 12}, {16, 14}});
       }},
      {{"state_redo"},
       [](const Pen& d, const QString&) {
         d.circle(12, 12, 10);
         d.lines({{12, 7}, {12, 13}});
         d.dot(12, 16.5, 1);
       }},
      {{"state_none"},
       [](const Pen& d, const QString&) {
         for (int i = 0; i < 8; ++i) d.arc(2, 2, 20, 20, (i * 45 + 11) * 16, 368);
       }},
      {{"state_own"}, [](const Pen& d, const QString&) { d.shape({{12, 2}, {22, 12}, {12, 22}, {2, 12}}); }},
      {{"step_now"},
       [](const Pen& d, const QString&) {
         d.circle(12, 12, 10);
         d.dot(12, 12, 2);
       }},
      {{"step_fail"},
       [](const Pen& d, const QString&) {
         d.circle(12, 12, 10);
         d.lines({{15, 9}, {9, 15}});
         d.lines({{9, 9}, {15, 15}});
       }},
      {{"set_arrow"},
       [](const Pen& d, const QString&) {
         d.lines({{5, 12}, {19, 12}});
         d.lines({{12, 5}, {19, 12}, {12, 19}});
       }},
      {{"brush"},
       [](const Pen& d, const QString&) {
         d.lines({{9.5, 14.5}, {20, 4}});
         d.lines({{8.5, 12.5}, {11.5, 15.5}});
         QPainterPath tip;
         tip.moveTo(8, 15);
         tip.quadTo(3, 15, 3, 21);
         tip.quadTo(9, 21, 9, 16);
         tip.closeSubpath();
         d.p.drawPath(tip);
       }},
      {{"eraser"},
       [](const Pen& d, const QString&) {
         d.shape({{8, 21}, {3, 16}, {14, 5}, {21, 12}, {12, 21}});
         d.lines({{8.5, 10.5}, {15.5, 17.5}});
         d.lines({{12, 21}, {21, 21}});
       }},
      {{"rect"}, [](const Pen& d, const QString&) { d.rrect(3, 3, 18, 18, 2); }},
      {{"undo"}, [](const Pen& d, const QString&) { d.return_arrow(); }},
      {{"shrink"},
       [](const Pen& d, const QString&) {
         d.lines({{14, 10}, {21, 3}});
         d.lines({{20, 10}, {14, 10}, {14, 4}});
         d.lines({{3, 21}, {10, 14}});
         d.lines({{4, 14}, {10, 14}, {10, 20}});
       }},
  };
  return table;
}

}  // namespace

const std::vector<QString>& fallback_icon_names() {
  static const std::vector<QString> names = [] {
    std::vector<QString> out;
    for (const Entry& e : drawings())
      for (const char* n : e.names) out.push_back(QString::fromLatin1(n));
    return out;
  }();
  return names;
}

void draw_icon_fallback(QPainter& p, const QString& icon_type, const QColor& color, double size, bool /*checked*/) {
  p.save();
  p.scale(size / 24.0, size / 24.0);
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const Pen pen{p, color};
  for (const Entry& e : drawings()) {
    for (const char* n : e.names) {
      if (icon_type == QLatin1String(n)) {
        e.draw(pen, icon_type);
        p.restore();
        return;
      }
    }
  }
  p.restore();
}

}  // namespace orvex_widgets
