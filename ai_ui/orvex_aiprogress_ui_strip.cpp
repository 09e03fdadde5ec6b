// The progress strip: bar, status line, step labels and the other-job row.
#include "ai_ui/orvex_aiprogress_ui.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "widgets/orvex_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvex_aiprogress_ui {
namespace {

using orvex_data::px;
using orvex_data::qss;

QString colour(const char* key) { return QString::fromLatin1(orvex_data::COLORS.at(key)); }
QString small_font() { return QString::fromLatin1(orvex_data::FONTS.at("s")); }

QString text_style(const QString& c) {
  return qss(QStringLiteral("color:") + c + QStringLiteral("; font-size:") + small_font() +
             QStringLiteral("; background:transparent;"));
}

QString icon_of(std::string_view mark) {
  for (const auto& [m, icon] : orvex_aiprogress::MARKS)
    if (mark == m) return QString::fromLatin1(icon);
  return QString();
}

// share x 1000, halves to even, held within the bar's range (a floor above 1.0 or a value
// that is no number would otherwise leave the bar where it was).
int bar_value(double share) {
  if (!std::isfinite(share)) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(share * 1000.0), 0.0, 1000.0));
}

}  // namespace

QString mark_colour(std::string_view mark) {
  if (mark == "done") return QString::fromLatin1(OK_C);
  if (mark == "now") return colour("text");
  if (mark == "fail") return QString::fromLatin1(FAIL_C);
  return colour("text_muted");
}

QString bar_qss(bool error) {
  const QString radius = QString::number(px(3));
  return QStringLiteral("QProgressBar { background:#3a3a3a; border:0; border-radius:") + radius +
         QStringLiteral("px; } QProgressBar::chunk { background:") +
         (error ? QStringLiteral("#b9784a") : colour("primary")) + QStringLiteral("; border-radius:") + radius +
         QStringLiteral("px; }");
}

QString step_style(std::string_view mark) {
  const bool strong = mark == "now" || mark == "fail";
  return qss(QStringLiteral("color:") + mark_colour(mark) + QStringLiteral("; font-size:") + small_font() +
             QStringLiteral("; font-weight:") + (strong ? QStringLiteral("bold") : QStringLiteral("normal")) +
             QStringLiteral("; background:transparent; border:none;"));
}

ProgressStrip::ProgressStrip(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("OrxAiProgress"));
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(px(4));

  bar = new QProgressBar(this);
  bar->setObjectName(QStringLiteral("OrxAiProgressBar"));
  bar->setRange(0, 1000);
  bar->setTextVisible(false);
  bar->setFixedHeight(px(BAR_H));
  bar->setStyleSheet(qss(bar_qss()));
  main->addWidget(bar);

  row_line = new QHBoxLayout();
  row_line->setSpacing(px(8));
  lbl_line = new QLabel(this);
  lbl_line->setObjectName(QStringLiteral("OrxAiProgressLine"));
  lbl_line->setWordWrap(true);
  lbl_line->setTextFormat(Qt::PlainText);
  lbl_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row_line->addWidget(lbl_line, 1);
  main->addLayout(row_line);

  w_steps = new QWidget(this);
  auto* steps = new QHBoxLayout(w_steps);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(px(10));
  for (std::size_t i = 0; i < orvex_aiprogress::STEPS.size(); ++i) {
    auto* label = new orvex_widgets::IconLabel(QString(), w_steps);
    label->setTextFormat(Qt::PlainText);
    lbl_steps.push_back(label);
    steps->addWidget(label);
  }
  steps->addStretch(1);
  main->addWidget(w_steps);

  row_other = new QWidget(this);
  auto* other = new QHBoxLayout(row_other);
  other->setContentsMargins(0, px(2), 0, 0);
  other->setSpacing(px(8));
  lbl_other = new QLabel(row_other);
  lbl_other->setObjectName(QStringLiteral("OrxAiProgressOther"));
  lbl_other->setWordWrap(true);
  // Camera names are the user's text: never read as rich text.
  lbl_other->setTextFormat(Qt::PlainText);
  lbl_other->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lbl_other->setStyleSheet(text_style(QString::fromLatin1(OK_C)));
  other->addWidget(lbl_other, 1);
  btn_other = new QPushButton(orvex_i18n::tq("pg_pick_other"), row_other);
  btn_other->setObjectName(QStringLiteral("OrxAiProgressPickOther"));
  btn_other->setProperty("class", QStringLiteral("secondary"));
  btn_other->setToolTip(orvex_i18n::tq("tt_pg_pick_other"));
  connect(btn_other, &QPushButton::clicked, this, orvex_qt::qslot([this](bool) noexcept { _pick_other(); }));
  other->addWidget(btn_other, 0, Qt::AlignVCenter);
  main->addWidget(row_other);
  row_other->hide();

  _other.reset();
  retranslate();
  _lock_heights();
}

void ProgressStrip::add_line_widget(QWidget* widget) {
  widget->setParent(this);
  row_line->addWidget(widget, 0, Qt::AlignTop);
}

void ProgressStrip::show_result(const ProgressResult& r) {
  result = r;
  const bool shown = !r.state.empty() && r.state != "held";
  bar->setValue(bar_value(r.share));
  bar->setStyleSheet(qss(bar_qss(r.error)));
  bar->setVisible(shown);

  const QString c = r.line_warn ? QString::fromLatin1(WARN_C)
                                : (r.state == "done" ? QString::fromLatin1(OK_C) : colour("text_secondary"));
  lbl_line->setText(QString::fromStdString(r.line));
  lbl_line->setStyleSheet(text_style(c));

  for (std::size_t i = 0; i < lbl_steps.size(); ++i) {
    orvex_widgets::IconLabel* label = lbl_steps[i];
    if (i >= r.steps.size()) {
      label->hide();
      continue;
    }
    const orvex_aiprogress::StepEntry& e = r.steps[i];
    label->setText(QString::fromStdString(e.label));
    label->setToolTip(QString::fromStdString(e.tip));
    label->setStyleSheet(step_style(e.mark));
    label->set_icon(icon_of(e.mark), mark_colour(e.mark),
                    e.key == "src" && r.src_warn ? QStringLiteral("warning") : QString());
    label->show();
  }
  w_steps->setVisible(shown);
  setVisible(!r.state.empty() || !row_other->isHidden());
}

void ProgressStrip::show_other(const QString& text, const std::optional<std::string>& cam) {
  _other = text.isEmpty() ? std::nullopt : cam;
  lbl_other->setText(text);
  row_other->setVisible(!text.isEmpty());
  btn_other->setVisible(!text.isEmpty() && cam.has_value() && static_cast<bool>(on_pick_other));
  if (!text.isEmpty()) show();
}

QStringList ProgressStrip::step_texts() const {
  QStringList out;
  for (const auto* label : lbl_steps)
    if (!label->isHidden()) out << label->text();
  return out;
}

void ProgressStrip::retranslate() {
  btn_other->setText(orvex_i18n::tq("pg_pick_other"));
  btn_other->setToolTip(orvex_i18n::tq("tt_pg_pick_other"));
}

void ProgressStrip::_pick_other() noexcept {
  if (!_other || !on_pick_other) return;
  orvex_qt::contain("progress strip: other view not picked: ", [&] { on_pick_other(*_other); });
}

void ProgressStrip::_lock_heights() noexcept {
  QLabel* probe = nullptr;
  try {
    QStringList names;
    for (const char* step : orvex_aiprogress::STEPS) names << orvex_i18n::tq(std::string("pg_step_") + step);
    const QString sample = names.join(QLatin1Char(' ')) + QStringLiteral(" Ỗg 0:00");
    probe = new QLabel();
    probe->setTextFormat(Qt::PlainText);
    int height = 0;
    for (const auto& [mark, icon] : orvex_aiprogress::MARKS) {
      probe->setStyleSheet(step_style(mark));
      probe->setText(sample);
      probe->ensurePolished();
      height = std::max(height, probe->sizeHint().height());
    }
    for (auto* label : lbl_steps) label->setMinimumHeight(height);
    probe->setStyleSheet(qss(QStringLiteral("font-size:%1; background:transparent;").arg(small_font())));
    probe->setText(sample);
    probe->ensurePolished();
    lbl_line->setMinimumHeight(probe->sizeHint().height());
  } catch (const std::exception& e) {
    orvex_log::_err("progress strip heights: " + one_line(e));
  } catch (...) {
    orvex_log::_err("progress strip heights: unknown failure");
  }
  if (probe) probe->deleteLater();
}

std::string one_line(const std::exception& e) {
  return orx::one_line_report(e);
}

}  // namespace orvex_aiprogress_ui
