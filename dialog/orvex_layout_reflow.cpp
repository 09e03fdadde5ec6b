// The body reflow's preview size: the room beside the action strip and a 16:9 preview fitted
// into it, capped by the layout's height rules.
#include "dialog/orvex_layout_frame_p.h"

#include "ui_base/orvex_data.h"

#include <algorithm>
#include <cmath>

namespace orvex_layout {

namespace D = orvex_data;

int height_16_9(long long w) { return static_cast<int>(std::nearbyint(static_cast<double>(w) * 9.0 / 16.0)); }

PreviewFit preview_fit(const PreviewInput& in) {
  const int strip_w = in.side3 || in.icon_by_width ? STRIP_ICON_ONLY_W : D::ACTION_STRIP_W;
  const int strip_room = in.three && !in.side3 ? 0 : strip_w + 8;
  const int room_w = std::max(D::px(120), in.detail_w - D::px(2 * D::DETAIL_PAD + strip_room + D::SB_WIDTH) - 2);
  int width = room_w;
  int height = 0;
  if (in.narrow) {
    width = std::min(width, D::px(D::PREVIEW_MAX_W_NARROW));
    height = height_16_9(width);
  } else {
    const int cap = in.three ? in.cap3 : static_cast<int>(std::nearbyint(in.dialog_h * D::PREVIEW_MAX_H_RATIO));
    const int ideal = height_16_9(width);
    const int floor_h = std::min(ideal, D::px(D::PREVIEW_MAX_H));
    if (in.three) {
      height = std::max(cap, floor_h);  // may grow taller than 16:9, up to the column's room
    } else {
      height = std::max(floor_h, std::min(ideal, cap));
      if (height < ideal) width = static_cast<int>(std::nearbyint(height * 16.0 / 9.0));
    }
  }
  return {room_w, width, height};
}

}  // namespace orvex_layout
