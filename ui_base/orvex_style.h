// Style-sheet builders of the plug-in's own selector controls: underline tabs, segmented
// controls, value chips and small pills, and the text colours of their idle and chosen items.
//
// Every colour comes from orvex_data::COLORS and every font size from orvex_data::FONTS, read
// at each call. Lengths are design pixels except the height clauses, which come device-marked
// from orvex_data::qss_inner_height; callers pass every sheet through orvex_data::qss.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace orvex_style {

inline constexpr int TAB_H = 32;          // outer tab height, comfortable density
inline constexpr int TAB_H_COMPACT = 28;  // outer tab height, compact density
inline constexpr int TAB_PAD = 12;        // left and right padding of a tab
inline constexpr int TAB_LINE = 2;        // thickness of the line under a tab
inline constexpr int SEG_ITEM_H = 24;     // default outer height of a segment item
inline constexpr int PILL_PAD_V = 2;
inline constexpr int PILL_PAD_H = 9;
inline constexpr int PILL_RADIUS = 10;
inline constexpr std::array<std::string_view, 4> KINDS{"tab", "segment", "value", "action"};

int tab_height(bool compact = false);

// Checkable buttons styled as underline tabs; the chosen state is :checked.
QString tab_qss(const QString& sel, bool compact = false);
// The QTabWidget of that object name, its pane and its tabs; the chosen state is :selected.
QString tabbar_qss(const QString& widget_name, bool compact = false);
// A segmented control: the track rule and the item rules. An empty `font` means font size s.
QString segment_qss(const QString& track_sel, const QString& item_sel, int item_h = SEG_ITEM_H, int pad = 12,
                    const QString& font = QString(), int round_track = 7, int round_item = 5);
// A checkable value chip of fixed height. Without `base_bg` the background is colour footer
// (an empty text is used as given); `extra` is declaration text inserted as it stands.
QString value_qss(const QString& sel, int height, int radius, int pad, const QString& font = QString(),
                  const std::optional<QString>& base_bg = std::nullopt, bool chosen_bold = true,
                  const QString& extra = QString());
// A small checkable pill that can be dimmed (dynamic property orxDim = true).
QString pill_qss(const QString& sel);

// Colour text of a chosen / idle item of a control kind (any text is accepted).
QString chosen_text_color(std::string_view kind);
QString idle_text_color(std::string_view kind);

}  // namespace orvex_style
