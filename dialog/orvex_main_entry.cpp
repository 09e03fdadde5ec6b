// The component's entry: `show_dialog` and the application object's one dialog.
#include "dialog/orvex_main.h"

#include "foundation/orvex_core.h"
#include "foundation/orvex_log.h"

#include <QApplication>

namespace orvex_main {
namespace {

// The application object's member that holds the current dialog: a child of the application
// named by `_ORX_APP_KEY`, so it ends with the application and holds the dialog only weakly (a
// dialog destroyed by other means reads as none).
class DialogRef : public QObject {
 public:
  explicit DialogRef(QObject* app) : QObject(app) { setObjectName(QString::fromLatin1(_ORX_APP_KEY)); }
  QPointer<OrvexDialog> dialog;
};

DialogRef* app_member(QCoreApplication* app, bool create) {
  if (app == nullptr) return nullptr;
  auto* ref = app->findChild<DialogRef*>(QString::fromLatin1(_ORX_APP_KEY), Qt::FindDirectChildrenOnly);
  if (ref == nullptr && create) ref = new DialogRef(app);
  return ref;
}

// The host-less application. Qt keeps a reference to argc and argv for the application's life.
QCoreApplication* make_application() {
  static int argc = 1;
  static char name[] = "orvex";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

// The host's main window as a Qt widget; null when any part of the lookup fails.
QWidget* host_main_window() noexcept {
  try {
    if (!orvex_core::HAS_MAX()) return nullptr;
    const orvex_runtime::HostValue hwnd = orvex_runtime::rt.get("windows").get("getMAXHWND").call();
    if (!hwnd.is_int()) return nullptr;
    return QWidget::find(static_cast<WId>(hwnd.as_int()));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

OrvexDialog* current_dialog() {
  DialogRef* ref = app_member(QCoreApplication::instance(), false);
  return ref ? ref->dialog.data() : nullptr;
}

OrvexDialog* show_dialog() {
  orvex_log::log_session_banner("Orvex launch");
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) app = make_application();
  DialogRef* ref = app_member(app, true);

  if (QPointer<OrvexDialog> old = ref->dialog) {
    // A dialog destroyed meanwhile (here or during its own close handling) is simply gone.
    const bool closed = old->close();
    if (old && !closed) {
      try {
        old->raise();
        old->activateWindow();
      } catch (...) {
      }
      return old.data();
    }
    if (old) old->deleteLater();
  }
  ref->dialog = nullptr;

  // A failed construction destroys what it made and registers nothing.
  auto dialog = std::make_unique<OrvexDialog>(host_main_window());
  ref->dialog = dialog.get();
  OrvexDialog* shown = dialog.release();
  shown->show();
  return shown;
}

}  // namespace orvex_main
