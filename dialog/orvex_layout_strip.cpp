// The preview action strip: where it stands in three-column mode and whether its buttons show
// their labels or only their icons, and how tall.
#include "dialog/orvex_layout_frame_p.h"

#include "ui_base/orvex_data.h"

#include <algorithm>

namespace orvex_layout {

namespace D = orvex_data;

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

StripFit strip_fit(ResponsiveTable& table, const ResponsiveSignature& now, int slack, const StripFitInput& in) {
  StripFit out;
  out.by_width = responsive_decide(table, "strip", in.label_need, D::px(D::ACTION_STRIP_W), now, slack);
  out.icon_only = out.by_width || (in.side3 && in.preview_visible);
  out.icon_h = D::px(STRIP_ICON_ONLY_H);
  const bool beside = in.preview_visible && (in.side3 || !in.three);
  if (beside) {
    const int n = in.shown;
    const int gaps = std::max(n - 1, 0) * in.spacing;
    const int labelled = n * D::px(STRIP_LABEL_H) + gaps;
    out.icon_only = out.icon_only || responsive_decide(table, "strip_h", labelled, in.box_h, now, slack);
    if (n > 0) out.icon_h = std::max(std::min(floor_div(in.box_h - gaps, n), out.icon_h), D::px(STRIP_ICON_MIN_H));
  }
  return out;
}

}  // namespace orvex_layout
