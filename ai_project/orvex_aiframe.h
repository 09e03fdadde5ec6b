// AI source images: fitting a source into the frame of a Render AI job and bringing returned
// images back to its shape; judging the exposure of source images; reading and writing image
// files safely (size checked before decoding, writes that replace the target whole).
#pragma once

#include "core/orx_json.h"

#include <QImage>
#include <QSize>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex_aiframe {

using orx::Json;

// Largest decoded image the AI side accepts, in MiB (an 8K frame of 16-bit channels fits).
inline constexpr int DECODE_LIMIT_MB = 512;

// The image's size from its header, without decoding; nothing when unreadable or not positive.
std::optional<QSize> image_size(const std::string& path);
// The decoded image, or a null image when the file is missing, unreadable, or would decode
// beyond DECODE_LIMIT_MB (checked from the header first, never by trying).
QImage read_image(const std::string& path);
// Encodes `image` (`format` given, else from the suffix of `out`) and replaces `out` through a
// unique temporary file beside it that is removed on failure, so `out` is always whole.
// False when nothing was written.
bool save_whole(const QImage& image, const std::string& out, const char* format = nullptr, int quality = -1);


// ---- Source framing --------------------------------------------------------------------

inline constexpr int BLUR_STEP = 16;
inline constexpr const char* FRAMED_SUFFIX = "_orxframe";
inline constexpr double SHAPE_TOL = 0.03;

// The four numbers of a frame's box (canvas fractions x0, y0, x1, y1). orx::TypeError for a
// missing box or a value that is no number, orx::ValueError for another count.
std::array<double, 4> _frame_box(const Json& frame);
// The padded canvas of `src` for `frame`, written as PNG to `out`: `out`, or "" when nothing
// was written. orx::ValueError / TypeError for a framed frame whose pad or box is malformed.
std::string pad_image(const std::string& src, const Json& frame, const std::string& out);
QImage _blurred(const QImage& image, int w, int h);
std::string framed_path(const std::string& path);
// The box of `frame` cut out of a returned image at the source's aspect; "" when nothing
// could be made. An existing copy is returned as it is.
std::string crop_image(const std::string& path, const Json& frame);
// Width over height of the job's source image, else of its "ratio" text; none when neither
// gives a finite positive number.
std::optional<double> source_ratio(const Json& job);
// A returned image a few percent off `ratio` snapped to it exactly: the copy's path, or
// `path` when no copy is made. A ratio that is no finite number changes nothing.
std::string shape_image(const std::string& path, const Json& ratio);

// ---- Source exposure checks -------------------------------------------------------------

inline constexpr int EXPOSURE_SIDE = 256;
inline constexpr const char* BLANK = "blank";
inline constexpr std::array<std::string_view, 3> WARN_STATES{"dark", "bright", "flat"};
inline constexpr double BLACK_SHARE = 0.9;

// Luma statistics of an image's samples, each 0..1. No value stands for an image without samples.
struct ExposureStats {
  double median = 0, spread = 0, std = 0, clip = 0, black = 0, dark = 0, same = 0;
};
struct ExposureCheck {
  std::string state;
  std::optional<ExposureStats> stats;
};

// Cached per file version (path under the OS profile's normal form, modification time to the
// nanosecond, size).
ExposureCheck source_check(const std::string& path);
std::string source_exposure(const std::string& path);
bool is_blank(const std::string& path);
std::string unusable(const std::string& path);
std::string unusable_state(std::string_view state, const std::optional<ExposureStats>& stats);
std::optional<ExposureStats> exposure_stats(std::vector<double> lumas, double same = 0.0);
std::string exposure_verdict(const std::optional<ExposureStats>& stats);
// median, spread, std, clip, black, same rounded to 3 places, and state; {} without stats.
Json stats_record(const std::optional<ExposureStats>& stats, std::string_view state = {});
// Entries of the check cache (for tests).
std::size_t checks_held();

}  // namespace orvex_aiframe
