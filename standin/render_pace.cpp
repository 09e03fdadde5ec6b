// The stand-in's render pace (see render_pace.h).
#include "standin/render_pace.h"

#include "standin/scene.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

#include <utility>
#include <vector>

namespace standin {

namespace {

bool user_input(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// While V-Ray renders: holds the user's input for delivery after the render; Esc cancels it.
class HostHold : public QObject {
 public:
  explicit HostHold(Scene& scene) : scene_(scene) { QCoreApplication::instance()->installEventFilter(this); }
  ~HostHold() override {
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [receiver, event] : held_)
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || !user_input(event->type())) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      scene_.press_esc(true);
      scene_.press_esc(false);
      return true;
    }
    held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
  }

 private:
  Scene& scene_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

void pace(Scene& scene, const RenderPace& settings) {
  if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread())
    return;
  std::unique_ptr<HostHold> hold;
  if (renderer_holds_host(scene)) hold = std::make_unique<HostHold>(scene);
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (settings.delay_ms > 0 && clock.elapsed() < settings.delay_ms) QThread::msleep(5);
  } while (clock.elapsed() < settings.delay_ms);
}

}  // namespace

std::shared_ptr<RenderPace> attach_render_pace(Scene& scene) {
  auto settings = std::make_shared<RenderPace>();
  scene.while_rendering = [settings](Scene& s) { pace(s, *settings); };
  return settings;
}

bool renderer_holds_host(const Scene& scene) {
  const auto& renderer = scene.content().renderer;
  std::string cls;
  if (renderer)
    for (const char c : renderer->cls) cls += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return cls.find("vray") != std::string::npos || cls.find("v_ray") != std::string::npos;
}

}  // namespace standin
