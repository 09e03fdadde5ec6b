// The stand-in host application: a main window standing where the 3D host would, which
// loads the plug-in's modules in their order and offers the camera manager.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

struct Options {
  std::optional<QString> screenshot;
  std::optional<QString> scene;
};

Options parse(const QStringList& args) {
  Options o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--screenshot" && i + 1 < args.size()) {
      o.screenshot = args[++i];
    } else if (a.startsWith("--screenshot=")) {
      o.screenshot = a.mid(int(std::strlen("--screenshot=")));
    } else if (!a.startsWith("--")) {
      o.scene = a;
    }
  }
  return o;
}

// Grabs every visible top-level window into one picture, left to right.
bool save_screenshot(const QString& path) {
  QList<QPixmap> shots;
  int w = 0, h = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    QPixmap p = top->grab();
    shots.push_back(p);
    w += p.width();
    h = std::max(h, p.height());
  }
  if (shots.isEmpty()) return false;
  QPixmap all(w, h);
  all.fill(Qt::black);
  QPainter painter(&all);
  int x = 0;
  for (const QPixmap& p : shots) {
    painter.drawPixmap(x, 0, p);
    x += p.width();
  }
  painter.end();
  return all.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvex host stand-in");
  Options opts = parse(QApplication::arguments());

  QMainWindow win;
  win.setWindowTitle("Orvex host stand-in");
  auto* plugins = win.menuBar()->addMenu("Plug-ins");
  QAction* manager = plugins->addAction("Camera Manager");
  manager->setEnabled(false);
  manager->setToolTip("The camera manager is not built yet");
  auto* label = new QLabel("No scene open");
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumSize(960, 540);
  win.setCentralWidget(label);
  win.statusBar()->showMessage(opts.scene ? *opts.scene : QString("Demo scene"));
  win.resize(1280, 800);
  win.show();

  if (opts.screenshot) {
    QTimer::singleShot(300, &app, [&]() noexcept {
      bool ok = save_screenshot(*opts.screenshot);
      std::fprintf(ok ? stdout : stderr, ok ? "screenshot written: %s\n" : "screenshot failed: %s\n",
                   opts.screenshot->toUtf8().constData());
      QApplication::exit(ok ? 0 : 1);
    });
  }
  return QApplication::exec();
}
