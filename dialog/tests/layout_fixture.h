// One layout host per test, built by the real builders, and a compact way to read a layout's
// items by the member names of their widgets.
#pragma once

#include "dialog/testsupport/layout_host.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QLayout>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace layout_test {

using dialog_test::LayoutHost;

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    orvex_layout::testing::set_features(std::nullopt, std::nullopt);
  }
  void TearDown() override {
    d.reset();
    orvex_layout::testing::set_features(std::nullopt, std::nullopt);
    orvex_data::set_ui_scale_for_tests(1.0);
  }
  LayoutHost& build(const std::string& density = "comfortable") {
    d = std::make_unique<LayoutHost>(true, density);
    d->take_calls();
    return *d;
  }
  template <class T = QWidget>
  T* w(const char* name) {
    return d->opt<T>(name);
  }

  std::unique_ptr<LayoutHost> d;
};

// The items of a layout, each as the member name of its widget (the object name when it has
// no member name, "?" when neither), "layout" for a nested layout, "stretch" / "spacing" for
// a spacer (a box layout's stretch factors tell them apart only by size; a spacer that expands
// counts as a stretch).
inline std::vector<std::string> items(const LayoutHost& host, const QLayout* layout) {
  std::vector<std::string> out;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* widget = item->widget()) {
      std::string name = widget->objectName().isEmpty() ? "?" : widget->objectName().toStdString();
      // A widget kept under two names reads as its public one.
      std::string found;
      for (const auto& [key, obj] : host.ui)
        if (obj.data() == widget && (found.empty() || (found[0] == '_' && key[0] != '_'))) found = key;
      if (!found.empty()) name = found;
      out.push_back(name);
    } else if (item->layout()) {
      out.push_back("layout");
    } else if (item->spacerItem()) {
      out.push_back(item->expandingDirections() ? "stretch" : "spacing");
    }
  }
  return out;
}

// The stretch factors of a box layout's items.
inline std::vector<int> stretches(const QBoxLayout* layout) {
  std::vector<int> out;
  for (int i = 0; i < layout->count(); ++i) out.push_back(layout->stretch(i));
  return out;
}

}  // namespace layout_test
