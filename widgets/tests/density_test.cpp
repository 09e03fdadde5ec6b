// The density contract: role heights, the height and square applications with their style
// blocks and recorded properties, and the walk that switches a whole dialog.
#include "widgets/tests/widgets_fixture.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace W = orvex_widgets;

namespace {

// A push button; tests give it a small font so the font floor stays below the role height.
QPushButton* button(QWidget* parent, const char* cls = nullptr) {
  auto* b = new QPushButton(QStringLiteral("Go"), parent);
  if (cls != nullptr) b->setProperty("class", QString::fromLatin1(cls));
  return b;
}

QString height_block(const QString& sel, int v, int h, int content) {
  return QStringLiteral("\n/* Orvex density contract */\n%1 { padding:%2px %3px; min-height:%4px; max-height:%4px; }")
      .arg(sel)
      .arg(v)
      .arg(h)
      .arg(content);
}

// A self-sizing widget that records the densities it was given.
class SelfSizing : public QWidget {
  Q_OBJECT
 public:
  explicit SelfSizing(QWidget* parent) : QWidget(parent) {
    setProperty("orxCustomDensity", true);
    setProperty("orxDensityRole", QStringLiteral("pill"));
  }
  Q_INVOKABLE int apply_density(const std::string& density) {
    seen.push_back(density);
    if (density == "compact" && throw_on_compact) throw std::runtime_error("no room");
    if (density == "compact" && delete_on_compact) {
      delete this;
      return 0;
    }
    if (density == "compact" && invert_on_compact) {
      setMinimumHeight(30);
      setMaximumHeight(20);
    }
    return 0;
  }
  std::vector<std::string> seen;
  bool throw_on_compact = false;
  bool delete_on_compact = false;
  bool invert_on_compact = false;
};

}  // namespace

TEST(DensityNames, normalize_and_role_heights) {
  EXPECT_EQ(W::normalize_ui_density("CoMpAcT"), "compact");
  EXPECT_EQ(W::normalize_ui_density(" compact"), "comfortable");
  EXPECT_EQ(W::normalize_ui_density(""), "comfortable");
  EXPECT_EQ(W::normalize_ui_density("dense"), "comfortable");

  struct Case {
    const char* role;
    const char* density;
    int height;
  };
  const Case cases[] = {
      {"CTA", "compact", 30}, {"cta", "x", 32},       {"icon", "compact", 24}, {"icon", "comfortable", 26},
      {"toggle", "COMPACT", 22}, {"toggle", "", 24},  {"pill", "compact", 26}, {"", "compact", 26},
      {"control", "comfortable", 28},
  };
  for (const Case& c : cases) EXPECT_EQ(W::density_height(c.role, c.density), c.height) << c.role << "/" << c.density;
  EXPECT_EQ(W::density_height("icon"), 26);  // no density: comfortable
}

class DensityApply : public ScaleFixture {
 protected:
  QWidget root;
  int line_spacing(QWidget* w) { return QFontMetrics(w->font()).lineSpacing(); }
};

TEST_F(DensityApply, height_follows_role_table_with_automatic_paddings) {
  QPushButton* b = button(&root);
  b->setFont(QFont(b->font().family(), 8));
  ASSERT_LE(line_spacing(b) + 8, 28);
  EXPECT_EQ(W::apply_density_height(b), 28);
  EXPECT_EQ(b->styleSheet(), height_block("QPushButton", 4, 12, 20));
  EXPECT_EQ(b->minimumHeight(), 28);
  EXPECT_EQ(b->maximumHeight(), 28);
  EXPECT_EQ(b->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(b->property("orxDensityVPadding").toInt(), -1);
  EXPECT_EQ(b->property("orxDensityHPadding").toInt(), -1);
  EXPECT_EQ(b->property("orxDensityBorder").toInt(), 0);
  EXPECT_EQ(b->property("orxDensityRole").toString(), "control");
  EXPECT_FALSE(b->property("orxDensitySquare").toBool());

  // Switching density replaces the one block: never two, base style kept.
  EXPECT_EQ(W::apply_density_height(b, "control", "compact"), 26);
  EXPECT_EQ(b->styleSheet(), height_block("QPushButton", 2, 9, 22));
  EXPECT_EQ(b->styleSheet().count(QStringLiteral("Orvex density contract")), 1);
}

TEST_F(DensityApply, borders_paddings_selector_and_font_floor) {
  QPushButton* secondary = button(&root, "secondary");
  secondary->setFont(QFont(secondary->font().family(), 8));
  W::apply_density_height(secondary);
  EXPECT_TRUE(secondary->styleSheet().endsWith(QStringLiteral("min-height:18px; max-height:18px; }")));
  EXPECT_EQ(W::apply_density_height(secondary, "control", "comfortable", {}, {}, {}, 2), 28);
  EXPECT_EQ(secondary->property("orxDensityBorder").toInt(), 2);

  QPushButton* icon = button(&root, "icon_btn");
  icon->setFont(QFont(icon->font().family(), 8));
  W::apply_density_height(icon, "cta", "compact", QStringLiteral("QPushButton#go"), -3, 0);
  EXPECT_EQ(icon->styleSheet(), height_block("QPushButton#go", 0, 0, 28));
  EXPECT_EQ(icon->property("orxDensityVPadding").toInt(), 0);
  EXPECT_EQ(icon->property("orxDensityBorder").toInt(), 1);
  EXPECT_EQ(icon->property("orxDensitySelector").toString(), "QPushButton#go");

  // A large font raises the height and the content together; paddings stay.
  QPushButton* big = button(&root);
  big->setFont(QFont(big->font().family(), 30));
  const int floor = line_spacing(big) + 8;
  ASSERT_GT(floor, 28);
  EXPECT_EQ(W::apply_density_height(big), floor);
  EXPECT_EQ(big->styleSheet(), height_block("QPushButton", 4, 12, floor - 8));
}

TEST_F(DensityApply, base_style_is_captured_once_and_classes_in_a_namespace_select_correctly) {
  QPushButton* b = button(&root);
  b->setStyleSheet(QStringLiteral("QPushButton { color:red; }"));
  W::apply_density_height(b);
  b->setStyleSheet(QStringLiteral("QPushButton { color:blue; }"));  // replaced at the next application
  W::apply_density_height(b, "control", "compact");
  EXPECT_TRUE(b->styleSheet().startsWith(QStringLiteral("QPushButton { color:red; }\n/* Orvex")));
  EXPECT_FALSE(b->styleSheet().contains(QStringLiteral("/*orx:device*/")));

  W::PillButton_ pill(QStringLiteral("x"));
  W::apply_density_height(&pill);
  EXPECT_EQ(pill.property("orxDensitySelector").toString(), "orvex_widgets--PillButton_");
}

TEST_F(DensityApply, scaled_height_at_one_and_a_half) {
  scale(1.5);
  QPushButton* b = button(&root);
  b->setFont(QFont(b->font().family(), 8));
  EXPECT_EQ(W::apply_density_height(b), 42);
  EXPECT_EQ(b->styleSheet(), QStringLiteral("/*orx:device*/") + height_block("QPushButton", 6, 18, 30) +
                                 QStringLiteral("/*orx:end*/"));
}

TEST_F(DensityApply, square_with_and_without_own_setter) {
  QPushButton* plain = button(&root, "icon_btn");
  EXPECT_EQ(W::apply_density_square(plain), 26);
  EXPECT_EQ(plain->minimumSize(), QSize(26, 26));
  EXPECT_EQ(plain->maximumSize(), QSize(26, 26));
  EXPECT_EQ(plain->styleSheet(), QStringLiteral("\n/* Orvex square density contract */\nQPushButton { padding:0px; "
                                                "min-width:24px; max-width:24px; min-height:24px; max-height:24px; }"));
  EXPECT_TRUE(plain->property("orxDensitySquare").toBool());

  auto* vib = new W::VectorIconButton(QStringLiteral("gear"), &root);
  const QString own = vib->styleSheet();
  EXPECT_EQ(W::apply_density_square(vib, "compact"), 24);
  EXPECT_EQ(vib->size(), QSize(24, 24));
  EXPECT_EQ(vib->property("orxDensityBaseStyle").toString(), "");
  EXPECT_NE(vib->styleSheet(), own);  // the button's own square rule for 24
  EXPECT_EQ(vib->styleSheet(), orvex_data::qss(orvex_data::square_button_constraints(24, 1)));

  scale(1.5);
  QPushButton* scaled = button(&root, "icon_btn");
  EXPECT_EQ(W::apply_density_square(scaled), 26);
  EXPECT_EQ(scaled->maximumSize(), QSize(39, 39));
  EXPECT_TRUE(scaled->styleSheet().contains(QStringLiteral("min-width:37px")));
}

TEST_F(DensityApply, no_widget_changes_nothing) {
  EXPECT_EQ(W::apply_density_height(nullptr), 0);
  EXPECT_EQ(W::apply_density_square(nullptr), 0);
  EXPECT_TRUE(W::reapply_registered_density(&root, "compact").empty());
}

TEST_F(DensityApply, walk_switches_heights_and_paddings_as_recorded) {
  auto* lay = new QVBoxLayout(&root);
  QPushButton* auto_pad = button(&root);
  QPushButton* fixed_pad = button(&root);
  QPushButton* square = button(&root, "icon_btn");
  auto* edit = new QLineEdit(&root);
  auto* untouched = button(&root);
  auto* self = new SelfSizing(&root);
  auto* toggle = new W::PillToggle(QStringLiteral("On"), "comfortable", &root);
  auto* group = new W::PillGroup({"16:9", "4:3"}, 1, &root);
  auto* lang = new W::LanguageSwitch(&root);
  lang->addItems({"VI", "EN"});
  auto* onoff = new W::ToggleSwitch(false, &root);
  for (QWidget* w : std::initializer_list<QWidget*>{auto_pad, fixed_pad, square, edit, untouched, self, toggle, group,
                                                    lang, onoff})
    lay->addWidget(w);
  for (QPushButton* b : {auto_pad, fixed_pad}) b->setFont(QFont(b->font().family(), 8));
  edit->setFont(QFont(edit->font().family(), 8));

  W::apply_density_height(auto_pad, "cta");
  W::apply_density_height(fixed_pad, "control", "comfortable", {}, 3, 5);
  W::apply_density_square(square);
  W::apply_density_height(edit);
  untouched->setStyleSheet(QStringLiteral("QPushButton { color:red; }"));

  EXPECT_TRUE(W::reapply_registered_density(&root, "COMPACT").empty());
  EXPECT_EQ(auto_pad->maximumHeight(), 30);
  EXPECT_TRUE(auto_pad->styleSheet().contains(QStringLiteral("padding:4px 12px")));
  EXPECT_EQ(fixed_pad->maximumHeight(), 26);
  EXPECT_TRUE(fixed_pad->styleSheet().contains(QStringLiteral("padding:3px 5px")));
  EXPECT_EQ(square->maximumSize(), QSize(24, 24));
  EXPECT_EQ(edit->maximumHeight(), 26);
  EXPECT_EQ(untouched->styleSheet(), QStringLiteral("QPushButton { color:red; }"));
  EXPECT_EQ(self->seen, std::vector<std::string>{"compact"});
  EXPECT_EQ(toggle->property("orxDensity").toString(), "compact");
  EXPECT_EQ(toggle->maximumHeight(), 22);
  // Every self-sizing widget is sized by its own apply_density, not given a height block.
  for (QWidget* w : std::initializer_list<QWidget*>{toggle, group, lang, onoff}) {
    EXPECT_EQ(w->property("orxDensity").toString(), "compact") << w->metaObject()->className();
    EXPECT_FALSE(w->styleSheet().contains(QStringLiteral("Orvex density contract"))) << w->metaObject()->className();
  }
  EXPECT_EQ(group->buttons()[0]->maximumHeight(), 22);
  EXPECT_EQ(lang->size(), QSize(64, 26));

  W::reapply_registered_density(&root, "comfortable");
  EXPECT_EQ(auto_pad->maximumHeight(), 32);
  EXPECT_TRUE(auto_pad->styleSheet().contains(QStringLiteral("padding:4px 16px")));
  EXPECT_EQ(toggle->maximumHeight(), 24);
}

TEST_F(DensityApply, walk_reports_failures_and_passes_over_vanished_widgets) {
  auto* failing = new SelfSizing(&root);
  failing->setObjectName(QStringLiteral("failing"));
  failing->throw_on_compact = true;
  auto* custom_without_apply = new QPushButton(&root);
  custom_without_apply->setProperty("orxCustomDensity", true);
  W::apply_density_height(custom_without_apply);
  auto* inverted = new SelfSizing(&root);
  inverted->invert_on_compact = true;
  inverted->setObjectName(QStringLiteral("inverted"));
  auto* gone = new SelfSizing(&root);
  gone->delete_on_compact = true;

  const auto issues = W::reapply_registered_density(&root, "compact");
  EXPECT_EQ(issues, (std::vector<std::string>{"failing:no room", "inverted"}));
  EXPECT_EQ(custom_without_apply->maximumHeight(), 26);  // applied by height like any other
}

TEST(DensityProperty, property_int_conversions) {
  QObject o;
  struct Case {
    QVariant value;
    int expected;
  };
  const Case cases[] = {
      {QVariant(), -9},          {QVariant(7), 7},          {QVariant(true), 1},
      {QVariant(7.9), 7},        {QVariant(-7.9), -7},      {QVariant(QStringLiteral("7")), 7},
      {QVariant(QStringLiteral("7.5")), -9}, {QVariant(QStringLiteral("x")), -9}, {QVariant(QSize(1, 1)), -9},
  };
  for (const Case& c : cases) {
    o.setProperty("p", c.value);
    EXPECT_EQ(W::_property_int(&o, "p", -9), c.expected) << c.value.toString().toStdString();
  }
}

#include "density_test.moc"
