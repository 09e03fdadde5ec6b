// Internals shared by the files of the colour adjustment engine.
#pragma once

#include "ai_project/orvex_aiadjust.h"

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
// Runs fn(begin, end) over consecutive pieces of [0, count), at least `grain` items each, on up
// to `kernel_threads()` threads of a pool kept for the process (the caller among them). Serial
// when called from a pool thread. The first exception a piece throws is rethrown here.
void parallel_for(long long count, long long grain, const std::function<void(long long, long long)>& fn);

// `words` little-endian pixel words from `src` through the table into `dst` (see lut_bgra).
void lut_into(const unsigned char* src, unsigned char* dst, long long words, const CubeTable& table, int bits);
// Whether the LUT look-up may use the processor's vector instructions (on by default); tests
// turn it off to check the plain form.
void set_vector_kernels(bool on);

}  // namespace orvex_aiadjust::detail
