// How a camera image is placed in a frame on screen, the composition guides drawn over it,
// and the outline image of an AI edit region's mask.
//
// Pure functions: each call works only on its arguments. The sizing and fill-mode rules may be
// called from any thread; the drawing functions paint on the caller's active painter and set no
// render hint (callers switch on antialiasing and smooth pixmap scaling themselves).
#pragma once

#include "widgets/orvex_widgets_outline.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>
#include <string_view>
#include <utility>

namespace orvex_widgets {

// The guide keys (GUIDE_KEYS) and the cover tolerance (FRAME_COVER_TOL) are module constants of
// orvex_widgets.h.

inline constexpr std::string_view FILL_COVER = "cover";
inline constexpr std::string_view FILL_FIT = "fit";

// Whether `guide` is one of GUIDE_KEYS.
bool is_guide_key(std::string_view guide) noexcept;
bool is_guide_key(const QString& guide) noexcept;

// Draws the guide's lines (cosmetic 1-pixel pen in `color`) across `rect`, edge to edge. "Off",
// an empty text or any text outside GUIDE_KEYS draws nothing; "Off" leaves the painter untouched.
void paint_composition_guide(QPainter& painter, const QRectF& rect, const QString& guide, const QColor& color);

// The largest whole size of the frame's aspect inside max_w x max_h, each side at least 1. An
// absent, zero or non-numeric frame side counts as 1; every value below 1 is raised to 1;
// halves round to even.
std::pair<int, int> fit_frame(std::optional<double> frame_w, std::optional<double> frame_h, double max_w,
                              double max_h);

// "cover" when both aspects are positive and differ by at most FRAME_COVER_TOL relative to the
// frame's; "fit" otherwise, also for zero heights and values that are not numbers.
std::string_view frame_fill_mode(double src_w, double src_h, double frame_w, double frame_h) noexcept;

// The whole pixmap, centred in `target` as large as it fits. Expects a non-null pixmap and a
// target of positive size; draws nothing otherwise.
void _draw_pixmap_fit(QPainter& painter, const QRectF& target, const QPixmap& pixmap);
// The centre of the pixmap filling the whole of `target`; what overflows is cut equally.
void _draw_pixmap_cover(QPainter& painter, const QRectF& target, const QPixmap& pixmap);
// Draws the pixmap by its fill mode and returns the mode drawn, or an empty view when the pixmap
// is null or the target has no area (nothing drawn).
std::string_view _draw_pixmap_frame(QPainter& painter, const QRectF& target, const QPixmap& pixmap);

// ---- Region outline ----------------------------------------------------------------------

// The outline of the mask file at `path`, made at width x height (reals cut toward zero): where
// neighbouring mask pixels differ, the outline colour with the local contrast as alpha; fully
// transparent elsewhere. No value for an empty path or a file that does not decode; a null image
// when a size is below 1 (or too large to allocate). The kernel is in orvex_widgets_outline.h.
std::optional<QImage> region_outline(const QString& path, double width, double height);

}  // namespace orvex_widgets
