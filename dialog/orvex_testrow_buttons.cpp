// The test-render row's footer buttons: the test-all button, the merged button with its menu of
// quick export and test render, the switch between the two forms, their words and tooltips in
// step with the row's state, and the renderer check when focus comes back to the dialog.
//
// Every button and action is reached through the dialog's member table (QPointer: a widget
// that is gone reads as null), so a sync while the footer is torn down skips what is gone.
#include "dialog/orvex_host.h"
#include "dialog/orvex_layout.h"
#include "dialog/orvex_testrow_p.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace orvex_testrow {

using orvex_i18n::tq;
using orvex_widgets::MenuPushButton;
using orvex_widgets::ResponsivePushButton;

namespace {

// The dynamic property that keeps the words of the last sync: (button text, tooltip).
constexpr const char* WORDS = "_orx_words";

orvex_layout::DialogLayoutMixin& layout_of(Host& host) {
  auto* layout = dynamic_cast<orvex_layout::DialogLayoutMixin*>(&host);
  if (!layout) throw orx::TypeError("the test-render row needs the main dialog's layout");
  return *layout;
}

// Icon, "class" and the "cta" role the two buttons share.
void dress(Host& host, ResponsivePushButton* button) {
  button->set_min_icon_only(true);
  button->setProperty("class", QStringLiteral("secondary"));
  button->setIcon(orvex_widgets::action_icon(QStringLiteral("test_render"),
                                             QString::fromLatin1(orvex_data::COLORS.at("text")), 14));
  orvex_post_ui::PanelLayoutHost& roles = layout_of(host);
  roles._apply_button_role(button, "cta", QStringLiteral("0px 10px"));
}

// The button's full text (a responsive button's, even while it shows its icon only).
QString full_text(QPushButton* button) {
  if (auto* r = qobject_cast<ResponsivePushButton*>(button)) return r->text();
  return button->text();
}

// A menu action of the merged button; orx::RuntimeError when it no longer exists.
QAction* menu_action(QPushButton* more, const char* name) {
  QMenu* menu = more->menu();
  QAction* action = menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
  if (!action) throw orx::RuntimeError(std::string("the merged button's entry ") + name + " no longer exists");
  return action;
}

long long count(const Json& row, const char* key) { return orx::py_int(orx::get(row, key, 0)).value_or(0); }

void run_contained(Host& host) noexcept {
  orvex_qt::contain("Test render row failed: ", [&host] { run(host); });
}

}  // namespace

QPushButton* footer_button(Host& host) {
  auto* button = new ResponsivePushButton(tq("btn_test_all_none"));
  button->setObjectName(QStringLiteral("OrxTestAllButton"));
  dress(host, button);
  button->setEnabled(false);
  QObject::connect(button, &QPushButton::clicked, host.dialog_widget(), [&host]() noexcept { run_contained(host); });
  return button;
}

QPushButton* merged_button(Host& host) {
  orvex_layout::DialogLayoutMixin& layout = layout_of(host);
  auto* button = new MenuPushButton(tq("btn_footer_more"));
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
  QObject::connect(test, &QAction::triggered, button, [&host]() noexcept { run_contained(host); });
  button->setMenu(menu);
  button->hide();
  return button;
}

bool set_merged(Host& host, bool merged) {
  auto* more = host.opt<QWidget>("btn_footer_more");
  auto* test_all = host.opt<QWidget>("btn_test_all");
  auto* capture = host.opt<QWidget>("capture_btn");
  if (!more || !test_all || !capture) return false;
  if (!more->isHidden() == merged) return false;
  more->setVisible(merged);
  test_all->setVisible(!merged);
  capture->setVisible(!merged);
  return true;
}

void sync(Host& host) {
  QPointer<ResponsivePushButton> button = host.opt<ResponsivePushButton>("btn_test_all");
  if (!button) return;
  const Json row = host._test_row ? *host._test_row : Json::object();
  const bool on = orx::truthy(orx::get(row, "on"));
  const bool esc = on && orx::truthy(orx::get(row, "esc"));
  const long long n = count(row, "total"), done = count(row, "done");
  const long long k = done < n ? done + 1 : n;
  const auto k_of_n = [&](const char* key) {
    return orvex_host::fill(tq(key), {{"k", QString::number(k)}, {"n", QString::number(n)}});
  };

  QString text, tip;
  bool enabled = false;
  if (esc) {
    text = k_of_n("btn_test_all_esc");
    tip = tq("tt_test_all_esc");
  } else if (on) {
    text = k_of_n("btn_test_all_stop");
    tip = tq("tt_test_all_stop");
    enabled = !orx::truthy(orx::get(row, "stop"));
  } else if (_locked(host)) {
    const QStringList kept = button->property(WORDS).toStringList();
    text = kept.size() == 2 ? kept[0] : button->text();
    tip = kept.size() == 2 ? kept[1] : button->toolTip();
  } else {
    const auto [cams, ticked] = plan(host);
    if (!host._test_row_renderer) host._test_row_renderer = _renderer();
    const long long pending = static_cast<long long>(cams.size());
    const auto [mins, guessed] = estimate(host, pending);
    std::tie(text, tip) = words(pending, mins, ticked, guessed);
    enabled = pending > 0;
    if (!button) return;  // the panel's answer may have let the footer go
  }
  button->setText(text);
  button->setProperty(WORDS, QStringList{text, tip});
  button->setEnabled(enabled);
  orvex_widgets::set_hint_look(button, esc, false);

  if (QPointer<MenuPushButton> more = host.opt<MenuPushButton>("btn_footer_more")) {
    try {
      // The merged button's own words follow the language of the dialog.
      if (const QString own = tq("btn_footer_more"); more->text() != own) more->setText(own);
      QAction* capture_act = menu_action(more, "OrxFooterMoreCapture");
      auto* capture = host.opt<QPushButton>("capture_btn");
      if (!capture) throw orx::RuntimeError("the quick-export button no longer exists");
      capture_act->setText(full_text(capture));
      capture_act->setToolTip(capture->toolTip());
      capture_act->setEnabled(capture->isEnabled() && !on);
      QAction* test_act = menu_action(more, "OrxFooterMoreTest");
      test_act->setText(text);
      test_act->setToolTip(tip);
      test_act->setEnabled(enabled);
      more->setEnabled(capture_act->isEnabled() || enabled);
    } catch (...) {
      detail::log_current("Footer: the one button's menu not updated: ");
    }
  }
  retip(host);
}

void retip(Host& host) {
  for (const char* name : {"btn_test_all", "btn_footer_more"}) {
    auto* button = host.opt<ResponsivePushButton>(name);
    if (!button) continue;
    const QStringList kept = button->property(WORDS).toStringList();
    const QString text = kept.size() == 2 ? kept[0] : button->text();
    const QString tip = kept.size() == 2 ? kept[1] : tq("tt_footer_more");
    button->setToolTip(button->is_icon_only() ? text + QStringLiteral(" — ") + tip : tip);
  }
}

bool renderer_check(Host& host) {
  const std::string now = _renderer();
  const std::optional<std::string> was = host._test_row_renderer;
  host._test_row_renderer = now;
  if (now.empty() || !was || *was == now) return false;
  std::vector<Json> old;
  if (host._test_renders) {
    for (const auto& [handle, entry] : *host._test_renders)
      if (entry.is_object()) old.push_back(Json::array({handle, orx::get(entry, "when"), orx::get(entry, "seconds")}));
  }
  host._test_row_old = std::move(old);
  orvex_log::_dbg("Test render row: the renderer is " + now + " now (was " + *was + "): its time is guessed again");
  if (!running(host)) sync(host);
  return true;
}

}  // namespace orvex_testrow
