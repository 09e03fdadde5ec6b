// The status line with its link, message boxes, yes/no questions and the report of a camera
// setting that was not saved.
#include "dialog/orvex_host.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orx_modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace orvex_host {

namespace {

// A tooltip shown as plain text: Qt would read a tip that looks like markup as rich text.
QString plain_tooltip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace

void LegacyWidgetView::show_status(const QString& given) {
  QString text = given;
  if (text.contains(QStringLiteral("(s)"))) text = QString::fromStdString(orvex_i18n::plural(text.toStdString()));
  QLabel* lbl = req<QLabel>("status_lbl");
  lbl->setTextFormat(Qt::PlainText);  // names and outside texts are never read as markup
  const int br = text.indexOf(QLatin1Char('\n'));
  if (br < 0) {
    lbl->setText(text);
  } else {
    const QString first = text.left(br);
    QString rest = text.mid(br + 1);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lbl->setText(first);
    lbl->setToolTip(plain_tooltip(first + QLatin1Char(' ') + rest));
  }
  if (auto* link = opt<QWidget>("btn_status_link")) link->hide();
}

bool LegacyWidgetView::show_status_link(const QString& text, std::function<void()> action) {
  auto* button = opt<QPushButton>("btn_status_link");
  if (button == nullptr || text.isEmpty() || !action) return false;
  _status_link_run = std::move(action);
  button->setText(text);
  button->setToolTip(plain_tooltip(text));
  button->show();
  return true;
}

void LegacyWidgetView::run_status_link() {
  if (_status_link_run) _status_link_run();
}

void LegacyWidgetView::show_message(const QString& kind, const QString& title, const QString& text) {
  QPointer<QMessageBox> box(new QMessageBox(kind == QStringLiteral("critical") ? QMessageBox::Critical
                                                                                : QMessageBox::Warning,
                                            title, text, QMessageBox::Ok, dialog_widget()));
  box->setTextFormat(Qt::PlainText);
  orx_modal::exec(QPointer<QDialog>(box.data()));
  delete box.data();
}

bool LegacyWidgetView::ask_yes_no(const QString& title, const QString& text, QWidget* parent, bool default_yes,
                                  YesNoCheck* check) {
  QWidget* dialog = dialog_widget();
  QPointer<QObject> owner(dialog);
  QPointer<QMessageBox> box(new QMessageBox(parent ? parent : dialog));
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(title);
  box->setText(text);
  if (text.contains(QStringLiteral("(s)")))
    box->setText(QString::fromStdString(orvex_i18n::plural(text.toStdString())));
  QPointer<QCheckBox> check_box;
  if (check != nullptr) {
    check_box = new QCheckBox(check->label);
    check_box->setChecked(check->state);
    box->setCheckBox(check_box);
  }
  const std::vector<orvex_qt::Choice> choices{
      {orvex_i18n::tq("ask_yes"), QMessageBox::YesRole, QStringLiteral("yes")},
      {orvex_i18n::tq("ask_no"), QMessageBox::NoRole, QStringLiteral("no")}};
  QString answer;
  auto write_back = [&] {
    if (check != nullptr && check_box) check->state = check_box->isChecked();
  };
  try {
    answer = orx_modal::ask(box, owner, choices, default_yes ? QStringLiteral("yes") : QStringLiteral("no"),
                            QStringLiteral("no"), &_orx_asking, QString());
  } catch (...) {
    write_back();
    delete box.data();
    throw;
  }
  write_back();
  delete box.data();
  return answer == QStringLiteral("yes");
}

std::optional<bool> LegacyWidgetView::report_save_result(std::optional<Handle> handle, std::optional<bool> result) {
  if (!(result.has_value() && *result == false)) return result;
  QString name = QStringLiteral("Camera");
  for (const auto& cam : _all_cameras) {
    if (handle_of(cam) != handle || !handle) continue;
    const orx::Json got = orx::get(cam, "name");
    if (got.is_string() && !got.get<std::string>().empty()) name = QString::fromStdString(got.get<std::string>());
    break;
  }
  show_status(fill(orvex_i18n::tq("status_save_failed"), {{"cam", name}}));
  if (_save_fail_notified.insert(handle).second)
    show_message(QStringLiteral("warning"), orvex_i18n::tq("msg_warning"),
                 fill(orvex_i18n::tq("msg_save_failed"), {{"cam", name}}));
  return result;
}

}  // namespace orvex_host
