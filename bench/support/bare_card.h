// The bare-Qt anchor of one camera card: a QFrame holding the same child widgets as a list card
// (same kinds, same count, same nesting of layouts) and, when asked, the very style sheets a
// real card gives itself and its children, without any of the card's logic.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <vector>

class QFrame;
class QLabel;
class QWidget;

namespace orvex_widgets {
class CameraCard;
}

namespace orx_bench {

// The sheets of a card's frame and children, read off a real card.
struct CardSheets {
  QString frame, check, thumb, name, meta, active, error, more, badges, chip;
};
CardSheets card_sheets_of(const orvex_widgets::CameraCard& card);

struct BareCard {
  QFrame* frame = nullptr;
  QLabel* thumb = nullptr;
  QLabel* active = nullptr;
  std::vector<QWidget*> tipped;  // the widgets a language switch gives new texts
};

// One bare card. `thumb` is shown as given; when null, `thumb_path` is decoded and scaled here.
// `sheets` null leaves every widget unstyled. The frame has no parent unless `parent` is given.
BareCard bare_card(const QString& name, bool checked, const QPixmap* thumb, const QString& thumb_path,
                   const QPixmap& badge, const QIcon& more_icon, const CardSheets* sheets, QWidget* parent = nullptr);

}  // namespace orx_bench
