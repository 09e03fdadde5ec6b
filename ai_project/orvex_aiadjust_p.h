// Internals shared by the files of the colour adjustment engine.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvex_aiadjust::detail {

// The extension of the last path component ("/" and "\" separate, and a drive colon too when
// `drive_colon`): from its last dot, when something other than dots stands before that dot.
std::string extension_of(std::string_view path, bool drive_colon);
// True when that extension, lower-cased, is one of LUT_EXTS.
bool lut_extension(std::string_view path, bool drive_colon);

// Threads the pixel kernels split their rows over (at least 1).
int kernel_threads();
// Runs fn(begin, end) over [0, count) in `kernel_threads()` slices, at least `grain` items each.
void parallel_for(long long count, long long grain, const std::function<void(long long, long long)>& fn);

}  // namespace orvex_aiadjust::detail
