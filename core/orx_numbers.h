// Number conversions shared by every folder.
//
// A double cast to an integer type is undefined behaviour in C++ when the value is NaN, an
// infinity or outside the type's range. Sizes, counts and indexes that arrive as doubles (from
// records, the host or the user) go through `trunc_int`, which turns those values into "no
// value" so that the caller takes its failure path instead.
#pragma once

#include <optional>

namespace orx {

// `x` cut toward zero as an integer, like Python's int(x); no value for NaN, infinities and
// values outside the 64-bit range.
std::optional<long long> trunc_int(double x) noexcept;

// The same into an int: no value also outside the int range (counts, indexes, pixel sizes).
std::optional<int> trunc_int32(double x) noexcept;

// Python's round(x, ndigits) for ndigits >= 0: the decimal nearest to the exact binary value,
// ties to even ("24.567" -> 24.6, 0.25 -> 0.2); NaN and infinities come back unchanged.
double py_round(double x, int ndigits);

}  // namespace orx
