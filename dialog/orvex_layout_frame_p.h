// The arithmetic of the main dialog's fitting, apart from its widgets: the wide-or-compact rule
// with its hysteresis, the column plan, the preview size of the body reflow, the strip decisions
// and the spin box width. The layout mixin's operations measure their widgets, call these and
// apply the answers; tests call them directly at any UI scale.
#pragma once

#include "dialog/orvex_layout.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvex_layout {

// ---- Wide-or-compact rule ----------------------------------------------------------------------

// How texts and controls are measured: (density profile or none, language code).
using ResponsiveEntry = DialogLayoutMixin::ResponsiveEntry;
using ResponsiveSignature = decltype(ResponsiveEntry::signature);
using ResponsiveTable = decltype(DialogLayoutMixin::_responsive_states);

// One decision of `key`: compact when `need` exceeds `avail` (less the hysteresis `slack` while
// the key was compact under the same signature). An `avail` of 0 or less answers the last flag
// and records nothing.
bool responsive_decide(ResponsiveTable& table, std::string_view key, long long need, long long avail,
                       const ResponsiveSignature& now, int slack);

// ---- Scaled sizes without overflow -----------------------------------------------------------

// `px` of a whole design size in 64 bits: stored or dragged widths may lie far outside int once
// scaled; callers clamp the answer.
long long px_wide(long long value);

// ---- Column plan ---------------------------------------------------------------------------------

// The stored widths of one density profile, unscaled; none = not stored.
struct ColumnPrefs {
  std::optional<long long> list_w, settings_w;
};

struct ColumnPlanInput {
  int width = 0;                       // the dialog's width
  bool narrow = false;
  bool scene_empty = false;
  std::optional<int> list_w_dev;       // the list width the reflow fixed last
  ColumnPrefs prefs;
  std::optional<int> last_dragged;     // 0 list handle, 1 settings handle
};

struct ColumnSplit {
  int list_w = 0;
  int settings_w = 0;
  bool three = false;
  bool operator==(const ColumnSplit&) const = default;
};

ColumnSplit column_plan(const ColumnPlanInput& in);

// A stored width as the plan reads it: none for 0, less than 0 or nothing.
std::optional<long long> usable_width(std::optional<long long> stored);

// ---- Preview size of the body reflow -------------------------------------------------------------

// The integer nearest to w × 9 / 16, a half going to the even neighbour.
int height_16_9(long long w);

struct PreviewInput {
  bool narrow = false;
  bool three = false;
  bool side3 = false;           // three columns, strip beside the preview
  bool icon_by_width = false;   // the strip is icon-only for lack of width
  int detail_w = 0;
  int dialog_h = 0;
  int cap3 = 0;                 // the three-column height cap (read only in three-column mode)
};

struct PreviewFit {
  int room_w = 0;   // the width beside the strip, before the narrow cap and any 16:9 reduction
  int width = 0;
  int height = 0;
  bool operator==(const PreviewFit&) const = default;
};

PreviewFit preview_fit(const PreviewInput& in);

// ---- Action strip ----------------------------------------------------------------------------------

// The 16:9 preview height (capped) of a column `detail_w` wide: the need of the "strip_side3"
// decision.
int strip_side3_need(int detail_w);

struct StripFitInput {
  int label_need = 0;          // widest label advance + px(6)
  bool preview_visible = true;
  bool three = false;
  bool side3 = false;
  int shown = 0;               // strip buttons not hidden
  int spacing = 0;             // spacing of the strip layout
  int box_h = 0;               // height of the centre box
};

struct StripFit {
  bool by_width = false;
  bool icon_only = false;
  int icon_h = 0;
};

// A wide-or-compact decision (key, need, avail) -> compact.
using Decide = std::function<bool(const std::string& key, int need, int avail)>;

// Decides "strip" and, while the strip stands beside the preview, "strip_h".
StripFit strip_fit(const Decide& decide, const StripFitInput& in);

// ---- Spin box width ----------------------------------------------------------------------------------

// The fixed width of a spin box whose widest text advances `text_advance` pixels, with the
// design floor `floor` (fraction dropped before scaling).
int spin_width(int text_advance, double floor);

}  // namespace orvex_layout
