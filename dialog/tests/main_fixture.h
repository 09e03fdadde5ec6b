// The main dialog host-less (no host runtime registered: three simulated cameras, no parent),
// one per test, with a clock the test moves and the language in English.
#pragma once

#include "dialog/orvex_main.h"
#include "dialog/testsupport/layout_host.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_settings.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace main_test {

using orvex_main::OrvexDialog;
using orvex_host::Handle;

class MainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    orx::platform::set_monotonic_clock_for_tests([this] { return now; });
    dialog_test::install_test_ai_links();  // the AI modules stand above this folder
    {
      // No test reaches the update server; the stored language is the test's.
      orx::Settings settings;
      settings.set_bool("Update/auto_check", false);
      settings.set_str("General/language", "en");
      settings.sync();
    }
    d = std::make_unique<OrvexDialog>();
  }
  void TearDown() override {
    d.reset();
    QApplication::processEvents();
    orx::platform::set_monotonic_clock_for_tests({});
  }

  // The footer and the settings dialog's pages are still being built: a test of a part that
  // needs them waits for them.
  bool has_footer_and_settings() { return d->member("status_lbl") && d->member("txt_cam_prefix"); }

  template <class T>
  T* w(const char* name) {
    return d->opt<T>(name);
  }
  QString status() {
    auto* label = w<QLabel>("status_lbl");
    return label ? label->text() : QString();
  }

  double now = 1000.0;
  std::unique_ptr<OrvexDialog> d;
};

// A camera record.
inline orx::Json cam(Handle handle, const std::string& name) {
  return {{"handle", handle}, {"name", name}, {"class", "Physical"}, {"aspect", "16:9"}};
}

}  // namespace main_test
