// The status line with its link, message boxes, yes/no questions and failed-save reports.
#include "view_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace view_test {
namespace {

using orx_modal::ScopedAnswers;

TEST_F(ViewTest, StatusShowsTheFirstLineAndKeepsTheWholeTextAsTooltip) {
  auto* lbl = w<QLabel>("status_lbl");
  struct Case {
    QString text, shown, tip;
  } cases[] = {
      {"1 camera(s) rendered", "1 camera rendered", ""},
      {"3 camera(s) rendered", "3 cameras rendered", ""},
      {"Batch done\n2 failed\nsee log", "Batch done", "Batch done 2 failed see log"},
      {"One line", "One line", "Batch done 2 failed see log"},  // keeps the earlier tooltip
      {"<b>Cam</b> saved", "<b>Cam</b> saved", "Batch done 2 failed see log"},
  };
  for (const auto& c : cases) {
    d->show_status(c.text);
    EXPECT_EQ(lbl->text(), c.shown) << c.text.toStdString();
    EXPECT_EQ(lbl->toolTip(), c.tip) << c.text.toStdString();
  }
  EXPECT_EQ(lbl->textFormat(), Qt::PlainText);  // a camera name is never read as markup
}

TEST_F(ViewTest, StatusLinkFollowsItsStatusAndRefusesWhatItCannotShow) {
  auto* link = w<QPushButton>("btn_status_link");
  int runs = 0;
  d->run_status_link();  // no link yet: nothing happens
  EXPECT_FALSE(d->show_status_link("", [&] { ++runs; }));
  EXPECT_FALSE(d->show_status_link("Open", nullptr));
  EXPECT_TRUE(link->isHidden());
  d->show_status("Saved");
  ASSERT_TRUE(d->show_status_link("Open folder", [&] { ++runs; }));
  EXPECT_FALSE(link->isHidden());
  EXPECT_EQ(link->text(), "Open folder");
  d->run_status_link();
  EXPECT_EQ(runs, 1);
  d->show_status("Next");
  EXPECT_TRUE(link->isHidden());
}

TEST_F(ViewTest, MessageKindChoosesTheBoxAndShowsTextLiterally) {
  for (const auto& [kind, icon] : {std::pair{"critical", QMessageBox::Critical}, std::pair{"error", QMessageBox::Warning},
                                   std::pair{"warning", QMessageBox::Warning}}) {
    QMessageBox::Icon seen{};
    Qt::TextFormat format{};
    ScopedAnswers answers({[&](QWidget& m) {
      auto& box = static_cast<QMessageBox&>(m);
      seen = box.icon();
      format = box.textFormat();
      box.accept();
    }});
    d->show_message(kind, "Title", "<i>text</i>");
    EXPECT_EQ(seen, icon) << kind;
    EXPECT_EQ(format, Qt::PlainText);
  }
}

TEST_F(ViewTest, YesNoAnswers) {
  struct Case {
    const char* what;
    bool default_yes;
    orx_modal::Answer answer;
    bool expected;
  } cases[] = {
      {"yes", false, click("Yes"), true},
      {"no", true, click("No"), false},
      {"esc", true, [](QWidget& m) { static_cast<QMessageBox&>(m).escapeButton()->click(); }, false},
      {"enter with yes default", true, [](QWidget& m) { static_cast<QMessageBox&>(m).defaultButton()->click(); }, true},
      {"enter with no default", false, [](QWidget& m) { static_cast<QMessageBox&>(m).defaultButton()->click(); }, false},
      {"closed", true, close_window(), false},
  };
  for (auto& c : cases) {
    ScopedAnswers answers({c.answer});
    EXPECT_EQ(d->ask_yes_no("Q", "Go?", nullptr, c.default_yes), c.expected) << c.what;
  }
}

TEST_F(ViewTest, YesNoRegistersWhileOpenStylesTheDefaultAndWritesTheCheckBack) {
  std::size_t open_during = 0;
  QString yes_class, no_class;
  orvex_host::YesNoCheck check{"Don't ask again", false};
  ScopedAnswers answers({[&](QWidget& m) {
    auto& box = static_cast<QMessageBox&>(m);
    open_during = d->_orx_asking.size();
    for (auto* b : box.buttons()) (b->text() == "Yes" ? yes_class : no_class) = b->property("class").toString();
    box.checkBox()->setChecked(true);
    orx_modal::click_button(m, "Yes");
  }});
  EXPECT_TRUE(d->ask_yes_no("Q", "Delete 2 camera(s)?", nullptr, true, &check));
  EXPECT_EQ(open_during, 1u);
  EXPECT_TRUE(d->_orx_asking.empty());
  EXPECT_EQ(yes_class, "primary");
  EXPECT_EQ(no_class, "secondary");
  EXPECT_TRUE(check.state);
}

TEST_F(ViewTest, ADialogDestroyedDuringAQuestionGetsNoAnswerAndNoWrite) {
  ScopedAnswers answers({[&](QWidget&) { d.reset(); }});
  auto* raw = d.get();
  EXPECT_FALSE(raw->ask_yes_no("Q", "Go?", nullptr, true));  // must not touch the gone dialog
  EXPECT_EQ(d, nullptr);
}

TEST_F(ViewTest, FailedSaveReportsEveryTimeAndWarnsOncePerCamera) {
  d->_all_cameras = {cam(4, "Hall"), {{"handle", 5}}};
  auto* status = w<QLabel>("status_lbl");
  EXPECT_EQ(d->report_save_result(4, true), std::optional<bool>(true));
  EXPECT_EQ(d->report_save_result(4, std::nullopt), std::nullopt);
  EXPECT_EQ(status->text(), "");
  ScopedAnswers answers({[](QWidget& m) { static_cast<QMessageBox&>(m).accept(); }});
  EXPECT_EQ(d->report_save_result(4, false), std::optional<bool>(false));
  EXPECT_EQ(d->report_save_result(4, false), std::optional<bool>(false));
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(answers.unanswered(), 0);
  EXPECT_EQ(status->text(), "Setting not saved for camera Hall");
  answers.add([](QWidget& m) { static_cast<QMessageBox&>(m).accept(); });
  d->report_save_result(5, false);  // listed without a name
  EXPECT_EQ(status->text(), "Setting not saved for camera Camera");
  answers.add([](QWidget& m) { static_cast<QMessageBox&>(m).accept(); });
  d->report_save_result(99, false);  // not listed
  EXPECT_EQ(status->text(), "Setting not saved for camera Camera");
  EXPECT_EQ(answers.taken(), 3);
}

}  // namespace
}  // namespace view_test
