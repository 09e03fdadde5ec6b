// Design tokens, the UI scale with its style-sheet scaling, and the icon pixmaps.
#include "ui_base/orvex_data.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "platform/orx_platform.h"
#include "ui_base/orvex_qt.h"
#include "testsupport/test_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace D = orvex_data;

namespace {

const QString START = QString::fromLatin1(D::QSS_DEVICE_START);
const QString END = QString::fromLatin1(D::QSS_DEVICE_END);

// Leaves the module as a fresh process would find it, and captures the console.
class DataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    orx::loader::reset_for_tests();
    orx::platform::set_console_sink([this](std::string_view line) { console.emplace_back(line); });
  }
  void TearDown() override {
    orx::platform::set_console_sink({});
    orvex_qt::set_qtsvg_for_tests(std::nullopt);
    orx::loader::reset_for_tests();
  }
  std::vector<std::string> icon_lines() const {
    std::vector<std::string> out;
    for (const std::string& l : console)
      if (l.rfind("[ORX] Icons:", 0) == 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> console;
};

// ---- Tokens -------------------------------------------------------------------------------------

TEST(Tokens, SpotValues) {
  struct Row {
    const char* key;
    const char* value;
  };
  const Row colors[] = {{"bg_main", "#3c3c3c"},       {"border_focus", "#4db6ac"}, {"on_primary", "#0f2524"},
                        {"tab_on", "#f2f2f2"},        {"seg_on_text", "#ffffff"},  {"footer", "#2f2f2f"},
                        {"secondary_pressed", "#5a5a5a"}, {"warning", "#ffa500"},  {"dot_env", "#FFA726"},
                        {"dot_vis", "#42A5F5"},       {"dot_lm", "#AB47BC"}};
  for (const Row& r : colors) EXPECT_STREQ(D::COLORS[r.key], r.value) << r.key;
  EXPECT_EQ(D::COLORS.size(), 40u);
  EXPECT_EQ(D::COLORS.rows.front().key, "bg_main");
  EXPECT_EQ(D::COLORS.rows[18].key, "tab_on");  // the left column ends, the right one begins
  EXPECT_EQ(D::COLORS.rows[19].key, "seg_on");
  EXPECT_EQ(D::COLORS.rows.back().key, "dot_lm");
  std::set<std::string_view> keys;
  for (const D::Token& t : D::COLORS) {
    keys.insert(t.key);
    ASSERT_NE(t.value, nullptr);
    EXPECT_EQ(std::string(t.value).size(), 7u) << t.key;
  }
  EXPECT_EQ(keys.size(), 40u);

  EXPECT_STREQ(D::FONTS["hero"], "46pt");
  EXPECT_STREQ(D::FONTS["s"], "8pt");
  EXPECT_EQ(D::FONTS.rows.back().key, "s");
  EXPECT_EQ(D::GROUP_COLORS.rows.front().key, "red");
  EXPECT_STREQ(D::GROUP_COLORS["pink"], "#e275ad");
  EXPECT_EQ(D::GROUP_COLORS.size(), 8u);

  EXPECT_STREQ(D::RADIUS, D::RADIUS_CONTROL);
  EXPECT_STREQ(D::RADIUS, "6px");
  EXPECT_STREQ(D::LOG_PREFIX, "[ORX]");
  EXPECT_FALSE(D::FEATURE_LIGHTMIX);
  EXPECT_EQ(D::CONTROL_H_COMPACT, 26);
  EXPECT_EQ(D::PILL_H_COMFORTABLE, 24);
  EXPECT_EQ(D::WINDOW_COMPACT_PREF_H, 680);
  EXPECT_DOUBLE_EQ(D::WINDOW_INITIAL_MAX_H_RATIO, 0.92);
  EXPECT_EQ(D::PREVIEW_MAX_H, 171);
  EXPECT_EQ(D::SB_WIDTH, 11);
}

TEST(Tokens, MissingKeyIsAKeyError) {
  EXPECT_THROW(D::COLORS.at("no_such_role"), orx::KeyError);
  EXPECT_EQ(D::COLORS.get("no_such_role"), nullptr);
  try {
    D::FONTS.at("xxl");
  } catch (const orx::KeyError& e) {
    EXPECT_STREQ(e.what(), "'xxl'");
  }
}

TEST(Tokens, ActionIconMap) {
  EXPECT_EQ(D::LUCIDE_ACTION_ICON_MAP.size(), 76u);
  EXPECT_STREQ(D::LUCIDE_ACTION_ICON_MAP["follow_project"], "undo-2");
  EXPECT_STREQ(D::LUCIDE_ACTION_ICON_MAP["undo"], "undo-2");
  EXPECT_STREQ(D::LUCIDE_ACTION_ICON_MAP["revirazo"], "sparkles");
  EXPECT_STREQ(D::LUCIDE_ACTION_ICON_MAP["suggest"], "sparkles");
  EXPECT_STREQ(D::LUCIDE_ACTION_ICON_MAP["collapsed"], "chevron-right");
  EXPECT_STREQ(D::LUCIDE_ACTION_ICON_MAP["next"], "chevron-right");
  EXPECT_EQ(D::LUCIDE_ACTION_ICON_MAP.rows.front().key, "add");
  EXPECT_EQ(D::LUCIDE_ACTION_ICON_MAP.rows.back().key, "shrink");
  std::set<std::string_view> actions;
  for (const D::Token& t : D::LUCIDE_ACTION_ICON_MAP) {
    actions.insert(t.key);
    EXPECT_EQ(QString::fromLatin1(t.key.data(), qsizetype(t.key.size())).toLower().toStdString(), t.key);
  }
  EXPECT_EQ(actions.size(), 76u);
}

// ---- The dialog style sheet -----------------------------------------------------------------------

TEST_F(DataFixture, DarkStyleRules) {
  const QStringList rules = D::DARK_STYLE().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(rules.size(), 61);
  EXPECT_FALSE(D::DARK_STYLE().contains('@'));
  EXPECT_EQ(rules[0], "QDialog { background-color: #3c3c3c; }");
  EXPECT_EQ(rules[1], "QWidget { color: #e0e0e0; font-family: \"Segoe UI\"; font-size: 9pt; }");
  EXPECT_EQ(rules[4],
            "QPushButton { background-color: #4db6ac; border: none; border-radius: 6px; padding: 4px 12px; "
            "color: #0f2524; font-weight: bold; min-height: 20px; }");
  EXPECT_EQ(rules[15],
            "QPushButton[orxEscHint=\"true\"], QPushButton[orxEscHint=\"true\"]:disabled { background-color: "
            "transparent; border: none; color: #e0e0e0; font-weight: normal; }");
  EXPECT_EQ(rules[35], "QScrollBar:vertical { background: transparent; width: 11px; margin: 0; border: none; }");
  EXPECT_EQ(rules[48],
            "QSlider::handle:horizontal { background: #e0e0e0; border: 2px solid #4db6ac; width: 8px; "
            "margin: -4px 0; border-radius: 5px; }");
  EXPECT_EQ(rules[60], "QMenu::separator { height: 1px; background: #555555; margin: 4px 8px; }");
}

TEST_F(DataFixture, DarkStyleAtScale125) {
  D::set_ui_scale_for_tests(1.25);
  const QString scaled = D::qss(D::DARK_STYLE());
  ASSERT_TRUE(scaled.startsWith(START) && scaled.endsWith(END));
  const QStringList rules = scaled.mid(START.size(), scaled.size() - START.size() - END.size()).split('\n');
  EXPECT_EQ(rules[4],
            "QPushButton { background-color: #4db6ac; border: none; border-radius: 8px; padding: 5px 15px; "
            "color: #0f2524; font-weight: bold; min-height: 25px; }");
  EXPECT_EQ(rules[35], "QScrollBar:vertical { background: transparent; width: 14px; margin: 0; border: none; }");
  EXPECT_EQ(rules[8], "QPushButton:focus { border: 1px solid #4db6ac; }");
  EXPECT_EQ(rules[1], "QWidget { color: #e0e0e0; font-family: \"Segoe UI\"; font-size: 9pt; }");
}

// Qt parses every rule the plug-in gives it: a sheet it cannot parse is dropped whole.
QStringList parse_warnings(const QString& sheet) {
  static QStringList* seen = nullptr;
  QStringList warnings;
  seen = &warnings;
  QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (seen) seen->push_back(m);
  });
  {
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QPushButton(QStringLiteral("b")));
    layout->addWidget(new QLabel(QStringLiteral("l")));
    layout->addWidget(new QCheckBox(QStringLiteral("c")));
    layout->addWidget(new QSlider(Qt::Horizontal));
    layout->addWidget(new QGroupBox(QStringLiteral("g")));
    dlg.setStyleSheet(sheet);
    for (QWidget* w : dlg.findChildren<QWidget*>()) w->ensurePolished();
    dlg.ensurePolished();
  }
  qInstallMessageHandler(previous);
  seen = nullptr;
  return warnings;
}

TEST_F(DataFixture, DarkStyleIsAcceptedByQt) {
  EXPECT_TRUE(parse_warnings(D::DARK_STYLE()).isEmpty()) << parse_warnings(D::DARK_STYLE()).join('\n').toStdString();
  EXPECT_FALSE(parse_warnings(QStringLiteral("QDialog { color: ")).isEmpty());  // the check itself sees faults
}

// ---- UI scale --------------------------------------------------------------------------------------

TEST(Scale, ForScreen) {
  struct Row {
    double ratio, dpi, scale;
  };
  const Row rows[] = {{1.0, 120, 1.25}, {1.0, 144, 1.5}, {1.0, 96, 1.0}, {1.0, 72, 1.0}, {1.0, 336, 3.0},
                      {1.5, 144, 1.0},  {1.009, 120, 1.25}, {1.01, 120, 1.0}, {0, 0, 1.0}, {0, 120, 1.25},
                      {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0}};
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(D::scale_for_screen(r.ratio, r.dpi), r.scale) << r.ratio << " " << r.dpi;
}

TEST_F(DataFixture, MeasuredOnceOnThePrimaryScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const double expected = D::scale_for_screen(screen->devicePixelRatio(), screen->logicalDotsPerInch());
  EXPECT_DOUBLE_EQ(D::ui_scale(), expected);
  D::set_ui_scale_for_tests(2.0);
  EXPECT_DOUBLE_EQ(D::ui_scale(), 2.0);  // kept, not measured again
  D::reset_ui_scale();
  EXPECT_DOUBLE_EQ(D::ui_scale(), expected);
}

struct PxRow {
  double scale;
  double value;
  int px;
};

TEST_F(DataFixture, PxTable) {
  const PxRow rows[] = {
      {1.0, 2.5, 2},   {1.0, 3.5, 4},   {1.0, 7, 7},     {1.0, -2.5, -2},  {1.0, 0.5, 0},
      {1.25, 4, 5},    {1.25, -4, -5},  {1.25, 20, 25},  {1.25, 6, 8},     {1.25, 1.5, 2},
      {1.25, 1, 1},    {1.25, 0.5, 0},  {1.25, -1, -1},  {1.25, 1.5, 2},   {1.25, 12, 15},
      {1.5, 3, 5},     {1.5, -3, -5},   {1.5, 2, 3},     {1.5, 1.5, 2},    {1.5, 11, 17},
      {1.5, 1, 1},     {1.5, -0.5, 0},
  };
  for (const PxRow& r : rows) {
    D::set_ui_scale_for_tests(r.scale);
    EXPECT_EQ(D::px(r.value), r.px) << "scale " << r.scale << " px(" << r.value << ")";
  }
  EXPECT_THROW(D::px(std::numeric_limits<double>::quiet_NaN()), orx::ValueError);
  EXPECT_THROW(D::px(std::numeric_limits<double>::infinity()), orx::ValueError);
}

TEST_F(DataFixture, UnpxTable) {
  const PxRow rows[] = {
      {1.0, 2.7, 2},   {1.0, -2.7, -2}, {1.0, 25, 25},
      {1.25, 25, 20},  {1.25, 8, 6},    {1.25, 3.125, 2},  // 2.5 -> 2
      {1.5, 5, 3},     {1.5, 3.75, 2},  {1.5, 5.25, 4},    // 2.5 -> 2, 3.5 -> 4
  };
  for (const PxRow& r : rows) {
    D::set_ui_scale_for_tests(r.scale);
    EXPECT_EQ(D::unpx(r.value), r.px) << "scale " << r.scale << " unpx(" << r.value << ")";
  }
}

TEST_F(DataFixture, QssTable) {
  struct Row {
    const char* name;
    double scale;
    QString in;
    QString out;
  };
  const QString mixed = QStringLiteral("border: 1px solid #555555; margin: -4px 0; color: #123px;");
  const Row rows[] = {
      {"unchanged_at_1", 1.0, mixed, mixed},
      {"markers_stay_at_1", 1.0, START + "a:8px;" + END, START + "a:8px;" + END},
      {"hairlines_colours_kept", 1.25, mixed,
       START + "border: 1px solid #555555; margin: -5px 0; color: #123px;" + END},
      {"fractions", 1.25, "a:0.5px; b:-0.5px; c:1.5px; d:12.5px; e:-1px;",
       START + "a:0.5px; b:-0.5px; c:2px; d:16px; e:-1px;" + END},
      {"identifiers_and_tails", 1.25, "w8px; .5px; x-8px; 2.8px",
       START + "w8px; .5px; x-8px; 4px" + END},
      {"at_1_5", 1.5, "padding: 4px 12px; width: 11px;", START + "padding: 6px 18px; width: 17px;" + END},
      {"device_part_kept", 1.25, "a { width: 8px; }" + START + "height: 8px;" + END,
       START + "a { width: 10px; }height: 8px;" + END},
      {"start_without_end", 1.25, "a { width: 8px; }" + START + "height: 8px;",
       START + "a { width: 10px; }height: 8px;" + END},
      {"two_parts", 1.25, "x:4px;" + START + "y:4px;" + END + "z:4px;" + START + "w:4px;" + END,
       START + "x:5px;y:4px;z:5px;w:4px;" + END},
      {"stray_end_marker_dropped", 1.25, "a:8px;" + END + "b:8px;", START + "a:10px;b:10px;" + END},
      {"unicode_digits", 1.25, QString::fromUtf8("width: \u0668px;"), START + "width: 10px;" + END},
      {"empty", 1.25, QString(""), QString("")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    D::set_ui_scale_for_tests(r.scale);
    EXPECT_EQ(D::qss(r.in), r.out);
    EXPECT_EQ(D::qss(D::qss(r.in)), D::qss(r.in));  // a second pass changes nothing
  }
  D::set_ui_scale_for_tests(1.25);
  EXPECT_TRUE(D::qss(QString()).isNull());
}

TEST_F(DataFixture, DeviceClauses) {
  D::set_ui_scale_for_tests(1.0);
  EXPECT_EQ(D::device_qss("h:8px;"), "h:8px;");
  EXPECT_EQ(D::qss_inner_height(28), "min-height:26px; max-height:26px;");
  EXPECT_EQ(D::qss_inner_height(28.9, 1.7), "min-height:26px; max-height:26px;");  // fractions dropped
  EXPECT_EQ(D::qss_inner_height(28, -3), "min-height:28px; max-height:28px;");
  EXPECT_EQ(D::qss_inner_height(1, 3), "min-height:0px; max-height:0px;");
  EXPECT_EQ(D::square_button_constraints(24),
            "padding:0px; min-width:24px; max-width:24px; min-height:24px; max-height:24px;");
  D::set_ui_scale_for_tests(1.25);
  EXPECT_EQ(D::device_qss("h:8px;"), START + "h:8px;" + END);
  EXPECT_EQ(D::device_qss(""), "");
  EXPECT_EQ(D::qss_inner_height(28), START + "min-height:33px; max-height:33px;" + END);
  EXPECT_EQ(D::square_button_constraints(24, 1),
            START + "padding:0px; min-width:28px; max-width:28px; min-height:28px; max-height:28px;" + END);
  EXPECT_EQ(D::qss("b { " + D::qss_inner_height(28) + " padding: 4px; }"),
            START + "b { min-height:33px; max-height:33px; padding: 5px; }" + END);
}

// ---- Icons -------------------------------------------------------------------------------------------

// The source tree's icon folder.
QString source_icons() { return QString::fromStdString(orx_test::source_path("icons")); }

// Share of the pixmap's pixels that carry the colour.
double coverage(const QPixmap& pm, QRgb rgb) {
  QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  int hits = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      if (qAlpha(p) > 200 && std::abs(qRed(p) - qRed(rgb)) < 8 && std::abs(qGreen(p) - qGreen(rgb)) < 8 &&
          std::abs(qBlue(p) - qBlue(rgb)) < 8)
        ++hits;
    }
  return double(hits) / (img.width() * img.height());
}

TEST_F(DataFixture, EveryMappedIconIsVendoredAndRenders) {
  EXPECT_TRUE(QFile::exists(source_icons() + "/lucide/LICENSE"));
  D::set_icon_root(source_icons());
  for (const D::Token& t : D::LUCIDE_ACTION_ICON_MAP) {
    SCOPED_TRACE(std::string(t.key) + " -> " + t.value);
    QFile file(source_icons() + "/lucide/" + t.value + ".svg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("currentColor"));
    QPixmap pm = D::lucide_pixmap(QString::fromLatin1(t.key.data(), qsizetype(t.key.size())), "#ff0000", 24);
    ASSERT_FALSE(pm.isNull());
    EXPECT_EQ(pm.size(), QSize(48, 48));
    EXPECT_GT(coverage(pm, qRgb(255, 0, 0)), 0.01);
  }
  EXPECT_EQ(icon_lines(), std::vector<std::string>{"[ORX] Icons: vendored Lucide subset ACTIVE (root: " +
                                                   source_icons().toStdString() + ")"});
}

TEST_F(DataFixture, IconRootFoundFromTheProgramsFolder) {
  const QString root = D::_icon_root();
  EXPECT_TRUE(QFileInfo(root + "/lucide").isDir()) << root.toStdString();
  EXPECT_TRUE(QFileInfo(root + "/lucide/plus.svg").isFile());
  EXPECT_FALSE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());
}

TEST_F(DataFixture, PixmapCache) {
  D::set_icon_root(source_icons());
  QPixmap first = D::lucide_pixmap("  Add ", "#e0e0e0", 16);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), QSize(32, 32));
  EXPECT_DOUBLE_EQ(first.devicePixelRatio(), 2.0);
  EXPECT_EQ(D::lucide_pixmap("add", "#e0e0e0", 16).cacheKey(), first.cacheKey());
  EXPECT_EQ(D::lucide_pixmap("add", "#e0e0e0", 16.7).cacheKey(), first.cacheKey());  // whole size
  EXPECT_NE(D::lucide_pixmap("add", "#4db6ac", 16).cacheKey(), first.cacheKey());
  EXPECT_EQ(D::lucide_pixmap("follow_project", "#e0e0e0", 16).cacheKey(),
            D::lucide_pixmap("undo", "#e0e0e0", 16).cacheKey());
  QPixmap tiny = D::lucide_pixmap("add", "#e0e0e0", 0);
  EXPECT_EQ(tiny.size(), QSize(2, 2));
  EXPECT_EQ(D::lucide_pixmap("add", "#e0e0e0", -3).size(), QSize(2, 2));
  // No pixmap that large can be made: null, as for any other failure to render.
  EXPECT_TRUE(D::lucide_pixmap("add", "#e0e0e0", 1e300).isNull());
  EXPECT_TRUE(D::lucide_pixmap("add", "#e0e0e0", -1e19).isNull());
  EXPECT_THROW(D::lucide_pixmap("add", "#e0e0e0", std::numeric_limits<double>::quiet_NaN()), orx::ValueError);
  // set_icon_root starts over: new pixmaps.
  D::set_icon_root(source_icons());
  EXPECT_NE(D::lucide_pixmap("add", "#e0e0e0", 16).cacheKey(), first.cacheKey());
}

TEST_F(DataFixture, UnknownActionReportsNothing) {
  EXPECT_TRUE(D::lucide_pixmap("no_such_action", "#e0e0e0", 16).isNull());
  EXPECT_TRUE(D::lucide_pixmap(QString(), "#e0e0e0", 16).isNull());
  EXPECT_TRUE(icon_lines().empty());
}

TEST_F(DataFixture, WithoutQtSvg) {
  orvex_qt::set_qtsvg_for_tests(false);
  EXPECT_TRUE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());
  orvex_qt::set_qtsvg_for_tests(true);
  D::set_icon_root(source_icons());
  EXPECT_FALSE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());  // later success is not reported
  EXPECT_EQ(icon_lines(),
            std::vector<std::string>{"[ORX] Icons: drawn fallback in use - QtSvg is unavailable in this host"});
}

TEST_F(DataFixture, NoIconFolderAnywhere) {
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/a/b"));
  const QString program = tmp.path() + "/a/b/program";
  D::set_module_file_for_tests(program.toStdString());
  const QString first = tmp.path() + "/a/b/../../icons";
  EXPECT_EQ(D::_icon_root(), first);
  EXPECT_TRUE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());
  EXPECT_TRUE(D::lucide_pixmap("render", "#e0e0e0", 16).isNull());
  EXPECT_EQ(icon_lines(), std::vector<std::string>{"[ORX] Icons: drawn fallback in use - vendored SVG not found: " +
                                                   first.toStdString() + "/lucide/plus.svg"});
  // The root is searched again on every call until a folder turns up.
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/a/icons/lucide"));
  EXPECT_EQ(D::_icon_root(), tmp.path() + "/a/b/../icons");
  // Remembered failures stay until set_icon_root starts over.
  ASSERT_TRUE(QFile::copy(source_icons() + "/lucide/plus.svg", tmp.path() + "/a/icons/lucide/plus.svg"));
  EXPECT_TRUE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());
  D::set_icon_root("");
  EXPECT_FALSE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());
}

TEST_F(DataFixture, ModuleSearchPathIsTried) {
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/host/icons/lucide"));
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/host/scripts"));
  D::set_module_file_for_tests("");  // own file unknown
  EXPECT_EQ(D::_icon_root(), "");
  D::set_module_search_path({"", (tmp.path() + "/host/scripts").toStdString()});
  EXPECT_EQ(D::_icon_root(), tmp.path() + "/host/scripts/../icons");
}

TEST_F(DataFixture, BrokenIconFileIsRememberedSilently) {
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/lucide"));
  QFile bad(tmp.path() + "/lucide/plus.svg");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<svg this is not xml");
  bad.close();
  D::set_icon_root(tmp.path());
  EXPECT_TRUE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());
  ASSERT_TRUE(bad.remove());
  ASSERT_TRUE(QFile::copy(source_icons() + "/lucide/plus.svg", tmp.path() + "/lucide/plus.svg"));
  EXPECT_TRUE(D::lucide_pixmap("add", "#e0e0e0", 16).isNull());  // not read again
  EXPECT_TRUE(icon_lines().empty());
}

}  // namespace
