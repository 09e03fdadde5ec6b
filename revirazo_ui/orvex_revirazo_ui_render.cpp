// Rendering: every card, thumbnail and the whole large view brought into line with the window's
// state, then the ticks and the status line. Nothing is kept between calls.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "i18n/orvex_i18n.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace orvex_revirazo_ui {

using orvex_i18n::tq;

void RevirAzoDialog::_render() {
  if (big_image == nullptr) return;  // still being built
  std::map<std::string, ShotRef> by_key;
  for (const Item& it : items) by_key.emplace(it.first, it.second);

  for (auto& [key, card] : cards)
    if (card) {
      card->set_selected(current && key == *current);
      card->image->set_tag(viewing && key == *viewing);
    }
  for (auto& [key, thumb] : thumbs)
    if (thumb) {
      thumb->set_current(current && key == *current);
      thumb->image->set_tag(viewing && key == *viewing);
    }

  ShotRef shot;
  if (current)
    if (const auto s = by_key.find(*current); s != by_key.end()) shot = s->second;

  long long i = -1;
  for (std::size_t k = 0; k < items.size(); ++k)
    if (current && items[k].first == *current) {
      i = static_cast<long long>(k);
      break;
    }
  btn_prev->setEnabled(i > 0);
  btn_next->setEnabled(i >= 0 && i < static_cast<long long>(items.size()) - 1);

  if (!shot) {
    const bool planning = phase == "planning";
    big_title->setText(planning ? tq("sc_status_planning") : QStringLiteral("\u2014"));
    big_meta->setText(QString());
    big_chips->setText(QString());
    big_note->setText(QString());
    big_image->aspect = WIDE_ASPECT;
    big_image->set_pixmap(std::nullopt);
    big_image->set_text(planning ? tq("sc_status_planning") : QString());
    big_image->set_tag(false);
    cb_big_keep->hide();
    btn_big_view->hide();
  } else {
    const bool missed = has_error(*shot);
    Shot title_of;
    title_of.of = *current;  // a missed shot is named by its kind alone
    big_title->setText(shot_title(*current, missed ? title_of : *shot, mode));
    big_image->aspect = _shot_aspect(*shot);
    const bool plain = prefs.follow || missed;
    big_image->setToolTip(plain ? QString() : tq("sc_tip_big"));
    big_image->setCursor(plain ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (missed) {
      big_meta->setText(tq("sc_no_position"));
      big_chips->setText(QString());
      big_note->setText(QString());
      big_image->set_pixmap(std::nullopt);
      big_image->set_text(tq("sc_no_position") + QLatin1Char('\n') + _miss_hint(*shot, mode));
      cb_big_keep->hide();
      btn_big_view->hide();
    } else {
      big_meta->setText(shot_meta(*shot));
      const QStringList chips = shot_chips(*shot);
      big_chips->setText(chips.join(QStringLiteral(" \u00b7 ")));
      big_chips->setVisible(!chips.isEmpty());
      big_note->setText(shot_notes(*shot).join(QLatin1Char(' ')));
      const auto pm = pixmaps.find(*current);
      if (pm != pixmaps.end() && !pm->second.isNull())
        big_image->set_pixmap(pm->second);
      else
        big_image->set_pixmap(std::nullopt);
      big_image->set_text(pm != pixmaps.end() && pm->second.isNull() ? tq("sc_preview_failed") : tq("sc_capturing"));
      cb_big_keep->show();
      cb_big_keep->setEnabled(true);
      cb_big_keep->setToolTip(tq("sc_tip_keep_this"));
      btn_big_view->setVisible(!prefs.follow);
      btn_big_view->setEnabled(viewing != current);
    }
    big_image->set_tag(viewing && current == viewing);
  }
  _sync_checks();
  _render_status();
}

}  // namespace orvex_revirazo_ui
