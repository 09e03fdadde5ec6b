// Result items: each shot of a run is an entry of `items`, a card of the grid and a thumbnail of
// the strip, all sharing the one shot record; a new plan removes them all.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orvex_revirazo_ui {

void RevirAzoDialog::_add_item(const std::string& key, const ShotRef& shot) {
  if (!has_error(*shot)) shot->two_point = two_point;
  items.emplace_back(key, shot);

  auto* card = new ShotCard(key, shot, mode, nullptr, prefs.cell);
  // A press yields a click from the picture and one from the card: selecting is idempotent.
  connect(card, &ShotCard::clicked, this, [this](const QString& k) noexcept {
    detail::guarded("select", [&] { _select(k.toStdString(), true); });
  });
  connect(card, &ShotCard::double_clicked, this, [this](const QString& k) noexcept {
    detail::guarded("select", [&] { _open_big(k.toStdString()); });
  });
  connect(card, &ShotCard::toggled, this, [this](const QString& k, bool on) noexcept {
    detail::guarded("tick", [&] { _set_checked(k.toStdString(), on); });
  });
  cards[key] = card;

  auto* thumb = new ShotThumb(key, shot);
  connect(thumb, &ShotThumb::clicked, this, [this](const QString& k) noexcept {
    detail::guarded("select", [&] { _select(k.toStdString(), true); });
  });
  connect(thumb, &ShotThumb::toggled, this, [this](const QString& k, bool on) noexcept {
    detail::guarded("tick", [&] { _set_checked(k.toStdString(), on); });
  });
  thumbs[key] = thumb;

  const auto row = strip_rows.find(key.rfind("alt", 0) == 0 ? "alts" : "main");
  if (row != strip_rows.end() && row->second.second != nullptr) {
    QHBoxLayout* lay = row->second.second;
    lay->insertWidget(std::max(0, lay->count() - 1), thumb);  // before the closing stretch
  }
  _relayout_grid();
}

void RevirAzoDialog::_clear_cards() {
  for (auto& [key, card] : cards)
    if (card) {
      card->setParent(nullptr);
      card->deleteLater();
    }
  for (auto& [key, thumb] : thumbs)
    if (thumb) {
      thumb->setParent(nullptr);
      thumb->deleteLater();
    }
  cards.clear();
  thumbs.clear();
  pixmaps.clear();
  checked.clear();
  current.reset();
  items.clear();
  lbl_alts_state->setText(QString());
  lbl_strip_alts->setText(QString());
  lbl_strip_alts->setVisible(true);
  _update_keep();
  _render();
}

}  // namespace orvex_revirazo_ui
