#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

namespace orx_modal {

namespace {

struct AnswerQueue {
  std::deque<Answer> answers;
  int taken = 0;
  int unanswered = 0;
};
// The scope's queue; null outside tests.
AnswerQueue* g_queue = nullptr;

const char* const kAnswerPath = "_orx_answer_path";

// Schedules the test's answer (or a close) for the loop about to start on `modal`.
void arm(QWidget* modal) {
  if (g_queue == nullptr || modal == nullptr) return;
  QPointer<QWidget> target(modal);
  if (g_queue->answers.empty()) {
    ++g_queue->unanswered;
    QTimer::singleShot(0, modal, [target]() noexcept {
      if (target) target->close();
    });
    return;
  }
  Answer answer = std::move(g_queue->answers.front());
  g_queue->answers.pop_front();
  ++g_queue->taken;
  // Not tied to the modal: the answer may destroy the modal or its owner.
  QTimer::singleShot(0, QCoreApplication::instance(), [target, answer = std::move(answer)]() noexcept {
    orvex_qt::contain("Test answer failed: ", [&] {
      if (target) answer(*target);
    });
  });
}

void style_as(QPushButton* button, bool primary) noexcept {
  try {
    button->setProperty("class", primary ? "primary" : "secondary");
    button->style()->unpolish(button);
    button->style()->polish(button);
  } catch (...) {
  }
}

QPushButton* add_choice(QMessageBox& box, const orvex_qt::Choice& choice) {
  if (const QString* text = std::get_if<QString>(&choice.label)) return box.addButton(*text, choice.role);
  return box.addButton(std::get<QMessageBox::StandardButton>(choice.label));
}

}  // namespace

ScopedAnswers::ScopedAnswers(std::vector<Answer> answers) {
  delete g_queue;
  g_queue = new AnswerQueue;
  for (auto& a : answers) g_queue->answers.push_back(std::move(a));
}

ScopedAnswers::~ScopedAnswers() {
  delete g_queue;
  g_queue = nullptr;
}

void ScopedAnswers::add(Answer answer) {
  if (g_queue) g_queue->answers.push_back(std::move(answer));
}
int ScopedAnswers::taken() const { return g_queue ? g_queue->taken : 0; }
int ScopedAnswers::unanswered() const { return g_queue ? g_queue->unanswered : 0; }

int exec(const QPointer<QDialog>& dialog) {
  if (!dialog) return QDialog::Rejected;
  arm(dialog);
  const int result = orvex_qt::qt_exec(*dialog);
  return dialog ? result : int(QDialog::Rejected);
}

QAction* exec(const QPointer<QMenu>& menu, const QPoint& pos) {
  if (!menu) return nullptr;
  arm(menu);
  QAction* chosen = menu->exec(pos);
  return menu ? chosen : nullptr;
}

QString ask(const QPointer<QMessageBox>& box, const QPointer<QObject>& owner,
            const std::vector<orvex_qt::Choice>& choices, const std::optional<QString>& dflt,
            const std::optional<QString>& escape, orvex_qt::AskingList* asking, const QString& none) {
  if (!box) return none;
  auto said = std::make_shared<std::vector<QString>>();
  orvex_qt::AskEntry entry{box, {}};
  for (const auto& choice : choices) {
    QPushButton* button = add_choice(*box, choice);
    if (button == nullptr) throw orx::ValueError("message box refused a button");
    QObject::connect(button, &QAbstractButton::clicked, button, orvex_qt::_record_answer(said, choice.answer));
    entry.buttons.emplace_back(button, choice.answer);
  }
  for (const auto& [button, answer] : entry.buttons) {
    if (dflt && entry.buttons.size() >= 2) style_as(button, answer == *dflt);
    if (dflt && answer == *dflt) box->setDefaultButton(button);
    if (escape && answer == *escape) box->setEscapeButton(button);
  }
  const bool tracked = asking != nullptr && owner;
  if (tracked) asking->push_back(entry);
  auto untrack = [&] {
    if (!tracked || !owner) return;  // the list went with its owner
    auto it = std::find(asking->rbegin(), asking->rend(), entry);
    if (it != asking->rend()) asking->erase(std::next(it).base());
  };
  try {
    QPointer<QDialog> run(box.data());
    exec(run);
  } catch (...) {
    untrack();
    throw;
  }
  untrack();
  if (!box || (tracked && !owner)) return none;
  if (!said->empty()) return said->back();
  QAbstractButton* clicked = box->clickedButton();
  for (const auto& [button, answer] : entry.buttons)
    if (orvex_qt::same_qobject(button, clicked)) return answer;
  return none;
}

QString open_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  QPointer<QWidget> owner(parent);
  QPointer<QFileDialog> dialog(new QFileDialog(parent, caption, dir, filter));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  const int result = exec(QPointer<QDialog>(dialog.data()));
  QString path;
  if (dialog && result == QDialog::Accepted) {
    const QVariant answered = dialog->property(kAnswerPath);
    if (answered.isValid()) path = answered.toString();
    else if (!dialog->selectedFiles().isEmpty()) path = dialog->selectedFiles().constFirst();
  }
  delete dialog.data();  // null when it went with its parent
  if (parent != nullptr && !owner) return QString();
  return path;
}

void answer_file(QWidget& modal, const QString& path) {
  auto* dialog = qobject_cast<QFileDialog*>(&modal);
  if (dialog == nullptr) throw orx::TypeError("the open modal is no file dialog");
  dialog->setProperty(kAnswerPath, path);
  static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

bool click_button(QWidget& modal, const QString& text) {
  auto* box = qobject_cast<QMessageBox*>(&modal);
  if (box == nullptr) return false;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) {
      b->click();
      return true;
    }
  return false;
}

}  // namespace orx_modal
