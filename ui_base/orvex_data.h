// Design tokens, the UI scale with its device style sheets, and the icon pixmaps.
//
// The tokens are compile-time constants. LOG_PREFIX and DEBUG_VERBOSE belong to the log
// (foundation/orvex_log_tokens.h) and are offered here under the same names. The operations below the
// tokens use Qt (scale, style sheets, pixmaps); they are defined in the ui_base library, and
// this header only forward-declares the Qt types they take, so including it pulls in no Qt.
//
// Sizes are design pixels (the size at a UI scale of 1.0, 96 logical dots per inch); `px`
// and `qss` turn them into device pixels where they are used. Font sizes are points and are
// never scaled.
#pragma once

#include "core/orx_error.h"
#include "foundation/orvex_log_tokens.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPixmap;
class QString;

namespace orvex_data {

// ---- Switches and names -----------------------------------------------------------------

using orvex_log::DEBUG_VERBOSE;
using orvex_log::LOG_PREFIX;
// Off: the LightMix chip of a camera's recipe dots and the LightMix menu entries stay hidden.
inline constexpr bool FEATURE_LIGHTMIX = false;
inline constexpr const char* UI_DENSITY_COMFORTABLE = "comfortable";
inline constexpr const char* UI_DENSITY_COMPACT = "compact";

// ---- Ordered token tables -----------------------------------------------------------------

struct Token {
  std::string_view key;
  const char* value;
};

// An immutable table from text key to text value, in a fixed order, looked up by key.
template <std::size_t N>
struct TokenMap {
  std::array<Token, N> rows;

  // The value of `key`; orx::KeyError when the table has no such key.
  const char* at(std::string_view key) const {
    if (const char* v = get(key)) return v;
    throw orx::KeyError("'" + std::string(key) + "'");
  }
  const char* operator[](std::string_view key) const { return at(key); }
  // The value of `key`, or null.
  constexpr const char* get(std::string_view key) const noexcept {
    for (const Token& t : rows)
      if (t.key == key) return t.value;
    return nullptr;
  }
  constexpr bool contains(std::string_view key) const noexcept { return get(key) != nullptr; }
  static constexpr std::size_t size() noexcept { return N; }
  constexpr auto begin() const noexcept { return rows.begin(); }
  constexpr auto end() const noexcept { return rows.end(); }
};

template <std::size_t N>
constexpr TokenMap<N> token_map(const Token (&rows)[N]) {
  TokenMap<N> m{};
  for (std::size_t i = 0; i < N; ++i) m.rows[i] = rows[i];
  return m;
}

// Colour roles. `on_primary` / `on_tint` are the text colours on a `primary` / `primary_tint`
// surface; `dot_*` colour a camera's recipe dots; `seg_*` serve segmented controls, `tab_on`
// the chosen tab.
inline constexpr auto COLORS = token_map({
    {"bg_main", "#3c3c3c"},         {"bg_dark", "#323232"},
    {"bg_light", "#5a5a5a"},        {"bg_hover", "#6a6a6a"},
    {"border", "#555555"},          {"border_focus", "#4db6ac"},
    {"text", "#e0e0e0"},            {"text_secondary", "#dcdcdc"},
    {"text_muted", "#a0a0a0"},      {"text_disabled", "#808080"},
    {"primary", "#4db6ac"},         {"primary_dark", "#2f8f87"},
    {"primary_hover", "#5ec4ba"},   {"primary_pressed", "#3d9e94"},
    {"primary_light", "#80cbc4"},   {"on_primary", "#0f2524"},
    {"primary_tint", "#2f4544"},    {"on_tint", "#e0f2f1"},
    {"tab_on", "#f2f2f2"},          {"seg_on", "#5a5a5a"},
    {"seg_on_edge", "#6e6e6e"},     {"seg_on_text", "#ffffff"},
    {"seg_hover", "#484848"},       {"card", "#424242"},
    {"card_selected", "#3a5452"},   {"pane_list", "#333333"},
    {"footer", "#2f2f2f"},          {"secondary", "#6a6a6a"},
    {"secondary_hover", "#7a7a7a"}, {"secondary_pressed", "#5a5a5a"},
    {"destructive", "#6a5050"},     {"destructive_hover", "#7a5a5a"},
    {"destructive_pressed", "#5a4040"}, {"selection", "#3d6a6a"},
    {"error", "#f44336"},           {"warning", "#ffa500"},
    {"preview_bg", "#282828"},      {"dot_env", "#FFA726"},
    {"dot_vis", "#42A5F5"},         {"dot_lm", "#AB47BC"},
});

// Font sizes in points, with their unit.
inline constexpr auto FONTS = token_map({
    {"hero", "46pt"}, {"header", "24pt"}, {"xl", "18pt"}, {"l", "10pt"}, {"m", "9pt"}, {"s", "8pt"},
});

// The camera-group palette (the group menu draws its swatches from it).
inline constexpr auto GROUP_COLORS = token_map({
    {"red", "#e5534b"},   {"orange", "#f0883e"}, {"yellow", "#e3b341"}, {"green", "#57ab5a"},
    {"cyan", "#39c5cf"},  {"blue", "#539bf5"},   {"purple", "#b083f0"}, {"pink", "#e275ad"},
});

// ---- Sizes --------------------------------------------------------------------------------

// Control heights per density profile.
inline constexpr int CONTROL_H_COMFORTABLE = 28;
inline constexpr int CONTROL_H_COMPACT = 26;
inline constexpr int CTA_H_COMFORTABLE = 32;
inline constexpr int CTA_H_COMPACT = 30;
inline constexpr int ICON_BTN_H_COMFORTABLE = 26;
inline constexpr int ICON_BTN_H_COMPACT = 24;
inline constexpr int TOGGLE_H_COMFORTABLE = 24;
inline constexpr int TOGGLE_H_COMPACT = 22;
inline constexpr int PILL_H_COMFORTABLE = 24;
inline constexpr int PILL_H_COMPACT = 22;

inline constexpr int HIT_TARGET_MIN = 28;  // smallest clickable size of a control
inline constexpr int LANG_SWITCH_W = 64;

// Corner radii, with their unit.
inline constexpr const char* RADIUS_CONTROL = "6px";
inline constexpr const char* RADIUS_CARD = "8px";
inline constexpr const char* RADIUS_MICRO = "3px";
inline constexpr const char* RADIUS_SCROLLBAR = "4px";
inline constexpr const char* RADIUS_PROGRESS = "2px";
inline constexpr const char* RADIUS = RADIUS_CONTROL;

// Main dialog window.
inline constexpr int WINDOW_PREF_W = 660;
inline constexpr int WINDOW_PREF_H = 620;
inline constexpr int WINDOW_COMPACT_PREF_W = 460;
inline constexpr int WINDOW_COMPACT_PREF_H = 680;
inline constexpr int WINDOW_MIN_W = 380;
inline constexpr int WINDOW_MIN_H = 480;
inline constexpr double WINDOW_INITIAL_MAX_W_RATIO = 0.94;
inline constexpr double WINDOW_INITIAL_MAX_H_RATIO = 0.92;
inline constexpr int COMPACT_SCREEN_MAX_NORMALIZED_H = 1200;
inline constexpr int COMPACT_SCREEN_MAX_LOGICAL_H = 900;
inline constexpr int SCREEN_REFLOW_DELAY_MS = 80;
inline constexpr int RESPONSIVE_REFLOW_DELAY_MS = 40;
inline constexpr int RESIZE_SETTLE_REDRAW_DELAY_MS = 200;

// Main dialog layout.
inline constexpr int LIST_PANE_W = 248;
inline constexpr int LIST_PANE_W_WIDE = 360;
inline constexpr double LIST_PANE_MAX_RATIO = 0.45;
inline constexpr int NARROW_LAYOUT_MAX_W = 620;
inline constexpr int NARROW_LIST_H = 260;
inline constexpr int NARROW_LIST_MIN_H = 120;
inline constexpr int PREVIEW_MAX_W = 304;
inline constexpr int PREVIEW_MAX_H = 171;
inline constexpr int PREVIEW_MAX_W_NARROW = 520;
inline constexpr double PREVIEW_MAX_H_RATIO = 0.5;
inline constexpr int PREVIEW_COL_MIN_W = 545;
inline constexpr int DETAIL_MIN_W = 370;
inline constexpr int DETAIL_PAD = 12;
inline constexpr int THREE_COL_MIN_W = 1180;
inline constexpr int SETTINGS_COL_W = 460;
inline constexpr int SETTINGS_COL_MIN_W = 370;
inline constexpr int SETTINGS_COL_MAX_W = 620;
inline constexpr int NOTE_EDIT_MIN_H = 96;
inline constexpr int COLUMN_HANDLE_W = 6;
inline constexpr int ACTION_STRIP_W = 68;
inline constexpr int SECTION_LABEL_W = 84;
inline constexpr int SB_WIDTH = 11;  // scroll-bar thickness, also in DARK_STYLE

// ---- Action icons -------------------------------------------------------------------------

// Action name (lower case) -> Lucide icon file name without ".svg". Several actions share icons.
inline constexpr auto LUCIDE_ACTION_ICON_MAP = token_map({
    {"add", "plus"},
    {"view", "eye"},
    {"capture", "camera"},
    {"thumb", "image-plus"},
    {"zoom", "maximize-2"},
    {"image", "image"},
    {"image_off", "image-off"},
    {"expand", "chevron-down"},
    {"collapsed", "chevron-right"},
    {"bulk", "square-check-big"},
    {"refresh", "refresh-cw"},
    {"list", "list"},
    {"grid", "layout-grid"},
    {"gear", "settings"},
    {"folder", "folder-open"},
    {"browse", "folder-search"},
    {"ratio_lock", "link-2"},
    {"ratio_free", "link-2-off"},
    {"render", "play"},
    {"stop", "circle-stop"},
    {"pause", "pause"},
    {"tree_open", "panel-left-open"},
    {"pin", "pin"},
    {"test_render", "zap"},
    {"close", "x"},
    {"more", "ellipsis"},
    {"search", "search"},
    {"delete", "trash-2"},
    {"revirazo", "sparkles"},
    {"key", "key-round"},
    {"download", "download"},
    {"site", "external-link"},
    {"report", "clipboard-copy"},
    {"logs", "file-text"},
    {"window", "app-window"},
    {"follow", "monitor"},
    {"prev", "chevron-left"},
    {"next", "chevron-right"},
    {"check", "check"},
    {"note", "sticky-note"},
    {"layer", "layers"},
    {"object", "box"},
    {"light", "lightbulb"},
    {"warning", "triangle-alert"},
    {"anchor", "anchor"},
    {"ai_render", "wand-sparkles"},
    {"write", "pen-line"},
    {"send", "send"},
    {"share", "share-2"},
    {"import_ai", "image-down"},
    {"redo", "rotate-ccw"},
    {"ai_hub", "layout-dashboard"},
    {"copy", "copy"},
    {"comment", "message-square"},
    {"to_fix", "message-square-warning"},
    {"suggest", "sparkles"},
    {"follow_project", "undo-2"},
    {"sun", "sun"},
    {"brief", "file-pen-line"},
    {"rename", "pencil"},
    {"lock", "lock"},
    {"unlock", "lock-open"},
    {"state_ok", "circle-check"},
    {"state_drawing", "loader-circle"},
    {"state_wait", "clock"},
    {"state_redo", "circle-alert"},
    {"state_none", "circle-dashed"},
    {"state_own", "diamond"},
    {"step_now", "circle-dot"},
    {"step_fail", "circle-x"},
    {"set_arrow", "arrow-right"},
    {"brush", "brush"},
    {"eraser", "eraser"},
    {"rect", "square"},
    {"undo", "undo-2"},
    {"shrink", "minimize-2"},
});

// ---- Qt-using operations (ui_base library) -------------------------------------------------

// Runs the module's load step (the dialog style sheet, the pixel pattern, empty caches)
// unless it already ran.
void load();

// The style sheet every top-level window of the plug-in applies, always as
// setStyleSheet(qss(DARK_STYLE())). Holds colours, fonts and radii; other sizes are design pixels.
const QString& DARK_STYLE();

// Device markers: text between them is already in device pixels and `qss` leaves it alone.
inline constexpr const char* QSS_DEVICE_START = "/*orx:device*/";
inline constexpr const char* QSS_DEVICE_END = "/*orx:end*/";

// The UI scale, 1.0 to 3.0: measured once on the primary screen (only while Qt does not scale
// by itself) and kept. Before an application with a primary screen exists it is 1.0, unkept.
double ui_scale();
void reset_ui_scale();
// The scale for a screen's device pixel ratio and logical dots per inch (0 counts as 1.0 / 96).
double scale_for_screen(double device_pixel_ratio, double logical_dpi);

// Design pixels -> device pixels. Lengths of 1 and below are never enlarged; at scale 1.0 a
// fraction goes to the nearest whole number, halves to even. orx::ValueError for NaN/infinity.
int px(double value);
// Device pixels -> design pixels (halves to even; at scale 1.0 the fraction is dropped).
int unpx(double value);

// Scales every pixel length of a style sheet outside device-marked parts; the result is one
// marked part, so it may pass through again unchanged. At scale 1.0 the text is returned as is.
QString qss(const QString& text);
// Marks text that is already in device pixels (unchanged at scale 1.0).
QString device_qss(const QString& text);
// Marked "min-height:Npx; max-height:Npx;" with N = px(outer) - 2 * border (border in device px).
QString qss_inner_height(double outer, double border = 1);
// Marked padding and fixed inner width and height of a square button.
QString square_button_constraints(double size, double border = 0);
// Every pixel length of `text` scaled (lengths of magnitude 1 and below stay as written).
QString _scale_qss_px(const QString& text);

// The pixmap of an action's Lucide icon, recoloured to `color`, `size` logical pixels square,
// drawn at device pixel ratio 2; a null pixmap when the icon cannot be had (the caller draws its
// own fallback). Results and failures are kept per icon, colour and whole size.
QPixmap lucide_pixmap(const QString& action_name, const QString& color, double size);
// The folder holding "lucide" (and the plug-in's other icon folders); may name a missing folder,
// empty when there is nothing to try.
QString _icon_root();
// A fixed icon root (empty: search again); empties the icon cache.
void set_icon_root(const QString& path);
// The one console line about where icons come from, at most once per run.
void _log_icon_source(bool is_lucide, const QString& detail);

// The host's module search path, which the icon root search also tries. A host gives it;
// without one the list is empty.
void set_module_search_path(std::vector<std::string> entries);

// ---- Test seams ---------------------------------------------------------------------------

void set_ui_scale_for_tests(double scale);
// The file of this module's code for the icon root search; no value restores the real one,
// an empty text means "not known".
void set_module_file_for_tests(std::optional<std::string> path);

}  // namespace orvex_data
