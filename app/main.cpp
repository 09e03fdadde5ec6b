// The stand-in host application: a main window standing where the 3D host would, with a
// viewport of the open scene (drawn by the stand-in's rasteriser), the host's File operations,
// and a Plug-ins menu that opens the camera manager.
//
//   orvex_app [scene.json] [--card-gallery] [--ai-progress] [--screenshot FILE] [--batch DIR]
//             [--open-manager] [--open-settings] [--lang en|vi] [--wait MS]
//             [--select NAME[,NAME...]] [--smartcam]
//
// Without a scene argument it opens the demo scene (scenes/demo_room.json beside the executable,
// else in the source tree). The stand-in registers itself as the host before any plug-in module
// loads. `--card-gallery` opens the camera card gallery beside the main window (also in the
// Plug-ins menu); `--ai-progress` opens the AI progress preview the same way. `--screenshot
// FILE` writes a PNG of the visible windows and exits.
// `--batch DIR` renders the scene's marked cameras into DIR with the camera manager's batch
// render, without a window, and exits (1 when a camera failed or the scene changed).
// `--open-manager` opens the camera manager once the plug-in has loaded, as the host does when
// the plug-in runs as its main script; `--open-settings` also opens its settings dialog;
// `--lang en|vi` picks the language through the manager's language switch; `--wait MS` waits
// that long before `--screenshot` takes its picture (thumbnails come after 1 s of idleness,
// one per 600 ms).
// `--select NAME[,NAME...]` selects objects of the scene by name; `--smartcam` then opens Camera
// suggestions through the camera manager (after `--open-manager`) and, with `--screenshot`,
// waits until its run is done before the picture is taken.
#include "app/batch_cli.h"
#include "app/ai_progress_preview.h"
#include "app/card_gallery.h"
#include "app/smartcam_cli.h"
#include "app/camera_list_preview.h"
#include "standin/host_look.h"
#include "standin/raster.h"
#include "standin/render_pace.h"
#include "standin/rays.h"
#include "standin/standin.h"
#include "i18n/orvex_i18n.h"

#include "plugin/orx_plugin_start.h"

#if __has_include("dialog/orvex_main.h")
#include "dialog/orvex_main.h"
#define ORVEX_HAS_CAMERA_MANAGER 1
#endif

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct Options {
  std::optional<QString> screenshot;
  std::optional<QString> scene;
  bool card_gallery = false;
  bool ai_progress = false;
  std::optional<QString> batch;
  bool open_manager = false;
  bool open_settings = false;
  std::optional<QString> lang;
  int wait_ms = 300;
};

Options parse(const QStringList& args) {
  Options o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--screenshot" && i + 1 < args.size()) {
      o.screenshot = args[++i];
    } else if (a.startsWith("--screenshot=")) {
      o.screenshot = a.mid(int(std::strlen("--screenshot=")));
    } else if (a == "--batch" && i + 1 < args.size()) {
      o.batch = args[++i];
    } else if (a == "--open-manager") {
      o.open_manager = true;
    } else if (a == "--open-settings") {
      o.open_settings = true;
    } else if (a == "--lang" && i + 1 < args.size()) {
      o.lang = args[++i];
    } else if (a == "--wait" && i + 1 < args.size()) {
      bool ok = false;
      const int ms = args[++i].toInt(&ok);
      if (ok && ms >= 0) o.wait_ms = ms;
    } else if (a == "--card-gallery") {
      o.card_gallery = true;
    } else if (a == "--ai-progress") {
      o.ai_progress = true;
    } else if (!a.startsWith("--")) {
      o.scene = a;
    }
  }
  return o;
}

// The demo scene: beside the executable (the build copies it there), else in the source tree.
QString demo_scene() {
  const QString beside = QCoreApplication::applicationDirPath() + "/scenes/demo_room.json";
  if (QFile::exists(beside)) return beside;
#ifdef ORVEX_SOURCE_DIR
  const QString source = QStringLiteral(ORVEX_SOURCE_DIR "/app/scenes/demo_room.json");
  if (QFile::exists(source)) return source;
#endif
  return {};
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

// A cheap fingerprint of what the active viewport shows, polled to know when to redraw.
std::size_t view_signature(const standin::Scene& s) {
  std::size_t h = 1469598103934665603ull;
  auto mix = [&h](double v) { h = (h ^ std::hash<double>{}(v)) * 1099511628211ull; };
  auto mix_text = [&h](const std::string& t) { h = (h ^ std::hash<std::string>{}(t)) * 1099511628211ull; };
  for (const auto& n : s.nodes()) {
    mix(double(n->handle));
    for (double v : n->transform.numbers()) mix(v);
    mix(n->hidden);
    mix(n->wirecolor.r + 256 * n->wirecolor.g + 65536 * n->wirecolor.b);
    mix(double(n->mesh.triangles.size()));
    mix(n->layer ? n->layer->on : true);
    mix_text(n->name);
    if (n->is(standin::SUPER_CAMERA)) mix(s.camera_fov(*n));
  }
  for (const auto& l : s.layers()) mix(l->on);
  for (const auto& n : s.selection()) mix(double(n->handle));
  const auto& v = s.content().views;
  mix(v.active);
  mix(v.safe_frames);
  mix(v.labels);
  mix(v.screen_scale);
  for (const auto& [k, on] : v.hide_by_category) mix(on);
  for (const auto& vp : v.views) {
    mix_text(vp.type);
    mix(double(vp.camera));
    for (double x : vp.view_tm.numbers()) mix(x);
    mix(vp.fov);
    mix(vp.grid);
  }
  const auto& r = s.content().render;
  mix(double(r.width));
  mix(double(r.height));
  mix(r.pixel_aspect);
  mix(s.redraws);
  mix(s.complete_redraws);
  mix(double(s.host.redraw_callbacks.size()));
  return h;
}

// The host's active viewport, drawn by the stand-in's rasteriser at the widget's size. The
// widget's size is the viewport window size the host reports (`gw.getWinSizeX/Y`).
class ViewportWidget : public QWidget {
 public:
  explicit ViewportWidget(std::shared_ptr<standin::Host> host, QWidget* parent = nullptr)
      : QWidget(parent), host_(std::move(host)) {
    setMinimumSize(480, 270);
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this]() noexcept {
      try {
        const std::size_t sig = view_signature(host_->scene());
        if (sig != shown_) update();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "viewport check failed: %s\n", e.what());
      }
    });
    poll->start(250);
  }

 protected:
  void paintEvent(QPaintEvent*) noexcept override {
    QPainter p(this);
    try {
      standin::Scene& s = host_->scene();
      auto& views = s.content().views;
      views.win_w = width();
      views.win_h = height();
      p.drawImage(0, 0, standin::viewport_picture(s, views.active, size()));
      shown_ = view_signature(s);
    } catch (const std::exception& e) {
      p.fillRect(rect(), QColor(60, 60, 64));
      p.setPen(QColor(240, 120, 110));
      p.drawText(rect(), Qt::AlignCenter, QString("The viewport cannot be drawn: %1").arg(QString::fromUtf8(e.what())));
    }
  }

 private:
  std::shared_ptr<standin::Host> host_;
  std::size_t shown_ = 0;
};

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(std::shared_ptr<standin::Host> host) : host_(std::move(host)) {
    viewport_ = new ViewportWidget(host_, this);
    setCentralWidget(viewport_);
    build_menus();
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, [this]() noexcept { refresh_labels(); });
    tick->start(500);
    refresh_labels();
  }

  // Opens a scene file; a failure is shown in the status bar and on stderr (and in a message
  // box when asked), leaving the current scene as it was.
  bool open_scene(const QString& path, bool tell_user) noexcept {
    try {
      host_->scene().open(path.toStdString());
      refresh_labels();
      viewport_->update();
      return true;
    } catch (const std::exception& e) {
      report(QString("Could not open %1: %2").arg(path, QString::fromUtf8(e.what())), tell_user);
      return false;
    }
  }

 protected:
  void closeEvent(QCloseEvent* e) noexcept override {
    try {
      host_->scene().shutdown();  // preSystemShutdown reaches the plug-in's handlers
    } catch (const std::exception& ex) {
      std::fprintf(stderr, "shutdown: %s\n", ex.what());
    }
#ifdef ORVEX_HAS_CAMERA_MANAGER
    orvex_main::shutdown_plugin();  // the open manager closes, the AI jobs stop
#endif
    e->accept();
  }

 private:
  void build_menus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Open...", QKeySequence::Open, this, [this]() noexcept { open_dialog(); });
    file->addAction("&Save", QKeySequence::Save, this, [this]() noexcept { save(false); });
    file->addAction("Save &As...", QKeySequence::SaveAs, this, [this]() noexcept { save(true); });
    file->addSeparator();
    file->addAction("&Reset", this, [this]() noexcept { reset(); });

    QMenu* plugins = menuBar()->addMenu("&Plug-ins");
    plugins->setToolTipsVisible(true);
    QAction* manager = plugins->addAction("Camera Manager");
#ifdef ORVEX_HAS_CAMERA_MANAGER
    connect(manager, &QAction::triggered, this, [this]() noexcept {
      try {
        orvex_main::show_dialog();
      } catch (const std::exception& e) {
        report(QString("The camera manager failed to open: %1").arg(QString::fromUtf8(e.what())), true);
      }
    });
#else
    manager->setEnabled(false);
    manager->setToolTip("The camera manager is not built yet");
#endif
    // ---- Camera list preview ----
    orx_app::add_camera_list_preview(plugins);

    // ---- Test-render row: the host's renderer, slow renders and the lights ----
    // Renders deliver the application's events while they run (held under V-Ray); the renderer
    // switch stands for the host's Render Setup, noticed when focus comes back to the manager.
    render_pace_ = standin::attach_render_pace(host_->scene());
    QMenu* rendering = menuBar()->addMenu("&Rendering");
    auto* renderers = new QActionGroup(rendering);
    for (const auto& [label, cls] : {std::pair<const char*, std::string>{"Scanline", std::string(standin::SCANLINE_RENDERER)},
                                     {"Corona", "CoronaRenderer"}, {"V-Ray", "V_Ray_6"}}) {
      QAction* pick = rendering->addAction(label);
      pick->setCheckable(true);
      pick->setActionGroup(renderers);
      connect(pick, &QAction::triggered, this, [this, cls]() noexcept {
        try {
          host_->scene().set_renderer(cls);
          statusBar()->showMessage("Renderer: " + QString::fromStdString(cls), 4000);
        } catch (const std::exception& e) {
          report(QString("The renderer was not changed: %1").arg(QString::fromUtf8(e.what())), true);
        }
      });
    }
    connect(rendering, &QMenu::aboutToShow, this, [this, renderers]() noexcept {
      const auto& current = host_->scene().content().renderer;
      const QString now = current ? QString::fromStdString(current->cls) : QString();
      for (QAction* a : renderers->actions())
        a->setChecked(now.contains(a->text() == "V-Ray" ? "V_Ray" : a->text(), Qt::CaseInsensitive));
    });
    rendering->addSeparator();
    QAction* slow = rendering->addAction("Slow renders (3 s each)");
    slow->setCheckable(true);
    connect(slow, &QAction::toggled, this, [this](bool on) noexcept { render_pace_->delay_ms = on ? 3000 : 0; });
    QAction* dark = rendering->addAction("All lights off, no environment");
    dark->setCheckable(true);
    connect(dark, &QAction::toggled, this, [this](bool off) noexcept {
      standin::Scene& s = host_->scene();
      for (const auto& node : s.nodes())
        if (node->is(standin::SUPER_LIGHT)) node->props.set("on", !off);
      if (off) dark_env_ = std::exchange(s.content().env.map, standin::HostValue());
      else if (s.content().env.map.is_none()) s.content().env.map = dark_env_;
      viewport_->update();
    });
  }
  std::shared_ptr<standin::RenderPace> render_pace_;
  standin::HostValue dark_env_;  // the environment map put aside while the lights are off

 public:
  // Opens the card gallery of the open scene as a window of its own, beside this one.
  void open_card_gallery() noexcept {
    try {
      QWidget* gallery = orx_app::make_card_gallery(host_->scene());
      if (gallery == nullptr) return;
      gallery->resize(gallery->sizeHint().expandedTo(QSize(0, height())));
      gallery->show();
    } catch (const std::exception& e) {
      report(QString("The card gallery failed to open: %1").arg(QString::fromUtf8(e.what())), true);
    }
  }

  // Opens the AI progress preview (progress strips, an adjusted render) beside this window.
  void open_ai_progress_preview() noexcept {
    try {
      QWidget* preview = orx_app::make_ai_progress_preview(host_->scene());
      if (preview != nullptr) preview->show();
    } catch (const std::exception& e) {
      report(QString("The AI progress preview failed to open: %1").arg(QString::fromUtf8(e.what())), true);
    }
  }

 private:
  void open_dialog() noexcept {
    const QString start = QString::fromStdString(host_->scene().file_path);
    const QString path = QFileDialog::getOpenFileName(this, "Open Scene", start, "Scene files (*.json);;All files (*)");
    if (!path.isEmpty()) open_scene(path, true);
  }

  void save(bool ask) noexcept {
    try {
      standin::Scene& s = host_->scene();
      QString path;
      if (!ask && !s.file_name.empty()) {
        path = QString::fromStdString(s.file_path + s.file_name);
      } else {
        const QString start = s.file_name.empty() ? QString("untitled.json") : QString::fromStdString(s.file_path + s.file_name);
        path = QFileDialog::getSaveFileName(this, "Save Scene As", start, "Scene files (*.json)");
        if (path.isEmpty()) return;
        if (QFileInfo(path).suffix().isEmpty()) path += ".json";
      }
      s.save(path.toStdString());
      refresh_labels();
      statusBar()->showMessage("Saved " + path, 4000);
    } catch (const std::exception& e) {
      report(QString("Could not save the scene: %1").arg(QString::fromUtf8(e.what())), true);
    }
  }

  void reset() noexcept {
    try {
      if (host_->scene().save_required &&
          QMessageBox::question(this, "Reset", "Reset the scene? Unsaved changes will be lost.") != QMessageBox::Yes)
        return;
      host_->scene().reset();
      refresh_labels();
      viewport_->update();
    } catch (const std::exception& e) {
      report(QString("Could not reset the scene: %1").arg(QString::fromUtf8(e.what())), true);
    }
  }

  void report(const QString& text, bool dialog) noexcept {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    statusBar()->showMessage(text);
    if (dialog && isVisible()) QMessageBox::warning(this, "Orvex host stand-in", text);
  }

  void refresh_labels() noexcept {
    try {
      standin::Scene& s = host_->scene();
      const QString name = s.file_name.empty() ? QString("Untitled") : QString::fromStdString(s.file_name);
      setWindowTitle(QString("%1%2 - Orvex host stand-in").arg(name, s.save_required ? "*" : ""));
      const int active = s.content().views.active;
      QString view;
      if (auto cam = s.viewport_camera(active)) view = "Camera: " + QString::fromStdString(cam->name);
      else view = "View: " + QString::fromStdString(s.viewport(active).type);
      const auto& r = s.content().render;
      const QString text = QString("%1    |    %2    |    render %3 x %4")
                               .arg(view, name)
                               .arg(static_cast<qlonglong>(r.width))
                               .arg(static_cast<qlonglong>(r.height));
      if (statusBar()->currentMessage().isEmpty() || statusBar()->currentMessage() == last_status_)
        statusBar()->showMessage(text);
      last_status_ = text;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "status: %s\n", e.what());
    }
  }

  std::shared_ptr<standin::Host> host_;
  ViewportWidget* viewport_ = nullptr;
  QString last_status_;
};

#ifdef ORVEX_HAS_CAMERA_MANAGER
// Opens the camera manager as the command line asks: the language goes through the manager's
// own switch, as a user's click would.
void open_manager(const Options& opts) noexcept {
  try {
    orvex_main::OrvexDialog* dialog = orvex_main::show_dialog();
    if (opts.lang) {
      auto* lang = dialog->opt<orvex_widgets::LanguageSwitch>("lang_combo");
      int index = -1;
      for (int i = 0; lang && i < 2; ++i)
        if (lang->itemData(i).toString() == *opts.lang) index = i;
      if (index < 0) std::fprintf(stderr, "--lang: no such language: %s\n", opts.lang->toUtf8().constData());
      else if (lang->currentIndex() != index) lang->setCurrentIndex(index);
      else dialog->_on_language_changed(index);
    }
    if (opts.open_settings) dialog->open_settings();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The camera manager failed to open: %s\n", e.what());
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvex host stand-in");
  // The host's windows are dark and the plug-in's windows inherit its palette.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(standin::host_palette());
  QStringList args = QApplication::arguments();
  const orvex_app::SmartcamArgs smartcam = orvex_app::take_smartcam_args(args);  // Camera suggestions
  const Options opts = parse(args);

  // The stand-in is the host: registered before any plug-in module loads.
  auto host = standin::Host::create();
  host->install();
  // Then the plug-in, started as the host's entry starts it: its modules in their build order,
  // then the parts above the dialog.
  orx::start_plugin();

  MainWindow win(host);
  win.resize(1280, 800);
  host->scene().host.main_window = static_cast<std::int64_t>(win.winId());

  const QString scene = opts.scene ? *opts.scene : demo_scene();
  bool opened = false;
  if (scene.isEmpty()) std::fprintf(stderr, "no scene given and the demo scene was not found\n");
  else opened = win.open_scene(scene, false);
  if (opts.batch) return opened ? orvex_app::run_batch(*host, opts.batch->toStdString()) : 1;
  win.show();
  if (opts.card_gallery) win.open_card_gallery();
  if (opts.ai_progress) win.open_ai_progress_preview();
#ifdef ORVEX_HAS_CAMERA_MANAGER
  if (opts.open_manager || opts.open_settings || opts.lang) open_manager(opts);
#endif
  // ---- Camera suggestions: --select NAME[,...] and --smartcam (the run ends before the screenshot) ----
  if (!smartcam.select.isEmpty()) orvex_app::select_named(*host, smartcam.select);
  if (smartcam.smartcam) orvex_app::run_smartcam(opts.screenshot.has_value());

  if (opts.screenshot) {
    // The picture is written either way; a scene that could not be opened still fails the run,
    // so that a check never mistakes the empty scene for the one it asked for.
    QTimer::singleShot(opts.wait_ms, &app, [&]() noexcept {
      bool ok = save_screenshot(*opts.screenshot);
      std::fprintf(ok ? stdout : stderr, ok ? "screenshot written: %s\n" : "screenshot failed: %s\n",
                   opts.screenshot->toUtf8().constData());
      QApplication::exit(ok && opened ? 0 : 1);
    });
  }
  return QApplication::exec();
}
