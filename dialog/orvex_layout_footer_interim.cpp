// The links through which the AI modules give the footer, the settings window and the Esc
// steps their parts. The AI modules stand above this one and install their entries when they
// load.
//
// INTERIM until the image-set component is built: the three footer parts of the AI hub are
// stand-ins with their object names and first states (an image-set button for no view, a
// hidden drawing line, a hidden reason label), so that the footer has its AI hub form.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include <QLabel>
#include <QPushButton>

namespace orvex_layout {

namespace {

DialogLayoutMixin::AiLayoutLinks interim_links() {
  DialogLayoutMixin::AiLayoutLinks links;
  links.footer_button = [](LegacyWidgetView&) -> QWidget* {
    auto* button = new orvex_widgets::ResponsivePushButton(
        orvex_host::fill(detail_::tr("set_footer_n"), {{"n", QStringLiteral("0")}}));
    button->setObjectName(QStringLiteral("OrxSetFooterButton"));
    button->setProperty("class", QStringLiteral("cta"));
    button->setIcon(orvex_widgets::action_icon(QStringLiteral("ai_render"), detail_::C("primary_light"), 14));
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(false);
    return button;
  };
  links.footer_line = [](LegacyWidgetView&) -> QWidget* {
    auto* line = new orvex_widgets::ElidedLabel_;
    line->setObjectName(QStringLiteral("OrxSetDrawingLine"));
    line->setToolTip(detail_::tr("tt_set_line"));
    line->hide();
    return line;
  };
  links.footer_why = [](LegacyWidgetView&) -> QWidget* {
    auto* why = new orvex_widgets::ElidedLabel_;
    why->setObjectName(QStringLiteral("OrxSetFooterWhy"));
    why->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(detail_::C("text_secondary")));
    why->hide();
    return why;
  };
  return links;
}

}  // namespace

DialogLayoutMixin::AiLayoutLinks& DialogLayoutMixin::ai_layout_links() {
  static AiLayoutLinks links = interim_links();
  return links;
}

}  // namespace orvex_layout
