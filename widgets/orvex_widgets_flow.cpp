// The flow layout: items left to right, wrapped into rows at the width the layout is given.
#include "widgets/orvex_widgets.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvex_widgets {

namespace {

constexpr int NON_WIDGET_MAX_W = 16777215;  // Qt's largest widget size
constexpr int BREAK_AFTER_BELOW_W = 600;    // design pixels

bool flag(const QWidget* w, const char* name) { return w != nullptr && w->property(name).toBool(); }

struct Row {
  std::vector<QLayoutItem*> items;
  int used_w = 0;
};

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int margin, int spacing, bool justify)
    : QLayout(parent), _hSpace(px(spacing)), _vSpace(px(spacing)), _justify(justify) {
  const int m = px(margin);
  setContentsMargins(m, m, m, m);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _itemList.push_back(item); }

void FlowLayout::insertWidget(int index, QWidget* widget) {
  addWidget(widget);
  QLayoutItem* item = _itemList.back();
  _itemList.pop_back();
  const int at = std::clamp(index, 0, count());
  _itemList.insert(_itemList.begin() + at, item);
  invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? _itemList[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = _itemList[static_cast<std::size_t>(index)];
  _itemList.erase(_itemList.begin() + index);
  return item;
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, false);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _itemList) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::_effective_item_size(const QLayoutItem& item) {
  return item.sizeHint().expandedTo(item.minimumSize()).boundedTo(item.maximumSize());
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
  const QMargins m = contentsMargins();
  const QRect r = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  const int width = r.width();

  // Pass 1: break the items into rows.
  std::vector<Row> rows;
  Row open;
  int row_w = 0;
  auto close_open = [&] {
    if (!open.items.empty()) {
      open.used_w = row_w - _hSpace;
      rows.push_back(std::move(open));
    }
    open = Row{};
    row_w = 0;
  };
  for (QLayoutItem* item : _itemList) {
    QWidget* w = item->widget();
    if (w != nullptr && !w->isVisibleTo(w->parentWidget())) continue;
    const int iw = _effective_item_size(*item).width();
    if (flag(w, "full_row")) {
      close_open();
      rows.push_back(Row{{item}, width});
      continue;
    }
    if (row_w + iw > width && !open.items.empty()) {
      close_open();
      open.items.push_back(item);
      row_w = iw + _hSpace;
      continue;
    }
    open.items.push_back(item);
    row_w += iw + _hSpace;
    if (flag(w, "break_after") && width < px(BREAK_AFTER_BELOW_W)) close_open();
  }
  close_open();

  // Pass 2: place the rows.
  int y = r.y();
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const Row& row = rows[n];
    const int spare = width - row.used_w;
    double extra = 0.0;
    if (_justify && !row.items.empty() && n + 1 < rows.size())
      extra = std::max(0.0, static_cast<double>(spare) / static_cast<double>(row.items.size()));
    int line_h = 0;
    for (const QLayoutItem* item : row.items) line_h = std::max(line_h, _effective_item_size(*item).height());
    double x = r.x();
    for (QLayoutItem* item : row.items) {
      QWidget* w = item->widget();
      const QSize s = _effective_item_size(*item);
      double target_w = std::min(s.width() + extra, static_cast<double>(w ? w->maximumWidth() : NON_WIDGET_MAX_W));
      if (flag(w, "full_row")) target_w = width;
      if (!testOnly) {
        const double dy = std::max(0.0, (line_h - s.height()) / 2.0);
        item->setGeometry(QRect(static_cast<int>(x), static_cast<int>(y + dy), static_cast<int>(target_w),
                                s.height()));
      }
      x += target_w + _hSpace;
    }
    y += line_h + _vSpace;
  }
  // From the top margin over the rows (spacing only between them) to the bottom margin.
  const int rows_h = rows.empty() ? 0 : y - _vSpace - r.y();
  return std::max(0, m.top() + rows_h + m.bottom());
}

}  // namespace orvex_widgets
