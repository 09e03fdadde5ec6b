// INTERIM placeholders of the test-render row (see orvex_testrow.h).
#include "dialog/orvex_testrow.h"

#include "core/orx_error.h"
#include "dialog/orvex_layout.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace orvex_testrow {

using orvex_i18n::tq;

namespace {

orvex_layout::DialogLayoutMixin& layout_of(Host& host) {
  auto* layout = dynamic_cast<orvex_layout::DialogLayoutMixin*>(&host);
  if (!layout) throw orx::TypeError("the test-render row needs the main dialog's layout");
  return *layout;
}

// Icon, "class" and the "cta" role the two buttons share.
void dress(Host& host, orvex_widgets::ResponsivePushButton* button) {
  button->set_min_icon_only(true);
  button->setProperty("class", QStringLiteral("secondary"));
  button->setIcon(orvex_widgets::action_icon(QStringLiteral("test_render"),
                                             QString::fromLatin1(orvex_data::COLORS.at("text")), 14));
  orvex_post_ui::PanelLayoutHost& roles = layout_of(host);
  roles._apply_button_role(button, "cta", QStringLiteral("0px 10px"));
}

}  // namespace

std::vector<std::string>& interim_calls() {
  static std::vector<std::string> calls;
  return calls;
}

QPushButton* footer_button(Host& host) {
  auto* button = new orvex_widgets::ResponsivePushButton(tq("btn_test_all_none"));
  button->setObjectName(QStringLiteral("OrxTestAllButton"));
  dress(host, button);
  button->setEnabled(false);
  QObject::connect(button, &QPushButton::clicked, host.dialog_widget(), [&host]() noexcept {
    orvex_qt::contain("Test render: ", [&] { run(host); });
  });
  return button;
}

QPushButton* merged_button(Host& host) {
  orvex_layout::DialogLayoutMixin& layout = layout_of(host);
  auto* button = new orvex_widgets::MenuPushButton(tq("btn_footer_more"));
  button->setObjectName(QStringLiteral("OrxFooterMoreButton"));
  button->setToolTip(tq("tt_footer_more"));
  dress(host, button);
  auto* menu = new QMenu(button);
  menu->setObjectName(QStringLiteral("OrxFooterMoreMenu"));
  menu->setToolTipsVisible(true);
  QAction* capture = menu->addAction(tq("btn_batch_capture"));
  capture->setObjectName(QStringLiteral("OrxFooterMoreCapture"));
  QObject::connect(capture, &QAction::triggered, button, [&layout]() noexcept {
    orvex_qt::contain("Quick export: ", [&] { layout._on_batch_capture_clicked(); });
  });
  QAction* test = menu->addAction(tq("btn_test_all_none"));
  test->setObjectName(QStringLiteral("OrxFooterMoreTest"));
  QObject::connect(test, &QAction::triggered, button, [&host]() noexcept {
    orvex_qt::contain("Test render: ", [&] { run(host); });
  });
  button->setMenu(menu);
  button->hide();
  return button;
}

bool set_merged(Host& host, bool merged) {
  auto* more = host.opt<QWidget>("btn_footer_more");
  auto* test_all = host.opt<QWidget>("btn_test_all");
  if (!more || !test_all) return false;
  if (!more->isHidden() == merged) return false;
  more->setVisible(merged);
  test_all->setVisible(!merged);
  if (auto* capture = host.opt<QWidget>("capture_btn")) capture->setVisible(!merged);
  return true;
}

void sync(Host&) { interim_calls().emplace_back("sync"); }
void retip(Host&) { interim_calls().emplace_back("retip"); }
bool renderer_check(Host&) {
  interim_calls().emplace_back("renderer_check");
  return false;
}
void run(Host&) { interim_calls().emplace_back("run"); }

}  // namespace orvex_testrow
