// The Qt binding choice, the modal helpers and the slot adapters.
#include "ui_base/orvex_qt.h"

#include "foundation/orvex_runtime.h"
#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "platform/orx_platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvex_runtime::HostArgs;
using orvex_runtime::HostArray;
using orvex_runtime::HostValue;

constexpr const char* QT5_REFUSAL =
    "Orvex requires Qt5 in 3ds Max 2023-2024. Qt6 fallback is intentionally blocked because the host uses Qt5.";
constexpr const char* QT6_REFUSAL =
    "Orvex requires Qt6 in 3ds Max 2025-2027. Qt5 fallback is intentionally blocked because the host uses Qt6.";

// ---- Binding choice ---------------------------------------------------------------------------

struct ChoiceRow {
  const char* name;
  HostValue max_version;           // what the host's maxVersion() answers (none: no host)
  std::set<std::string> present;   // bindings that load
  std::string chosen;              // empty: the choice fails
  std::string error;               // what() of the failure
  std::vector<std::string> tried;  // in order
};

std::vector<ChoiceRow> choice_rows() {
  const std::set<std::string> both{"Qt5", "Qt6"}, qt5{"Qt5"}, qt6{"Qt6"}, none{};
  const HostValue r26999(HostArray{26999, 0, 0}), r27000(HostArray{27000, 0, 0});
  const HostValue absent, not_number(HostArray{"2025-ish"});
  const std::string qt5_missing = "no Qt5";
  return {
      {"26999_both", r26999, both, "Qt5", "", {"Qt5"}},
      {"26999_qt5", r26999, qt5, "Qt5", "", {"Qt5"}},
      {"26999_qt6_only", r26999, qt6, "", QT5_REFUSAL, {"Qt5"}},
      {"26999_none", r26999, none, "", QT5_REFUSAL, {"Qt5"}},
      {"27000_both", r27000, both, "Qt6", "", {"Qt6"}},
      {"27000_qt6", r27000, qt6, "Qt6", "", {"Qt6"}},
      {"27000_qt5_only", r27000, qt5, "", QT6_REFUSAL, {"Qt6"}},
      {"27000_none", r27000, none, "", QT6_REFUSAL, {"Qt6"}},
      {"outside_both", absent, both, "Qt6", "", {"Qt6"}},
      {"outside_qt6", absent, qt6, "Qt6", "", {"Qt6"}},
      {"outside_qt5_only", absent, qt5, "Qt5", "", {"Qt6", "Qt5"}},
      {"outside_none", absent, none, "", qt5_missing, {"Qt6", "Qt5"}},
      {"not_a_number_both", not_number, both, "Qt6", "", {"Qt6"}},
      {"not_a_number_qt5_only", not_number, qt5, "Qt5", "", {"Qt6", "Qt5"}},
      {"not_a_number_none", not_number, none, "", qt5_missing, {"Qt6", "Qt5"}},
  };
}

TEST(QtBinding, ChoiceTable) {
  for (const ChoiceRow& row : choice_rows()) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> tried;
    auto load = [&](std::string_view binding) {
      tried.emplace_back(binding);
      if (!row.present.count(std::string(binding))) throw orx::LoadError("no " + std::string(binding));
    };
    std::optional<long long> release = orvex_qt::release_from_max_version(row.max_version);
    if (row.chosen.empty()) {
      try {
        orvex_qt::choose_binding(release, load);
        ADD_FAILURE() << "the choice did not fail";
      } catch (const orx::LoadError& e) {
        EXPECT_EQ(e.what(), row.error);
        if (row.error != "no Qt5") {  // a refusal carries the load failure as its cause
          try {
            std::rethrow_if_nested(e);
            ADD_FAILURE() << "no cause attached";
          } catch (const orx::LoadError& cause) {
            EXPECT_EQ(std::string(cause.what()), "no " + row.tried.back());
          }
        }
      }
    } else {
      EXPECT_EQ(orvex_qt::choose_binding(release, load), row.chosen);
    }
    EXPECT_EQ(tried, row.tried);
  }
}

TEST(QtBinding, OnlyLoadFailuresAreCaught) {
  std::vector<std::string> tried;
  auto load = [&](std::string_view binding) {
    tried.emplace_back(binding);
    throw std::runtime_error("broken install");
  };
  EXPECT_THROW(orvex_qt::choose_binding(std::nullopt, load), std::runtime_error);
  EXPECT_EQ(tried, std::vector<std::string>{"Qt6"});
  EXPECT_THROW(orvex_qt::choose_binding(26999, load), std::runtime_error);
}

TEST(QtBinding, ReleaseFromMaxVersion) {
  struct Row {
    HostValue answer;
    std::optional<long long> release;
  };
  const Row rows[] = {
      {HostValue(HostArray{27000, 52, 0}), 27000},
      {HostValue(HostArray{26999.9}), 26999},   // truncated
      {HostValue(HostArray{" 27000 "}), 27000},  // numeric text
      {HostValue(HostArray{"27k"}), std::nullopt},
      {HostValue(HostArray{true}), std::nullopt},
      {HostValue(HostArray{}), std::nullopt},
      {HostValue(27000), std::nullopt},  // not an array
      {HostValue(), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer.text());
    EXPECT_EQ(orvex_qt::release_from_max_version(row.answer), row.release);
  }
}

// A host runtime whose maxVersion() gives a fixed answer, or fails.
class FakeRuntime : public orvex_runtime::HostRuntime {
 public:
  explicit FakeRuntime(std::function<HostValue()> answer) : answer_(std::move(answer)) {}
  HostValue get(std::string_view name) override {
    if (name != "maxVersion") return {};
    auto answer = answer_;
    return HostValue(orvex_runtime::HostFunction([answer](const HostArgs&) { return answer(); }));
  }
  void set(std::string_view, HostValue) override {}

 private:
  std::function<HostValue()> answer_;
};

class HostFixture : public ::testing::Test {
 protected:
  void install(std::function<HostValue()> answer) {
    orvex_runtime::host::install(orvex_runtime::interface_of(std::make_shared<FakeRuntime>(std::move(answer))));
  }
  void TearDown() override {
    orvex_runtime::host::uninstall();
    orx::platform::set_console_sink({});
    orx::loader::reset_for_tests();
  }
};

TEST_F(HostFixture, MaxVersionAskedOfTheHost) {
  EXPECT_EQ(orvex_qt::_max_version_major(), std::nullopt);  // no host
  install([] { return HostValue(HostArray{26999, 25, 0}); });
  EXPECT_EQ(orvex_qt::_max_version_major(), 26999);
  install([] { return HostValue(HostArray{"n/a"}); });
  EXPECT_EQ(orvex_qt::_max_version_major(), std::nullopt);
  install([]() -> HostValue { throw orvex_runtime::HostError("-- Unknown system exception"); });
  EXPECT_EQ(orvex_qt::_max_version_major(), std::nullopt);
}

TEST_F(HostFixture, LoadLineAndFacts) {
  struct Row {
    const char* name;
    std::optional<long long> release;  // no value: no host
    std::string line;                  // empty: the load is refused
  };
  const Row rows[] = {
      {"outside", std::nullopt, "[ORX] Qt binding: Qt6; maxVersion=None"},
      {"2025", 27000, "[ORX] Qt binding: Qt6; maxVersion=27000"},
      {"2024", 26999, ""},
  };
  // One capture for every row and the reload after them: the sink must not outlive it.
  std::vector<std::string> console;
  orx::platform::set_console_sink([&](std::string_view line) { console.emplace_back(line); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    orx::loader::reset_for_tests();
    orvex_runtime::host::uninstall();
    if (row.release) install([r = *row.release] { return HostValue(HostArray{r, 0, 0}); });
    console.clear();
    if (row.line.empty()) {
      try {
        orvex_qt::load();
        ADD_FAILURE() << "the load was not refused";
      } catch (const orx::LoadError& e) {
        EXPECT_STREQ(e.what(), QT5_REFUSAL);
      }
      EXPECT_TRUE(console.empty());
      EXPECT_FALSE(orx::loader::is_loaded("orvex_qt"));
      continue;
    }
    orvex_qt::load();
    orvex_qt::load();  // once per process
    EXPECT_EQ(console, std::vector<std::string>{row.line});
    EXPECT_EQ(orvex_qt::QT_BINDING(), "Qt6");
    EXPECT_EQ(orvex_qt::host_release(), row.release);
  }
  // A refused load is tried again at the next use.
  orvex_runtime::host::uninstall();
  orvex_qt::load();
  QVersionNumber v = QLibraryInfo::version();
  EXPECT_EQ(orvex_qt::QT6_VERSION_(), std::make_optional(std::pair{v.majorVersion(), v.minorVersion()}));
  EXPECT_EQ(orvex_qt::QT6_BEFORE_68_(), v < QVersionNumber(6, 8));
  EXPECT_TRUE(orvex_qt::has_qtsvg());
}

TEST(QtBinding, BindingFacilitiesOfThisBuild) {
  EXPECT_NO_THROW(orvex_qt::_import_qt6());
  EXPECT_THROW(orvex_qt::_import_qt5(), orx::LoadError);
  EXPECT_TRUE(orvex_qt::_import_qtsvg("Qt6"));
  EXPECT_FALSE(orvex_qt::_import_qtsvg("Qt5"));
  EXPECT_EQ(orvex_qt::_qt6_version("Qt5"), std::nullopt);
  EXPECT_EQ(orvex_qt::no_orientations(), Qt::Orientations{});
}

// ---- qt_exec ------------------------------------------------------------------------------------

template <class T>
concept Runnable = requires(T& obj) { orvex_qt::qt_exec(obj); };
static_assert(Runnable<QDialog> && Runnable<QMessageBox>);
static_assert(!Runnable<QWidget>, "an object without a modal run is refused at compile time");

TEST(QtExec, HelpButtonCleared_OnlyOnAHiddenDialog) {
  struct Row {
    const char* name;
    bool shown_first;
    bool hint;
    bool hint_after;
  };
  const Row rows[] = {
      {"hidden_with_hint", false, true, false},
      {"hidden_without_hint", false, false, false},
      {"visible_with_hint", true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QDialog dlg;
    Qt::WindowFlags flags = dlg.windowFlags() | Qt::WindowTitleHint;
    dlg.setWindowFlags(row.hint ? flags | Qt::WindowContextHelpButtonHint : flags & ~Qt::WindowContextHelpButtonHint);
    if (row.shown_first) dlg.show();
    const Qt::WindowFlags before = dlg.windowFlags();
    bool hint_during = !row.hint_after;
    QTimer::singleShot(0, &dlg, [&]() noexcept {
      hint_during = dlg.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
      dlg.done(7);
    });
    EXPECT_EQ(orvex_qt::qt_exec(dlg), 7);
    EXPECT_EQ(hint_during, row.hint_after);
    if (!row.hint) {
      EXPECT_EQ(dlg.windowFlags(), before);
    }
  }
}

TEST(QtExec, MenuRunsAtItsPosition) {
  QMenu menu;
  menu.addAction(QStringLiteral("One"));
  QTimer::singleShot(0, &menu, [&]() noexcept { menu.close(); });
  EXPECT_EQ(orvex_qt::qt_exec(menu, QPoint(40, 40)), nullptr);
}

// ---- ask_box -------------------------------------------------------------------------------------

// Runs `during` once the box is open, inside its modal loop.
void when_open(QMessageBox& box, std::function<void()> during) {
  QTimer::singleShot(0, &box, [during = std::move(during)]() noexcept { during(); });
}

QPushButton* button_of(const QMessageBox& box, const QString& text) {
  for (QAbstractButton* b : box.buttons())
    if (b->text() == text) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

using orvex_qt::Choice;

std::vector<Choice> add_or_no() {
  return {{QStringLiteral("Add"), QMessageBox::AcceptRole, QStringLiteral("add")},
          {QStringLiteral("No"), QMessageBox::RejectRole, QStringLiteral("no")}};
}

TEST(AskBox, DefaultAndEscapeButtons_AnswerOfTheClick) {
  QMessageBox box;
  orvex_qt::AskingList asking;
  std::size_t open_entries = 0;
  when_open(box, [&] {
    open_entries = asking.size();
    EXPECT_EQ(box.defaultButton(), button_of(box, "Add"));
    EXPECT_EQ(box.escapeButton(), button_of(box, "No"));
    EXPECT_EQ(button_of(box, "Add")->property("class").toString(), "primary");
    EXPECT_EQ(button_of(box, "No")->property("class").toString(), "secondary");
    ASSERT_EQ(asking.size(), 1u);
    EXPECT_EQ(asking[0].box, &box);
    ASSERT_EQ(asking[0].buttons.size(), 2u);
    EXPECT_EQ(asking[0].buttons[1].first, button_of(box, "No"));
    EXPECT_EQ(asking[0].buttons[1].second, "no");
    button_of(box, "Add")->click();
  });
  EXPECT_EQ(orvex_qt::ask_box(box, add_or_no(), QStringLiteral("add"), QStringLiteral("no"), &asking), "add");
  EXPECT_EQ(open_entries, 1u);
  EXPECT_TRUE(asking.empty());
}

TEST(AskBox, EscapeGivesTheEscapeAnswer) {
  QMessageBox box;
  when_open(box, [&] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &esc);
  });
  EXPECT_EQ(orvex_qt::ask_box(box, add_or_no(), QStringLiteral("add"), QStringLiteral("no")), "no");
}

TEST(AskBox, OneChoiceIsNotStyledButBecomesDefault) {
  QMessageBox box;
  when_open(box, [&] { button_of(box, "Add")->click(); });
  std::vector<Choice> one{{QStringLiteral("Add"), QMessageBox::AcceptRole, QStringLiteral("add")}};
  EXPECT_EQ(orvex_qt::ask_box(box, one, QStringLiteral("add")), "add");
  EXPECT_FALSE(button_of(box, "Add")->property("class").isValid());
  EXPECT_EQ(box.defaultButton(), button_of(box, "Add"));
}

TEST(AskBox, DefaultMatchingNoAnswer_AllSecondaryNoDefault) {
  QMessageBox box;
  QPushButton* default_during = reinterpret_cast<QPushButton*>(1);
  when_open(box, [&] {
    default_during = box.defaultButton();
    box.reject();
  });
  EXPECT_EQ(orvex_qt::ask_box(box, add_or_no(), QStringLiteral("other")), "");
  EXPECT_EQ(default_during, nullptr);
  EXPECT_EQ(button_of(box, "Add")->property("class").toString(), "secondary");
  EXPECT_EQ(button_of(box, "No")->property("class").toString(), "secondary");
}

TEST(AskBox, TheLaterOfTwoClicksWins) {
  QMessageBox box;
  when_open(box, [&] {
    button_of(box, "Add")->click();               // closes the box; clickedButton() is Add
    Q_EMIT button_of(box, "No")->clicked(false);  // a second click recorded before the loop ends
  });
  EXPECT_EQ(orvex_qt::ask_box(box, add_or_no()), "no");
}

TEST(AskBox, ClosedWithoutAButtonGivesNone) {
  for (const QString& none : {QString(""), QStringLiteral("gone")}) {
    QMessageBox box;
    when_open(box, [&] { box.reject(); });
    EXPECT_EQ(orvex_qt::ask_box(box, add_or_no(), std::nullopt, std::nullopt, nullptr, none), none);
  }
}

TEST(AskBox, StandardButtonBringsItsOwnRole) {
  QMessageBox box;
  std::vector<Choice> choices{
      {QStringLiteral("Close without restoring"), QMessageBox::DestructiveRole, QStringLiteral("force")},
      {QMessageBox::Cancel, QMessageBox::AcceptRole, QStringLiteral("")},
  };
  when_open(box, [&] {
    QAbstractButton* cancel = box.button(QMessageBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(box.buttonRole(cancel), QMessageBox::RejectRole);
    cancel->click();
  });
  EXPECT_EQ(orvex_qt::ask_box(box, choices, QStringLiteral("force"), QStringLiteral(""), nullptr, "none"), "");
}

TEST(AskBox, AskingListIsLeftAsFound_NestedAndFailed) {
  orvex_qt::AskingList asking;
  QMessageBox outer_box;
  asking.push_back({&outer_box, {}});  // an entry of someone else
  QMessageBox box, inner;
  std::size_t during_inner = 0;
  when_open(box, [&] {
    when_open(inner, [&] {
      during_inner = asking.size();
      button_of(inner, "No")->click();
    });
    EXPECT_EQ(orvex_qt::ask_box(inner, add_or_no(), std::nullopt, std::nullopt, &asking), "no");
    button_of(box, "Add")->click();
  });
  EXPECT_EQ(orvex_qt::ask_box(box, add_or_no(), std::nullopt, std::nullopt, &asking), "add");
  EXPECT_EQ(during_inner, 3u);
  ASSERT_EQ(asking.size(), 1u);
  EXPECT_EQ(asking[0].box, &outer_box);

  // A bad choice fails before the box runs; the list is untouched and nothing leaks.
  QMessageBox bad;
  std::vector<Choice> invalid{{QStringLiteral("?"), QMessageBox::InvalidRole, QStringLiteral("?")}};
  EXPECT_THROW(orvex_qt::ask_box(bad, invalid, std::nullopt, std::nullopt, &asking), orx::ValueError);
  EXPECT_EQ(asking.size(), 1u);
}

TEST(QtHelpers, SameQObject) {
  QObject a, b;
  EXPECT_FALSE(orvex_qt::same_qobject(nullptr, nullptr));
  EXPECT_FALSE(orvex_qt::same_qobject(&a, nullptr));
  EXPECT_FALSE(orvex_qt::same_qobject(nullptr, &a));
  EXPECT_TRUE(orvex_qt::same_qobject(&a, &a));
  EXPECT_FALSE(orvex_qt::same_qobject(&a, &b));
}

// ---- Slot adapters -------------------------------------------------------------------------------

void free_handler(int) {}

TEST(QSlot, IdentityAndSwitchesOff) {
  static_assert(!orvex_qt::QSLOT_ACTIVE && !orvex_qt::QSLOT_UNBOUND && !orvex_qt::QFRAME_ACTIVE);
  EXPECT_EQ(orvex_qt::qslot(&free_handler), &free_handler);
  EXPECT_EQ(orvex_qt::qslot(nullptr), nullptr);
  auto pmf = &QTableWidget::cellClicked;
  EXPECT_EQ(orvex_qt::qslot(pmf), pmf);
  EXPECT_EQ(orvex_qt::qframe_module("orvex_main"), 0);
  EXPECT_EQ(orvex_qt::qframe_module("orvex_main"), 0);
}

// A handler receives the first of the signal's arguments that it declares; a pack receives all.
TEST(QSlot, DeliveryTable) {
  QTableWidget sender, relay;
  std::vector<std::string> calls;
  using orvex_qt::qslot;
  QObject::connect(&sender, &QTableWidget::cellClicked, &sender,
                   qslot([&]() noexcept { calls.push_back("none"); }));
  QObject::connect(&sender, &QTableWidget::cellClicked, &sender,
                   qslot([&](int row) noexcept { calls.push_back("row " + std::to_string(row)); }));
  QObject::connect(&sender, &QTableWidget::cellClicked, &sender, qslot([&](int row, int col, int extra = 9) noexcept {
                     calls.push_back("three " + std::to_string(row) + std::to_string(col) + std::to_string(extra));
                   }));
  QObject::connect(&sender, &QTableWidget::cellClicked, &sender,
                   qslot([&](auto&&... all) noexcept { calls.push_back("all " + std::to_string(sizeof...(all))); }));
  QObject::connect(&sender, &QTableWidget::cellClicked, &relay, qslot(&QTableWidget::cellClicked));
  QObject::connect(&relay, &QTableWidget::cellClicked, &relay,
                   qslot([&](int row, int col) noexcept { calls.push_back("relay " + std::to_string(row + col)); }));
  Q_EMIT sender.cellClicked(1, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"none", "row 1", "three 129", "all 2", "relay 3"}));
}

TEST(QSlot, ContainLogsOneLineAndReports) {
  std::vector<std::string> console;
  orx::platform::set_console_sink([&](std::string_view line) { console.emplace_back(line); });
  EXPECT_TRUE(orvex_qt::contain("Reset size failed: ", [] {}));
  EXPECT_FALSE(orvex_qt::contain("Reset size failed: ", [] { throw std::runtime_error("no screen"); }));
  EXPECT_FALSE(orvex_qt::contain("Reset size failed: ", [] { throw 42; }));
  orx::platform::set_console_sink({});
  ASSERT_EQ(console.size(), 2u);
  EXPECT_NE(console[0].find("Reset size failed: no screen"), std::string::npos);
  EXPECT_NE(console[1].find("Reset size failed: unknown failure"), std::string::npos);
}

}  // namespace
