// The wide-or-compact rule shared by every fitting decision of the main dialog, and the 64-bit
// scaling that keeps stored widths from overflowing.
#include "dialog/orvex_layout_frame_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <cmath>

namespace orvex_layout {

bool responsive_decide(ResponsiveTable& table, std::string_view key, long long need, long long avail,
                       const ResponsiveSignature& now, int slack) {
  auto it = table.find(key);
  const ResponsiveEntry last = it == table.end() ? ResponsiveEntry{now, false} : it->second;
  if (avail <= 0) return last.compact;  // no width yet: keep the last form, record nothing
  const long long margin = last.compact && last.signature == now ? slack : 0;
  const bool compact = need > avail - margin;
  if (it == table.end()) table.emplace(std::string(key), ResponsiveEntry{now, compact});
  else it->second = {now, compact};
  return compact;
}

long long px_wide(long long value) {
  const double s = orvex_data::ui_scale();
  if (s == 1.0 || (value >= -1 && value <= 1)) return value;
  const double magnitude = std::trunc(std::fabs(static_cast<double>(value)) * s + 0.5);
  return static_cast<long long>(value < 0 ? -magnitude : magnitude);
}

bool DialogLayoutMixin::_responsive_state(const std::string& key, int need, int avail) {
  const ResponsiveSignature now{layout_density_profile(), orvex_i18n::get_lang()};
  return responsive_decide(_responsive_states, key, need, avail, now, orvex_data::px(RESPONSIVE_SLACK));
}

std::map<std::string, bool> DialogLayoutMixin::responsive_states() {
  std::map<std::string, bool> out;
  for (const auto& [key, entry] : _responsive_states) out.emplace(key, entry.compact);
  return out;
}
}  // namespace orvex_layout
