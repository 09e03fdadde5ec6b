// Modal loops that survive their owner going away, and the seam through which tests answer
// them.
//
// A nested loop lets anything happen meanwhile, including the destruction of the box that runs
// it or of the dialog that asked. Every run here holds its widget and the asking owner by
// QPointer: when either is gone afterwards, the run answers its cancel value and touches
// nothing of theirs.
//
// Tests answer loops through `ScopedAnswers`: each run started while a scope lives takes the
// next answer, which is called with the modal widget once its loop is up (the real loop runs).
// A run that finds no answer left is closed at once, so a test never hangs on a forgotten
// question; `unanswered()` counts those.
#pragma once

#include "ui_base/orvex_qt.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orx_modal {

// A test's answer to one modal loop.
using Answer = std::function<void(QWidget& modal)>;

class ScopedAnswers {
 public:
  explicit ScopedAnswers(std::vector<Answer> answers = {});
  ~ScopedAnswers();
  ScopedAnswers(const ScopedAnswers&) = delete;
  ScopedAnswers& operator=(const ScopedAnswers&) = delete;

  void add(Answer answer);
  // Loops answered so far, and loops that found no answer and were closed.
  int taken() const;
  int unanswered() const;
};

// Runs the dialog's loop: its result code; Rejected when the dialog is null or gone afterwards.
int exec(const QPointer<QDialog>& dialog);
// Opens the menu at `pos`: the chosen action; null when dismissed or when the menu is gone.
QAction* exec(const QPointer<QMenu>& menu, const QPoint& pos);

// `orvex_qt::ask_box` for a box held by QPointer: the same buttons, styling and answer rules,
// while `asking` (a list that `owner` holds) carries the entry during the loop. When the box or
// the owner is gone after the loop, the answer is `none` and `asking` is not touched.
QString ask(const QPointer<QMessageBox>& box, const QPointer<QObject>& owner,
            const std::vector<orvex_qt::Choice>& choices, const std::optional<QString>& dflt = std::nullopt,
            const std::optional<QString>& escape = std::nullopt, orvex_qt::AskingList* asking = nullptr,
            const QString& none = QString());

// The platform's open-file question; the chosen path, empty when cancelled or when the file
// dialog is gone.
QString open_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

// For answers: accepts an open-file question with `path`.
void answer_file(QWidget& modal, const QString& path);
// For answers: clicks the push button of a message box whose text is `text`; false when none.
bool click_button(QWidget& modal, const QString& text);

}  // namespace orx_modal
