// Shared fixtures of the smart-camera window's tests: a known UI scale and English texts,
// both restored afterwards.
#pragma once

#include "core/orx_error.h"
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "ui_base/orvex_data.h"

#include <gtest/gtest.h>

class EnglishFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_data::set_ui_scale_for_tests(1.0);
    orvex_i18n::set_lang("en");
  }
  void TearDown() override {
    orvex_i18n::set_lang("vi");
    orvex_data::reset_ui_scale();
  }
  static void scale(double s) { orvex_data::set_ui_scale_for_tests(s); }
};
