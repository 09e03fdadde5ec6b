// View modes (large view or grid), the viewport-follow switch, the cell-size slider, the grid
// reflow into as many columns as fit and the header row that folds its view pills to icons.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace orvex_revirazo_ui {

using orvex_data::px;

int snap_cell(int value) {
  // Halves go to the even step: 150 and 170 both give 160.
  return CELL_STEP * int(round_even(double(value) / CELL_STEP));
}

int grid_columns(int avail, int cell_w, int spacing) {
  return std::max(1, (std::max(avail, cell_w) + spacing) / (cell_w + spacing));
}

bool RevirAzoDialog::_capturing() const { return phase == "previews" || phase == "alts" || phase == "alt_previews"; }

std::vector<std::string> RevirAzoDialog::_keys(bool alts) const {
  std::vector<std::string> out;
  for (const auto& [key, shot] : items)
    if ((key.rfind("alt", 0) == 0) == alts) out.push_back(key);
  return out;
}

void RevirAzoDialog::_apply_view_mode() {
  const bool big = prefs.view == "big";
  stack->setCurrentIndex(big ? 0 : 1);
  for (std::size_t i = 0; i < 2 && i < _shortcuts.size(); ++i) _shortcuts[i]->setEnabled(big);
  if (!big) _relayout_grid();
  _render();
}

void RevirAzoDialog::_on_view_mode(int index) noexcept {
  detail::guarded("view mode", [&] {
    const int i = std::clamp(index, 0, int(VIEW_CHOICES.size()) - 1);
    prefs.view = VIEW_CHOICES[i];
    _save_prefs();
    _apply_view_mode();
  });
}

void RevirAzoDialog::_on_follow(bool on) noexcept {
  detail::guarded("follow", [&] {
    prefs.follow = on;
    _save_prefs();
    const Shot* shot = nullptr;
    if (current)
      for (const auto& [key, s] : items)
        if (key == *current) shot = s.get();
    if (on) {
      if (shot && !has_error(*shot)) {
        want_view = current;
        if (!_capturing() && phase != "planning") _view(*current);
      }
    } else {
      want_view.reset();
      if (viewing && !_capturing()) _view_back(true);
    }
    _render();
  });
}

void RevirAzoDialog::_on_cell(int value) noexcept {
  detail::guarded("cell size", [&] {
    const int v = snap_cell(value);
    if (v != value) {
      const bool was = sl_cell->blockSignals(true);
      sl_cell->setValue(v);
      sl_cell->blockSignals(was);
    }
    if (v == prefs.cell) return;
    prefs.cell = v;
    for (auto& [key, card] : cards)
      if (card) card->set_cell(v);
    _relayout_grid();
  });
}

void RevirAzoDialog::_relayout_grid() {
  const int cell_w = px(prefs.cell) + px(12);
  const int avail = scroll->isVisible() ? scroll->viewport()->width() : stack->width();
  const int cols = grid_columns(avail, cell_w, px(8));
  for (const auto& [grid, alts] : {std::pair{grid_main, false}, std::pair{grid_alts, true}}) {
    const std::vector<std::string> keys = _keys(alts);
    for (const std::string& key : keys)
      if (auto it = cards.find(key); it != cards.end() && it->second) grid->removeWidget(it->second);
    int i = 0;
    for (const std::string& key : keys) {
      auto it = cards.find(key);
      if (it == cards.end() || !it->second) continue;
      grid->addWidget(it->second, i / cols, i % cols, Qt::AlignLeft | Qt::AlignTop);
      ++i;
    }
    for (int c = 0; c <= cols; ++c) grid->setColumnStretch(c, 0);
    grid->setColumnStretch(cols, 1);
  }
}

void RevirAzoDialog::_reflow_head() {
  if (!pg_view || !head_row || head_row->count() < 2) return;
  if (!pg_view->is_icon_only()) _view_full_w = pg_view->sizeHint().width();
  const int full = _view_full_w.value_or(0);
  if (full == 0) return;
  int need = full + head_row->spacing() * (head_row->count() - 1) + px(4) + px(6);
  for (QWidget* w : std::initializer_list<QWidget*>{lbl_title, lbl_sub, sw_follow, ic_follow, lbl_follow})
    need += w->sizeHint().width();
  const QMargins m = layout()->contentsMargins();
  const int room = width() - m.left() - m.right();
  pg_view->set_icon_only(need > room);
  pg_view->setMinimumWidth(pg_view->sizeHint().width());
}

void RevirAzoDialog::resizeEvent(QResizeEvent* event) noexcept {
  detail::guarded("resize", [&] {
    QDialog::resizeEvent(event);
    _reflow_head();
    if (prefs.view == "grid" && !cards.empty()) defer(this, 0, [this] { _relayout_grid(); });
  });
}

}  // namespace orvex_revirazo_ui
