// The preview and its action strip: whether the preview (or the centred board) shows, where the
// strip stands, whether its buttons show their labels or only their icons, and how tall.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/orvex_layout_p.h"

#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace orvex_layout {

namespace D = orvex_data;
using detail_::C;
using detail_::tr;

int strip_side3_need(int detail_w) {
  const int inner = std::max(detail_w - D::px(2 * D::DETAIL_PAD + D::SB_WIDTH) - 2, D::px(120));
  return std::min(D::px(D::PREVIEW_MAX_H), height_16_9(inner));
}

namespace {
int floor_div(int a, int b) {
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

StripFit strip_fit(const Decide& decide, const StripFitInput& in) {
  StripFit out;
  out.by_width = decide("strip", in.label_need, D::px(D::ACTION_STRIP_W));
  out.icon_only = out.by_width || (in.side3 && in.preview_visible);
  out.icon_h = D::px(DialogLayoutMixin::STRIP_ICON_ONLY.second);
  const bool beside = in.preview_visible && (in.side3 || !in.three);
  if (beside) {
    const int n = in.shown;
    const int gaps = std::max(n - 1, 0) * in.spacing;
    const int labelled = n * D::px(DialogLayoutMixin::STRIP_LABEL_H) + gaps;
    out.icon_only = out.icon_only || decide("strip_h", labelled, in.box_h);
    if (n > 0) out.icon_h = std::max(std::min(floor_div(in.box_h - gaps, n), out.icon_h), D::px(DialogLayoutMixin::STRIP_ICON_MIN_H));
  }
  return out;
}

// ---- The mixin's strip operations ----------------------------------------------------------------

namespace {
constexpr std::array<const char*, 6> kStripNames{"btn_view_camera",  "btn_update_preview", "btn_test_render",
                                                 "btn_goto_ai",      "btn_zoom_preview",   "btn_toggle_preview"};
constexpr int kMaxSize = 16777215;  // Qt's widget size limit
}  // namespace

std::vector<QToolButton*> DialogLayoutMixin::_strip_buttons() {
  std::vector<QToolButton*> out;
  for (const char* name : kStripNames)
    if (auto* b = layout_view().opt<QToolButton>(name)) out.push_back(b);
  for (QToolButton* b : _strip_extra()) out.push_back(b);
  return out;
}

// The edit mode's extra is its edit-image button while that is not hidden; the layout reads it
// from the member table, as the edit mode module stands above this one.
std::vector<QToolButton*> DialogLayoutMixin::_strip_extra() {
  auto* edit = layout_view().opt<QToolButton>("btn_edit_image");
  if (!edit || edit->isHidden()) return {};
  return {edit};
}

QWidget* DialogLayoutMixin::_center_box() {
  LegacyWidgetView& v = layout_view();
  auto* board = v.opt<QWidget>("set_board");
  if (board && layout_center_board_on()) return board;
  return v.opt<QWidget>("preview");
}

int DialogLayoutMixin::_three_col_cap_h(int strip_h) {
  LegacyWidgetView& v = layout_view();
  auto* scroll = v.req<QScrollArea>("prop_scroll");
  auto* preview = v.req<QWidget>("preview");
  QWidget* content = scroll->widget();
  const int offset = content ? preview->mapTo(content, QPoint(0, 0)).y() : 0;
  int cap = scroll->viewport()->height() - offset - strip_h - D::px(D::DETAIL_PAD);
  if (_note_panel_wanted() || (layout_edit_on() && v._selected_cam_handle)) {
    auto* title = v.opt<QWidget>("lbl_note_title");
    cap -= D::px(D::NOTE_EDIT_MIN_H + 4 + D::DETAIL_PAD) + (title ? title->sizeHint().height() : 0) + D::px(4);
  }
  return cap;
}

bool DialogLayoutMixin::_decide_strip_side3(int detail_w) {
  if (!_preview_visible) return false;
  const int need = strip_side3_need(detail_w);
  const int room = _three_col_cap_h(D::px(STRIP_LABEL_H) + D::px(8));
  return _responsive_state("strip_side3", need, std::max(room, 1));
}

void DialogLayoutMixin::_apply_preview_visibility(bool visible) {
  LegacyWidgetView& v = layout_view();
  _preview_visible = visible;
  auto* board = v.opt<QWidget>("set_board");
  const bool centred = board && layout_center_board_on();
  auto* preview = v.req<orvex_widgets::HeroPreviewBox>("preview");
  preview->setVisible(_preview_visible && !centred);
  if (board) board->setVisible(_preview_visible && centred);
  auto* zoom = v.req<QToolButton>("btn_zoom_preview");
  zoom->setVisible(_preview_visible && !layout_edit_on());
  auto* actions = v.req<QBoxLayout>("preview_actions");
  const bool under = _three_columns && !_strip_side3;
  actions->setDirection(_preview_visible && !under ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  actions->setStretch(0, _preview_visible ? 1 : 0);
  auto* toggle = v.req<QToolButton>("btn_toggle_preview");
  toggle->setIcon(orvex_widgets::action_icon(_preview_visible ? "image" : "image_off", C("text"), 15));
  zoom->setText(tr(centred ? "btn_expand_board" : "btn_zoom_preview"));
  zoom->setToolTip(tr(centred ? "tt_expand_board" : "tt_zoom_preview"));
  _on_preview_image_changed(preview->has_image());
  if (centred) toggle->setText(tr(_preview_visible ? "btn_hide_board" : "btn_show_board"));
  else toggle->setText(tr(_preview_visible ? "btn_hide_preview" : "btn_show_preview"));
  for (QToolButton* b : _strip_buttons()) _apply_strip_style(b);
  _reflow_strip_fit();
  v.req<QBoxLayout>("preview_row")->invalidate();
}

void DialogLayoutMixin::_reflow_strip_fit() {
  LegacyWidgetView& v = layout_view();
  if (!v.opt<QToolButton>("btn_toggle_preview")) return;
  const std::vector<QToolButton*> buttons = _strip_buttons();
  int need = 0;
  int shown = 0;
  for (QToolButton* b : buttons) {
    b->ensurePolished();  // its style sheet and font apply before it is measured
    need = std::max(need, b->fontMetrics().horizontalAdvance(b->text()) + D::px(6));
    if (!b->isHidden()) ++shown;
  }
  auto* actions = v.opt<QBoxLayout>("preview_actions");
  QWidget* box = _center_box();
  const auto decide = [this](const std::string& key, int need, int avail) {
    return _responsive_state(key, need, avail);
  };
  const StripFit fit = strip_fit(decide, {.label_need = need,
                                  .preview_visible = _preview_visible,
                                  .three = _three_columns,
                                  .side3 = _strip_side3,
                                  .shown = shown,
                                  .spacing = actions ? actions->spacing() : 0,
                                  .box_h = box ? box->height() : 0});
  _strip_icon_by_width = fit.by_width;
  if (fit.icon_only != _strip_icon_only || _strip_icon_h != fit.icon_h) {
    _strip_icon_only = fit.icon_only;
    _strip_icon_h = fit.icon_h;
    for (QToolButton* b : buttons) _apply_strip_style(b);
  }
  _sync_strip_tooltips();
}

void DialogLayoutMixin::_apply_strip_style(QToolButton* button) {
  button->setMinimumSize(0, 0);
  button->setMaximumSize(kMaxSize, kMaxSize);
  if (_strip_icon_only) {
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (_preview_visible)
      button->setFixedSize(D::px(STRIP_ICON_ONLY.first),
                           _strip_icon_h && *_strip_icon_h ? *_strip_icon_h : D::px(STRIP_ICON_ONLY.second));
    else
      button->setFixedSize(D::px(D::HIT_TARGET_MIN), D::px(26));
  } else if (_preview_visible) {
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(D::px(D::ACTION_STRIP_W), D::px(STRIP_LABEL_H));
  } else {
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedHeight(D::px(26));
  }
}

void DialogLayoutMixin::_sync_strip_tooltips() {
  for (QToolButton* b : _strip_buttons()) {
    const QString label = b->text();
    const QString prefix = label + QStringLiteral(" \u2014 ");
    QString tip = b->toolTip();
    if (tip.startsWith(prefix)) tip = tip.mid(prefix.size());  // the owner's plain tip
    else if (tip == label) tip.clear();  // the label standing in for an empty tip, set here before
    if (!_strip_icon_only) b->setToolTip(tip);
    else b->setToolTip(tip.isEmpty() ? label : prefix + tip);
  }
}

}  // namespace orvex_layout
