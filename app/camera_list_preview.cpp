#include "app/camera_list_preview.h"

#include <QAction>
#include <QMenu>

#if ORVEX_HAS_LAYOUT_HOST
#include "dialog/orvex_controllers.h"
#include "dialog/testsupport/layout_host.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_qt.h"
#include "widgets/orvex_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QTimer>

#include <cstdio>
#endif

namespace orx_app {

#if ORVEX_HAS_LAYOUT_HOST
namespace {

using orvex_controllers::CameraListController;
using orvex_controllers::ThumbnailController;

// The panels wired as the main dialog wires the two controllers: the queue and idle timers,
// the periodic scene scope poll, the thumbnails button and card selection.
class CameraListPreview final : public dialog_test::LayoutHost {
 public:
  CameraListPreview() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Camera list (preview)"));
    // The status line and progress bar the footer holds, until the footer is built.
    if (member("status_lbl") == nullptr) {
      auto* row = new QHBoxLayout;
      row->setContentsMargins(8, 4, 8, 4);
      auto* status = new QLabel;
      ui["status_lbl"] = status;
      row->addWidget(status, 1);
      auto* bar = new QProgressBar;
      bar->hide();
      ui["progress_bar"] = bar;
      row->addWidget(bar);
      layout()->addItem(row);
    }
    const QString temp = QDir::tempPath() + QStringLiteral("/VLM_Orvex");
    QDir().mkpath(temp);
    temp_dir = temp.toStdString();
    // A failure that would come back at every 600 ms step is logged once per kind.
    _thumb_timer = new QTimer(this);
    _thumb_timer->setInterval(600);
    connect(_thumb_timer, &QTimer::timeout, this, [this]() noexcept {
      try {
        ThumbnailController::process_next(*this);
      } catch (const std::exception& e) {
        orvex_log::_quiet("Camera list preview: thumbnail queue step", e);
      }
    });
    _idle_timer = every(1000, true, [this] { ThumbnailController::on_user_idle(*this); });
    every(700, false, [this] { ThumbnailController::poll_scene_scope(*this); })->start();
    ThumbnailController::initialize(*this);
    QTimer::singleShot(0, this, [this]() noexcept { guard([this] { refresh_cameras(false); }); });
  }

  void refresh_cameras(bool force_rebuild) override { CameraListController::refresh(*this, force_rebuild); }
  void _on_thumbs_clicked() override { ThumbnailController::toggle_missing(*this); }
  orvex_controllers::CameraListController* camera_list_controller() override { return &list_; }
  void _on_camera_card_picked(const orx::Json& cam) override { _on_camera_card_clicked(cam, false); }
  bool _on_camera_card_clicked(const orx::Json& cam, bool force_lazy) override {
    LayoutHost::_on_camera_card_clicked(cam, force_lazy);
    for (const auto& [handle, card] : _camera_cards)
      if (card) card->set_selected(handle == _selected_cam_handle);
    if (auto* name = opt<orvex_widgets::ElidedLabel_>("lbl_selected_cam_name"))
      name->setText(QString::fromStdString(_selected_cam_name));
    set_camera_actions_enabled(_selected_cam_handle.has_value());
    if (!_selected_cam_handle) return false;
    const auto handle = *_selected_cam_handle;
    const std::string path = ThumbnailController::cache_path_for_host(*this, handle);
    const QString cls = QString::fromStdString(orvex_controllers::text_form(orx::get(cam, "class")));
    if (!path.empty() && QFile::exists(QString::fromStdString(path)))
      preview->set_item(QString::fromStdString(path), cls);
    else
      preview->set_placeholder();
    ThumbnailController::refresh_selected(*this, handle);
    return true;
  }

  // Writes a picture of this window once the queue is empty and the list loaded, then quits.
  void shoot_when_done(const QString& file) {
    auto* clock = new QElapsedTimer;
    clock->start();
    every(500, false, [this, file, clock] {
      const bool done = _refresh_gen > 0 && !_camera_list_loading && _thumbnail_queue.empty();
      if (!done && clock->elapsed() < 30000) return;
      const bool ok = grab().save(file, "PNG");
      std::fprintf(ok ? stdout : stderr, ok ? "screenshot written: %s\n" : "screenshot failed: %s\n",
                   file.toUtf8().constData());
      delete clock;
      QApplication::exit(ok ? 0 : 1);
    })->start();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    guard([this] {
      _thumb_timer->stop();
      _idle_timer->stop();
      _thumbnail_queue.clear();
      ThumbnailController::shutdown(*this);
    });
    QDialog::closeEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    guard([this] { ThumbnailController::mark_user_active(*this); });
    QDialog::mousePressEvent(event);
  }

 private:
  template <class F>
  static void guard(F&& body) noexcept {
    orvex_qt::contain("Camera list preview: ", std::forward<F>(body));
  }
  template <class F>
  QTimer* every(int ms, bool single, F body) {
    auto* timer = new QTimer(this);
    timer->setInterval(ms);
    timer->setSingleShot(single);
    connect(timer, &QTimer::timeout, this, [body]() noexcept { guard(body); });
    return timer;
  }

  CameraListController list_;
};

CameraListPreview* open_preview() {
  auto* dialog = new CameraListPreview;
  dialog->resize(980, 720);
  dialog->show();
  return dialog;
}

}  // namespace

void add_camera_list_preview(QMenu* plugins) {
  QAction* action = plugins->addAction(QStringLiteral("Camera list (preview)"));
  QObject::connect(action, &QAction::triggered, plugins, []() noexcept { open_preview(); });
  for (const QString& arg : QCoreApplication::arguments()) {
    if (arg == QStringLiteral("--camera-list")) {
      QTimer::singleShot(0, plugins, []() noexcept { open_preview(); });
    } else if (arg.startsWith(QStringLiteral("--camera-list-shot="))) {
      const QString file = arg.mid(int(qstrlen("--camera-list-shot=")));
      QTimer::singleShot(0, plugins, [file]() noexcept { open_preview()->shoot_when_done(file); });
    } else if (arg.startsWith(QStringLiteral("--camera-list-lang="))) {
      orvex_i18n::set_lang(arg.mid(int(qstrlen("--camera-list-lang="))).toStdString());
    }
  }
}
#else
void add_camera_list_preview(QMenu* plugins) {
  QAction* action = plugins->addAction(QStringLiteral("Camera list (preview)"));
  action->setEnabled(false);
  action->setToolTip(QStringLiteral("The layout host is not built"));
}
#endif

}  // namespace orx_app
