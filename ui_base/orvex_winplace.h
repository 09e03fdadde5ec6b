// Window placement on the desktop: which screen a window is on, how thick its frame is,
// frame-aware moves (the outer frame lands where asked, inside one screen's free area),
// the three standard placements (keep on screen, centre, beside a parent) and the memory
// of a window's place between runs (the WindowPlace record).
//
// Every rectangle is in Qt widget coordinates of the virtual desktop. Fixed sizes and
// stored places are design pixels, converted with px/unpx at the moment of use.
//
// The decisions are pure functions over plain geometry (`ScreenInfo`, QRect, QMargins),
// so they can be checked on any screen layout; the QWidget/QScreen operations gather the
// live values, call them and apply the result. All of it runs on the GUI thread.
#pragma once

#include "core/orx_json.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QApplication;
class QScreen;
class QWidget;

namespace orvex_winplace {

// Gap between a window placed beside its parent and the parent's frame (design pixels).
inline constexpr int BESIDE_GAP = 8;
// Largest frame margin accepted when margins are measured (design pixels); 0 is the smallest.
inline constexpr int FRAME_MARGIN_MAX_ = 80;

// What the placement needs to know of one screen.
struct ScreenInfo {
  std::string name;   // QScreen::name(); the only identity a screen keeps between runs
  QRect geometry;     // the whole screen
  QRect available;    // without task bars and docks
  double dpr = 1.0;   // device pixel ratio
};

// ---------------------------------------------------------------------------------------
// Pure geometry
// ---------------------------------------------------------------------------------------

// `rect` moved, and when `size` is true shrunk, into `area`. A rectangle larger than the
// area (possible only with `size` false) gets its left/top edge on the area's left/top edge.
QRect clamp_rect(const QRect& rect, const QRect& area, bool size = true);

// Frame thickness on each side (left, top, right, bottom) from a frame and its client
// rectangle, with Qt's inclusive right and bottom edges.
QMargins margins_between(const QRect& frame, const QRect& client);

// True when every side lies in [0, bound].
bool margins_within(const QMargins& m, int bound);

// The client rectangle that puts a window's frame on `frame`, never below `minimum`.
QRect client_for_frame(const QRect& frame, const QMargins& m, const QSize& minimum);

// Centre placement: `frame` (any position) centred on the parent's frame when that
// intersects `area`, else on the area; then clamped into the area. Returns the new frame.
QRect center_frame(QRect frame, const QRect& area, const std::optional<QRect>& parent_frame, bool size);

// Beside placement of `frame` next to `parent_frame` within `area`: right, left, shrunk
// right or left, or centred over the parent; then clamped into the area. `min_width` is the
// window's minimum client width, `gap` the gap in Qt pixels. Empty when the parent's frame
// does not touch the area (the caller centres instead).
std::optional<QRect> beside_frame(QRect frame, const QRect& area, const QRect& parent_frame,
                                  const QMargins& m, int min_width, int gap, bool size);

// Index of the first screen named exactly `name`; -1 for an empty name or no such screen.
int index_named(const std::vector<ScreenInfo>& screens, std::string_view name);

// The WindowPlace record of a window whose (normal) client geometry is `g` on `screen`:
// "screen", "x", "y", "max", and with `with_size` also "w", "h", all in design pixels
// relative to the screen's available area.
orx::Json place_record(const ScreenInfo& screen, const QRect& g, bool maximised, bool with_size);

// True when a record asks for a maximised window ("max" present and true).
bool place_maximised(const orx::Json& saved);

// Where a stored place puts a window: the screen (index into `screens`), the client size
// to resize to, and the frame to apply (already clamped into the screen's available area).
struct RestorePlan {
  int screen = -1;
  QSize client;
  QRect frame;
  bool maximise = false;
};

// Reads `saved` leniently. Empty when it is not a record, lacks "x" or "y", names no
// current screen, or holds a value that is not a whole number.
std::optional<RestorePlan> restore_plan(const orx::Json& saved, const std::vector<ScreenInfo>& screens,
                                        const QSize& current, const QSize& minimum, const QMargins& m,
                                        bool size);

// ---------------------------------------------------------------------------------------
// Screens and windows
// ---------------------------------------------------------------------------------------

QApplication* _app();
std::vector<QScreen*> screens();
ScreenInfo screen_info(QScreen* screen);
std::string screen_name(QScreen* screen);
QScreen* screen_named(std::string_view name);
QScreen* screen_of(QWidget* widget);

QMargins frame_margins(QWidget* win, QWidget* parent = nullptr);
QRect _frame_of(QWidget* win, const QMargins& m, std::optional<QPoint> top_left = std::nullopt);
void _apply_frame(QWidget* win, const QRect& frame, const QMargins& m);

// Each guards its whole body: a failure is logged and answers false.
bool clamp_to_screen(QWidget* win, QScreen* screen = nullptr, bool size = true) noexcept;
bool center_on(QWidget* win, QWidget* parent, QScreen* screen = nullptr, bool size = true) noexcept;
bool place_beside(QWidget* win, QWidget* parent, QScreen* screen = nullptr, bool size = true) noexcept;

// ---------------------------------------------------------------------------------------
// Window place memory
// ---------------------------------------------------------------------------------------

// Client size in Qt pixels; the normal geometry's size for a maximised or full-screen window.
// orx::ValueError without a window.
QSize normal_size(QWidget* win);

// The window's place, or null when it has none to record (minimised, never shown) or the
// capture failed.
orx::Json capture(QWidget* win, bool with_size = true) noexcept;

// Puts the window back on a stored place; the screen it went to, or null.
QScreen* restore(QWidget* win, const orx::Json& saved, bool size = true) noexcept;

struct PlaceOptions {
  orx::Json saved = nullptr;   // a WindowPlace record; anything else counts as none
  bool beside = false;         // fresh placement beside the parent instead of centred
  QScreen* screen = nullptr;   // screen of a fresh placement
  bool size = true;            // shrink a window larger than the area
};

// A window's first placement: the stored place when it can be restored, else a fresh
// placement on `screen` (or the parent's, or the window's own screen), maximised again
// when the record says so. The screen used, or null.
QScreen* place_window(QWidget* win, QWidget* parent, const PlaceOptions& opts = {});

}  // namespace orvex_winplace
