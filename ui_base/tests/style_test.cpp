// Style-sheet builders: exact output for representative inputs, at UI scale 1 and 1.25.
#include "ui_base/orvex_style.h"

#include "core/orx_loader.h"
#include "ui_base/orvex_data.h"

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace S = orvex_style;
namespace D = orvex_data;

namespace {

const QString START = QString::fromLatin1(D::QSS_DEVICE_START);
const QString END = QString::fromLatin1(D::QSS_DEVICE_END);

class StyleFixture : public ::testing::Test {
 protected:
  void SetUp() override { D::set_ui_scale_for_tests(1.0); }
  void TearDown() override { D::reset_ui_scale(); }
};

const char* TAB =
    "QPushButton#tab { background:transparent; color:#a0a0a0; border:0; border-bottom:2px solid transparent; "
    "border-radius:0px; padding:0px 12px; font-size:9pt; font-weight:normal; min-height:30px; max-height:30px; }"
    "QPushButton#tab:hover { color:#e0e0e0; border-bottom-color:#6a6a6a; }"
    "QPushButton#tab:checked { color:#f2f2f2; font-weight:bold; border-bottom-color:#4db6ac; }"
    "QPushButton#tab:focus { color:#e0e0e0; border-bottom-color:#80cbc4; }"
    "QPushButton#tab:checked:focus { color:#f2f2f2; border-bottom-color:#4db6ac; }"
    "QPushButton#tab:disabled { color:#808080; border-bottom-color:transparent; }";

const char* TABBAR =
    "QTabWidget#Tabs::pane { border:0; border-top:1px solid #555555; top:-1px; }"
    "QTabWidget#Tabs > QTabBar { background:transparent; }"
    "QTabWidget#Tabs > QTabBar::tab { background:transparent; color:#a0a0a0; border:0; border-bottom:2px solid "
    "transparent; padding:0px 12px; margin:0px; min-height:30px; font-size:9pt; font-weight:normal; }"
    "QTabWidget#Tabs > QTabBar::tab:hover { color:#e0e0e0; border-bottom-color:#6a6a6a; }"
    "QTabWidget#Tabs > QTabBar::tab:selected { color:#f2f2f2; font-weight:bold; border-bottom-color:#4db6ac; }"
    "QTabWidget#Tabs > QTabBar::tab:disabled { color:#808080; }"
    "QTabWidget#Tabs > QTabBar::tab:focus { color:#e0e0e0; }";

const char* SEGMENT =
    "QFrame#seg { background:#323232; border:1px solid #555555; border-radius:7px; }"
    "QPushButton#segItem { background:transparent; color:#dcdcdc; border:0; border-top:1px solid transparent; "
    "border-bottom:1px solid transparent; border-radius:5px; padding:0px 12px; font-size:8pt; font-weight:normal; "
    "min-width:0px; min-height:22px; max-height:22px; }"
    "QPushButton#segItem:hover { background:#484848; color:#e0e0e0; }"
    "QPushButton#segItem:checked { background:#5a5a5a; color:#ffffff; font-weight:bold; border-top:1px solid #6e6e6e; }"
    "QPushButton#segItem:disabled { background:transparent; color:#808080; }"
    "QPushButton#segItem:focus { border:1px solid #4db6ac; }";

const char* VALUE =
    "QPushButton#chip { background:#2f2f2f; color:#dcdcdc; border:1px solid #555555; border-radius:6px; "
    "padding:0px 8px; font-size:8pt; font-weight:normal;  min-height:22px; max-height:22px; }"
    "QPushButton#chip:hover { border-color:#80cbc4; }"
    "QPushButton#chip:checked { background:#2f4544; color:#e0f2f1; border-color:#4db6ac; font-weight:bold; }"
    "QPushButton#chip:focus { border:1px solid #80cbc4; }"
    "QPushButton#chip:disabled { color:#808080; border-color:#5a5a5a; }";

const char* PILL =
    "QPushButton#pill { padding:2px 9px; border-radius:10px; background:#424242; color:#dcdcdc; "
    "border:1px solid #555555; font-size:8pt; }"
    "QPushButton#pill:hover { border-color:#80cbc4; }"
    "QPushButton#pill:checked { background:#2f4544; color:#e0f2f1; border:1px solid #4db6ac; }"
    "QPushButton#pill[orxDim=\"true\"] { color:#808080; border:1px dashed #555555; }"
    "QPushButton#pill:focus { border:1px solid #80cbc4; }";

TEST_F(StyleFixture, ExactSheets) {
  EXPECT_EQ(S::tab_qss("QPushButton#tab"), TAB);
  EXPECT_EQ(S::tabbar_qss("Tabs"), TABBAR);
  EXPECT_EQ(S::segment_qss("QFrame#seg", "QPushButton#segItem"), SEGMENT);
  EXPECT_EQ(S::value_qss("QPushButton#chip", 24, 6, 8), VALUE);
  EXPECT_EQ(S::pill_qss("QPushButton#pill"), PILL);
}

TEST_F(StyleFixture, TabHeights) {
  EXPECT_EQ(S::tab_height(), 32);
  EXPECT_EQ(S::tab_height(false), 32);
  EXPECT_EQ(S::tab_height(true), 28);
  const QString compact = S::tab_qss("QPushButton#tab", true);
  EXPECT_EQ(compact, QString(TAB).replace("min-height:30px; max-height:30px;", "min-height:26px; max-height:26px;"));
  const QString bar = S::tabbar_qss("Tabs", true);
  EXPECT_EQ(bar, QString(TABBAR).replace("min-height:30px;", "min-height:26px;"));
}

TEST_F(StyleFixture, RulesFollowEachOtherWithNothingBetween) {
  const QString sheet = S::tab_qss("QPushButton#tab");
  const QStringList rules = sheet.split('}', Qt::SkipEmptyParts);
  ASSERT_EQ(rules.size(), 6);
  const char* suffixes[] = {" {", ":hover {", ":checked {", ":focus {", ":checked:focus {", ":disabled {"};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(rules[i].startsWith(QString("QPushButton#tab") + suffixes[i])) << i;
  EXPECT_TRUE(sheet.endsWith('}'));
}

TEST_F(StyleFixture, OptionalArguments) {
  // An empty font falls back to font size s; other sizes and radii are taken as given.
  EXPECT_EQ(S::segment_qss("QFrame#seg", "QPushButton#segItem", 24, 12, ""), SEGMENT);
  const QString seg = S::segment_qss("T", "I", 30, 6, "10pt", 9, 4);
  EXPECT_TRUE(seg.startsWith("T { background:#323232; border:1px solid #555555; border-radius:9px; }I { "));
  EXPECT_TRUE(seg.contains("border-radius:4px; padding:0px 6px; font-size:10pt; font-weight:normal; "
                           "min-width:0px; min-height:28px; max-height:28px; }"));

  const QString chip = S::value_qss("C", 28, 4, 10, "9pt", QString("transparent"), false, "margin:0px;");
  EXPECT_TRUE(chip.startsWith("C { background:transparent; color:#dcdcdc; border:1px solid #555555; "
                              "border-radius:4px; padding:0px 10px; font-size:9pt; font-weight:normal; "
                              "margin:0px; min-height:26px; max-height:26px; }"));
  EXPECT_TRUE(chip.contains("C:checked { background:#2f4544; color:#e0f2f1; border-color:#4db6ac; "
                            "font-weight:normal; }"));
  // An empty background text is used as it stands.
  EXPECT_TRUE(S::value_qss("C", 24, 6, 8, "", QString("")).startsWith("C { background:; "));
}

TEST_F(StyleFixture, HeightClauseIsDeviceMarkedAtScale125) {
  D::set_ui_scale_for_tests(1.25);
  const QString tab = S::tab_qss("QPushButton#tab");
  EXPECT_TRUE(tab.contains("font-weight:normal; " + START + "min-height:38px; max-height:38px;" + END + " }"));
  // qss scales the design lengths and leaves the marked clause alone.
  const QString scaled = D::qss(tab);
  EXPECT_TRUE(scaled.contains("padding:0px 15px; font-size:9pt; font-weight:normal; min-height:38px; "
                              "max-height:38px; }"));
  EXPECT_TRUE(scaled.contains("border-bottom:3px solid transparent"));  // 2 * 1.25 + 0.5, dropped to 3
  // The tab bar's min-height is a plain design length, whatever the scale.
  EXPECT_TRUE(S::tabbar_qss("Tabs").contains("margin:0px; min-height:30px; font-size:9pt;"));
  EXPECT_FALSE(S::tabbar_qss("Tabs").contains(START));
  EXPECT_TRUE(D::qss(S::tabbar_qss("Tabs")).contains("min-height:38px;"));
  EXPECT_FALSE(S::pill_qss("P").contains("height"));
}

TEST(StyleColors, ByKind) {
  struct Row {
    const char* kind;
    const char* chosen;
    const char* idle;
  };
  const Row rows[] = {
      {"tab", "#f2f2f2", "#a0a0a0"},     {"segment", "#ffffff", "#dcdcdc"}, {"value", "#e0f2f1", "#dcdcdc"},
      {"action", "#e0e0e0", "#dcdcdc"},  {"chip", "#e0e0e0", "#dcdcdc"},    {"", "#e0e0e0", "#dcdcdc"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(S::chosen_text_color(r.kind), r.chosen) << r.kind;
    EXPECT_EQ(S::idle_text_color(r.kind), r.idle) << r.kind;
  }
  EXPECT_EQ(S::KINDS.size(), 4u);
  EXPECT_EQ(S::KINDS[3], "action");
}

// Every built sheet is one Qt can parse (an unparsable sheet is dropped whole, silently but for a warning).
TEST_F(StyleFixture, QtParsesEverySheet) {
  static QStringList* seen = nullptr;
  QStringList warnings;
  seen = &warnings;
  QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (seen) seen->push_back(m);
  });
  D::set_ui_scale_for_tests(1.25);
  const QString sheets[] = {
      S::tab_qss("QPushButton#tab"), S::tabbar_qss("Tabs"), S::segment_qss("QFrame#seg", "QPushButton#segItem"),
      S::value_qss("QPushButton#chip", 24, 6, 8, "", std::nullopt, true, "margin:0px;"), S::pill_qss("QPushButton#pill")};
  for (const QString& sheet : sheets) {
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* tabs = new QTabWidget;
    tabs->setObjectName("Tabs");
    tabs->addTab(new QWidget, "A");
    layout->addWidget(tabs);
    auto* button = new QPushButton("b");
    button->setObjectName("tab");
    layout->addWidget(button);
    dlg.setStyleSheet(D::qss(sheet));
    for (QWidget* w : dlg.findChildren<QWidget*>()) w->ensurePolished();
  }
  qInstallMessageHandler(previous);
  seen = nullptr;
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
