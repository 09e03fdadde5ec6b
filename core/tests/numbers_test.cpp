#include "core/orx_numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(Numbers, TruncIntCutsTowardZeroAndRefusesWhatHasNoInteger) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(orx::trunc_int(1920.9), 1920);
  EXPECT_EQ(orx::trunc_int(-5.7), -5);
  EXPECT_EQ(orx::trunc_int(-9223372036854775808.0), LLONG_MIN);
  EXPECT_EQ(orx::trunc_int(9223372036854775808.0), std::nullopt);
  EXPECT_EQ(orx::trunc_int(1e300), std::nullopt);
  EXPECT_EQ(orx::trunc_int(inf), std::nullopt);
  EXPECT_EQ(orx::trunc_int(-inf), std::nullopt);
  EXPECT_EQ(orx::trunc_int(std::nan("")), std::nullopt);

  EXPECT_EQ(orx::trunc_int32(2147483647.9), INT_MAX);
  EXPECT_EQ(orx::trunc_int32(-2147483648.5), INT_MIN);
  EXPECT_EQ(orx::trunc_int32(2147483648.0), std::nullopt);
  EXPECT_EQ(orx::trunc_int32(std::nan("")), std::nullopt);
}

TEST(Numbers, PyRoundRoundsTheExactValueTiesToEven) {
  EXPECT_DOUBLE_EQ(orx::py_round(24.567, 1), 24.6);
  EXPECT_DOUBLE_EQ(orx::py_round(0.25, 1), 0.2);   // exact tie: to even
  EXPECT_DOUBLE_EQ(orx::py_round(0.35, 1), 0.3);   // 0.35 is a little below the tie
  EXPECT_DOUBLE_EQ(orx::py_round(2.675, 2), 2.67);
  EXPECT_DOUBLE_EQ(orx::py_round(-1.25, 1), -1.2);
  EXPECT_DOUBLE_EQ(orx::py_round(49.99999, 1), 50.0);
  EXPECT_TRUE(std::isnan(orx::py_round(std::nan(""), 1)));
  EXPECT_EQ(orx::py_round(std::numeric_limits<double>::infinity(), 1), std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(orx::py_round(1e300, 1), 1e300);
}

}  // namespace
