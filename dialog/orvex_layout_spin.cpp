// Spin boxes sized to their widest text.
#include "dialog/orvex_layout_frame_p.h"

#include "ui_base/orvex_data.h"

#include <cmath>

namespace orvex_layout {

int spin_width(int text_advance, double floor) {
  const int needed = text_advance + orvex_data::px(30);  // frame and padding
  const int least = orvex_data::px(std::trunc(floor));
  return needed > least ? needed : least;
}

}  // namespace orvex_layout
