// A paint device that records the lines and pixmaps drawn on it, so tests can check what a
// drawing function asked of the painter without reading pixels.
#pragma once

#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

namespace orx_test {

struct DrawnPixmap {
  QRectF target;
  QRectF source;
  qint64 key = 0;
};

class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyPen) ++pen_changes;
  }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) this->lines.push_back(lines[i]);
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) this->lines.push_back(QLineF(lines[i]));
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    pixmaps.push_back({r, sr, pm.cacheKey()});
  }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawImage(const QRectF& r, const QImage&, const QRectF& sr, Qt::ImageConversionFlags) override {
    images.push_back({r, sr, 0});
  }
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back(item.text()); }
  Type type() const override { return QPaintEngine::User; }

  std::vector<QLineF> lines;
  std::vector<DrawnPixmap> pixmaps;
  std::vector<DrawnPixmap> images;
  QStringList texts;
  int pen_changes = 0;
};

class RecordingDevice : public QPaintDevice {
 public:
  explicit RecordingDevice(int w = 1000, int h = 1000) : w_(w), h_(h) {}
  ~RecordingDevice() override = default;
  QPaintEngine* paintEngine() const override { return engine_.get(); }
  RecordingEngine& engine() { return *engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return w_;
      case PdmHeight: return h_;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 1;
    }
  }

 private:
  int w_, h_;
  std::unique_ptr<RecordingEngine> engine_ = std::make_unique<RecordingEngine>();
};

}  // namespace orx_test
