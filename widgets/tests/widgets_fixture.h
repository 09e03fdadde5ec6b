// Shared fixture of the widget tests: a known UI scale, restored afterwards.
#pragma once

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

class ScaleFixture : public ::testing::Test {
 protected:
  void SetUp() override { orvex_data::set_ui_scale_for_tests(1.0); }
  void TearDown() override { orvex_data::reset_ui_scale(); }
  static void scale(double s) { orvex_data::set_ui_scale_for_tests(s); }
};

// The same, with the texts in English (so tests can name them), Vietnamese restored afterwards.
class EnglishFixture : public ScaleFixture {
 protected:
  void SetUp() override {
    ScaleFixture::SetUp();
    orvex_i18n::set_lang("en");
  }
  void TearDown() override {
    orvex_i18n::set_lang("vi");
    ScaleFixture::TearDown();
  }
};

// Number of pixels of a pixmap that are not fully transparent.
inline int opaque_pixels(const QPixmap& pm) {
  const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 0) ++n;
  return n;
}
