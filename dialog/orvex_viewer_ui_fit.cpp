// The view bar's fitting to its width: the caption shows only when everything fits, the set
// segment and the file button move to a second row below the width of the first row, and the
// segmented control narrows its padding below its own normal width. The normal width is
// measured only under the normal sheet and cached, so that a tight bar decides from the cache
// and does not flip between the two sheets at one width.
#include "dialog/orvex_viewer_ui.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orvex_viewer_ui {

int ViewBar::_row1_need() {
  QStringList labels;
  for (const QString& kind : VIEW_KINDS) labels << buttons.at(kind)->text();
  const auto key = std::make_tuple(labels, btn_prev->isHidden(), frame->fontMetrics().height());
  if (_tight && !_need.contains(key)) _set_tight(false);
  if (!_tight) _need[key] = frame->sizeHint().width();
  return _need.at(key);
}

int ViewBar::_wraps_width(bool minimum) {
  const int spacing = _row->spacing();
  int width = minimum ? frame->minimumSizeHint().width() : _row1_need();
  if (!frame_set->isHidden())
    width += spacing + (minimum ? frame_set->minimumSizeHint().width() : frame_set->sizeHint().width());
  if (!btn_file->isHidden()) width += spacing + btn_file->width();
  return width;
}

void ViewBar::_fit_label() {
  const int spacing = _row->spacing();
  const int wraps = _wraps_width(false);
  const int w = width();
  lbl->setVisible(w >= lbl->sizeHint().width() + spacing + wraps);
  _set_two_rows(!frame_set->isHidden() && w > 0 && w < wraps);
  _set_tight(w > 0 && w < _row1_need());
}

void ViewBar::_set_tight(bool tight) {
  if (tight == _tight) return;
  _tight = tight;
  frame->setStyleSheet(_seg_sheets[tight ? 1 : 0]);
  updateGeometry();
}

void ViewBar::_set_two_rows(bool two) {
  if (two == _two_rows) return;
  _two_rows = two;
  const std::array<QWidget*, 2> moved{frame_set, btn_file};
  for (int i = 0; i < 2; ++i) {
    (two ? _row : _row2)->removeWidget(moved[i]);
    if (two) _row2->insertWidget(i, moved[i]);
    else _row->insertWidget(i + 2, moved[i]);
  }
  updateGeometry();
}

QSize ViewBar::minimumSizeHint() const {
  auto& self = const_cast<ViewBar&>(*this);  // the minimum widths read no cache
  const QSize size = frame->minimumSizeHint();
  if (!_two_rows) return {self._wraps_width(true), size.height()};
  const QSize second = frame_set->minimumSizeHint();
  const int w = std::max(second.width() + _row2->spacing() + btn_file->width(), size.width());
  const int h = size.height() + outer_->spacing() + std::max(btn_file->height(), second.height());
  return {w, h};
}

void ViewBar::resizeEvent(QResizeEvent* event) noexcept {
  QWidget::resizeEvent(event);
  try {
    _fit_label();
  } catch (const std::exception& e) {
    orvex_log::_err("Dang xem: view bar not fitted: " + orx::one_line_report(e));
  }
}

}  // namespace orvex_viewer_ui
