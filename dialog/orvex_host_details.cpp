// The result details dialog after a run with failures or warnings, and one pass of the event
// loop during long synchronous work.
#include "dialog/orvex_host.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace orvex_host {

void LegacyWidgetView::process_events() { QApplication::processEvents(); }

void LegacyWidgetView::show_result_details(const QString& details, int failures, int warnings, bool unsafe) {
  using orvex_i18n::tq;
  QWidget* owner = dialog_widget();
  QPointer<QDialog> dlg(new QDialog(owner));
  dlg->setObjectName(QStringLiteral("OrxResultDetails"));
  dlg->setWindowTitle(tq("dlg_error_details_title"));
  dlg->setModal(true);
  dlg->setMinimumSize(px(540), px(380));
  auto* lay = new QVBoxLayout(dlg);
  lay->setContentsMargins(px(14), px(14), px(14), px(14));
  lay->setSpacing(px(10));

  auto* head = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("icon"));
  const bool severe = unsafe || failures != 0;
  icon->setPixmap(dlg->style()
                      ->standardIcon(severe ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning)
                      .pixmap(32, 32));
  icon->setProperty("orx_severe", severe);
  icon->setAlignment(Qt::AlignTop);
  head->addWidget(icon);
  auto* summary = new QLabel(fill(tq("error_details_summary"),
                                  {{"failed", QString::number(failures)}, {"warnings", QString::number(warnings)}}));
  summary->setObjectName(QStringLiteral("summary"));
  summary->setTextFormat(Qt::PlainText);
  summary->setWordWrap(true);
  summary->setStyleSheet(qss(QStringLiteral("font-weight:bold;")));
  head->addWidget(summary, 1);
  lay->addLayout(head);

  auto* view = new QPlainTextEdit;
  view->setObjectName(QStringLiteral("details"));
  view->setReadOnly(true);
  view->setPlainText(details);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  lay->addWidget(view, 1);

  const QString text_color = QString::fromLatin1(orvex_data::COLORS.at("text"));
  auto* row = new QHBoxLayout;
  auto* copy = new QPushButton(tq("btn_copy_details"));
  copy->setObjectName(QStringLiteral("copy"));
  copy->setProperty("class", "secondary");
  copy->setIcon(orvex_widgets::action_icon(QStringLiteral("report"), text_color, 14));
  auto* logs = new QPushButton(tq("btn_open_log_folder"));
  logs->setObjectName(QStringLiteral("logs"));
  logs->setProperty("class", "secondary");
  logs->setIcon(orvex_widgets::action_icon(QStringLiteral("logs"), text_color, 14));
  auto* close = new QPushButton(tq("btn_close"));
  close->setObjectName(QStringLiteral("close"));
  row->addWidget(copy);
  row->addWidget(logs);
  row->addStretch();
  row->addWidget(close);
  lay->addLayout(row);

  // The actions hold the dialog by QPointer: it may be gone when a click arrives.
  QPointer<QWidget> main(owner);
  QObject::connect(copy, &QPushButton::clicked, dlg, orvex_qt::qslot([this, main, details]() noexcept {
                     orvex_qt::contain("Copy details failed: ", [&] {
                       QApplication::clipboard()->setText(details);
                       if (main) show_status(orvex_i18n::tq("status_error_details_copied"));
                     });
                   }));
  QObject::connect(logs, &QPushButton::clicked, dlg, orvex_qt::qslot([]() noexcept {
                     orvex_qt::contain("Open log folder failed: ", [] {
                       QDesktopServices::openUrl(
                           QUrl::fromLocalFile(QString::fromStdString(orvex_log::get_log_folder())));
                     });
                   }));
  QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::accept);
  orx_modal::exec(dlg);
  delete dlg.data();
}

}  // namespace orvex_host
