#include "core/orx_error.h"
#include "core/orx_loader.h"

#include <gtest/gtest.h>

namespace {

int loads_a = 0;
int fail_b_times = 0;

void* load_a() {
  ++loads_a;
  return new int(7);
}
void* load_b() {
  if (fail_b_times-- > 0) throw orx::RuntimeError("not yet");
  return new int(8);
}
void* load_self() {
  orx::loader::ensure("self", &load_self);
  return nullptr;
}
void* load_c() {  // reads "a" at load time, so "a" finishes first
  orx::loader::ensure("a", &load_a);
  return new int(9);
}

TEST(Loader, LoadsOnceInDependencyOrderRetriesFailuresAndRejectsReentry) {
  orx::loader::reset_for_tests();
  loads_a = 0;
  EXPECT_EQ(*static_cast<int*>(orx::loader::ensure("c", &load_c)), 9);
  EXPECT_EQ(*static_cast<int*>(orx::loader::ensure("a", &load_a)), 7);
  EXPECT_EQ(loads_a, 1);
  EXPECT_EQ(orx::loader::load_log(), (std::vector<std::string>{"a", "c"}));

  fail_b_times = 1;
  EXPECT_THROW(orx::loader::ensure("b", &load_b), orx::RuntimeError);
  EXPECT_FALSE(orx::loader::is_loaded("b"));
  EXPECT_EQ(*static_cast<int*>(orx::loader::ensure("b", &load_b)), 8);

  EXPECT_THROW(orx::loader::ensure("self", &load_self), orx::LoadError);
  EXPECT_FALSE(orx::loader::is_loaded("self"));

  orx::loader::reset_for_tests();
  EXPECT_FALSE(orx::loader::is_loaded("a"));
}

}  // namespace
