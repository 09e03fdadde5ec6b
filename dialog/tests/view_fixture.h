// One test dialog per test, and small helpers to answer its modal loops.
#pragma once

#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <memory>

namespace view_test {

using dialog_test::TestViewDialog;
using orvex_host::Handle;

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    d = std::make_unique<TestViewDialog>(without());
  }
  virtual std::set<std::string> without() { return {}; }

  template <class T>
  T* w(const char* name) {
    return d->opt<T>(name);
  }

  std::unique_ptr<TestViewDialog> d;
};

// A camera record.
inline orx::Json cam(Handle handle, const std::string& name, const std::string& group = "") {
  orx::Json c = {{"handle", handle}, {"name", name}, {"aspect", "16:9"}};
  if (!group.empty()) c["group"] = group;
  return c;
}

// Answers: click the message box button with this text.
inline orx_modal::Answer click(const QString& text) {
  return [text](QWidget& modal) { ASSERT_TRUE(orx_modal::click_button(modal, text)); };
}
// Answers: close the modal window without a button.
inline orx_modal::Answer close_window() {
  return [](QWidget& modal) { modal.close(); };
}

}  // namespace view_test
