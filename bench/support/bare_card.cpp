#include "bench/support/bare_card.h"

#include "widgets/orvex_widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace orx_bench {

CardSheets card_sheets_of(const orvex_widgets::CameraCard& c) {
  QString chip;
  for (const auto& [key, label] : c._dots->_chips)
    if (!label->isHidden()) chip = label->styleSheet();
  return CardSheets{c.styleSheet(),
                    c._checkbox->styleSheet(),
                    c._thumb->styleSheet(),
                    c._name->styleSheet(),
                    c._meta->styleSheet(),
                    c._active_badge->styleSheet(),
                    c._data_error_badge->styleSheet(),
                    c._more_btn->styleSheet(),
                    c._list_badges->styleSheet(),
                    chip};
}

BareCard bare_card(const QString& name_text, bool checked, const QPixmap* thumb_pm, const QString& thumb_path,
                   const QPixmap& badge, const QIcon& more_icon, const CardSheets* sheets, QWidget* parent) {
  const auto style = [sheets](QWidget* w, QString CardSheets::*which) {
    if (sheets != nullptr) w->setStyleSheet(sheets->*which);
  };
  BareCard b;
  b.frame = new QFrame(parent);
  style(b.frame, &CardSheets::frame);
  b.frame->setFixedHeight(44);
  auto* row = new QHBoxLayout(b.frame);
  auto* check = new QCheckBox(b.frame);
  check->setChecked(checked);
  style(check, &CardSheets::check);
  check->setFixedSize(20, 20);
  b.thumb = new QLabel(b.frame);
  b.thumb->setFixedSize(56, 32);
  style(b.thumb, &CardSheets::thumb);
  if (thumb_pm != nullptr) {
    b.thumb->setPixmap(*thumb_pm);
  } else {
    const QImage scaled = QImage(thumb_path).scaled(56, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    b.thumb->setPixmap(QPixmap::fromImage(scaled));
  }
  auto* name = new QLabel(name_text, b.frame);
  style(name, &CardSheets::name);
  auto* meta = new QLabel(QStringLiteral("16:9 · 35.0 mm"), b.frame);
  style(meta, &CardSheets::meta);
  auto* badges = new QWidget(b.frame);
  style(badges, &CardSheets::badges);
  auto* badges_lay = new QHBoxLayout(badges);
  b.active = new QLabel(badges);
  b.active->setPixmap(badge);
  style(b.active, &CardSheets::active);
  b.active->hide();
  auto* error = new QLabel(QStringLiteral("!"), badges);
  style(error, &CardSheets::error);
  error->hide();
  auto* more = new QPushButton(b.frame);
  more->setIcon(more_icon);
  style(more, &CardSheets::more);
  more->setFixedSize(28, 28);
  auto* dots = new QWidget(badges);
  auto* dots_lay = new QHBoxLayout(dots);
  for (int k = 0; k < 4; ++k) {
    auto* chip = new QLabel(QStringLiteral("ENV"), dots);
    style(chip, &CardSheets::chip);
    chip->setVisible(k == 0);
    dots_lay->addWidget(chip);
    b.tipped.push_back(chip);
  }
  badges_lay->addWidget(b.active);
  badges_lay->addWidget(error);
  badges_lay->addWidget(dots);
  auto* text_col = new QVBoxLayout();
  text_col->addWidget(name);
  auto* meta_row = new QHBoxLayout();
  meta_row->addWidget(meta);
  meta_row->addWidget(badges);
  meta_row->addStretch(1);
  text_col->addLayout(meta_row);
  row->addWidget(check);
  row->addWidget(b.thumb);
  row->addLayout(text_col, 1);
  row->addWidget(more);
  b.tipped.insert(b.tipped.end(), {check, b.active, error, more, b.frame, meta});
  return b;
}

}  // namespace orx_bench
