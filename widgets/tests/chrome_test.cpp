// The list chrome around the camera cards: drag data, group header, flow layout, responsive
// and menu buttons, the vector icon button, the column handle and the height-fitting containers.
#include "widgets/tests/widgets_fixture.h"

#include "core/orx_error.h"
#include "core/orx_json.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace W = orvex_widgets;
using orx::Json;

namespace {

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
           QPointF global = QPointF(-1, -1)) {
  QMouseEvent e(type, at, global.x() < 0 ? QPointF(w->mapToGlobal(at)) : global, button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// ---- Drag data ----

TEST(DragData, handle_from_mime_bytes) {
  const std::pair<QByteArray, std::optional<std::int64_t>> cases[] = {
      {"2051", 2051},
      {" 2051 ", 2051},
      {"\t2051\n", 2051},
      {"+5", 5},
      {"-3", -3},
      {"0", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},  // beyond the handle range
      {"123456789012345678901234567890", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"12a", std::nullopt},
      {"1_000", std::nullopt},
      {"+-1", std::nullopt},
      {"1 2", std::nullopt},
      {"\xc2\xa0" "12", std::nullopt},  // a non-ASCII blank
      {"\xd9\xa3", std::nullopt},       // a non-ASCII digit
  };
  for (const auto& [bytes, expected] : cases) {
    QMimeData mime;
    mime.setData(W::CAMERA_MIME, bytes);
    EXPECT_EQ(W::camera_mime_handle(&mime), expected) << bytes.toStdString();
  }
  std::unique_ptr<QMimeData> zero(W::camera_mime_data(0));
  EXPECT_EQ(zero->formats(), QStringList{W::CAMERA_MIME});
  EXPECT_EQ(W::camera_mime_handle(zero.get()), 0);
  std::unique_ptr<QMimeData> negative(W::camera_mime_data(-42));
  EXPECT_EQ(negative->data(W::CAMERA_MIME), QByteArray("-42"));
}

TEST(DragData, a_second_note_replaces_the_first_and_both_are_taken) {
  W::note_group_drop(QStringLiteral("Kitchen"));
  W::note_group_drop(QStringLiteral("Hall"));
  W::note_set_drop(QString());
  EXPECT_EQ(W::take_group_drop(), QStringLiteral("Hall"));
  EXPECT_EQ(W::take_set_drop(), QStringLiteral(""));
  EXPECT_EQ(W::take_set_drop(), std::nullopt);
  EXPECT_TRUE(W::GROUP_DROP_().empty());
}

// ---- Group header ----

class HeaderTest : public ScaleFixture {};

TEST_F(HeaderTest, a_new_header) {
  W::GroupHeader h(QStringLiteral("Kitchen"));
  EXPECT_EQ(h._label->text(), QStringLiteral("Kitchen"));
  EXPECT_EQ(h._count_lbl->text(), QStringLiteral("0"));
  EXPECT_EQ(h.accessibleName(), QStringLiteral("Kitchen 0"));
  EXPECT_EQ(h._batch->checkState(), Qt::Unchecked);
  EXPECT_TRUE(h._batch->toolTip().isEmpty());
  EXPECT_TRUE(h._dot->isHidden());
  EXPECT_TRUE(h.property("full_row").toBool());
  EXPECT_EQ(h.layout()->contentsMargins(), QMargins(8, 6, 4, 2));
  const QImage expand = W::action_icon("expand", "#4db6ac", 12).pixmap(12, 12).toImage();
  EXPECT_EQ(h._chevron->pixmap().toImage(), expand);
  EXPECT_EQ(W::GroupHeader(QStringLiteral("Hall"), nullptr, QStringLiteral("")).label_text, QStringLiteral("Hall"));
  W::GroupHeader labelled(QStringLiteral("g1"), nullptr, QStringLiteral("Living room"));
  labelled.set_label(QString());
  EXPECT_EQ(labelled._label->text(), QString());
}

TEST_F(HeaderTest, state_counts_and_refused_counts) {
  W::GroupHeader h(QStringLiteral("Kitchen"));
  QSignalSpy batch(&h, &W::GroupHeader::batchToggled);
  struct Case {
    Json count, checked;
    Qt::CheckState state;
  };
  const Case cases[] = {
      {0, 0, Qt::Unchecked},     {5, 5, Qt::Checked}, {5, 2, Qt::PartiallyChecked}, {5, 7, Qt::Checked},
      {5, -1, Qt::Unchecked},    {3.9, 1, Qt::PartiallyChecked}, {"4", 4, Qt::Checked},
  };
  for (const Case& c : cases) {
    h.set_state(c.count, c.checked, false);
    EXPECT_EQ(h._batch->checkState(), c.state) << c.count.dump() << " " << c.checked.dump();
  }
  EXPECT_EQ(h._count, 4);
  EXPECT_EQ(batch.count(), 0);

  h.set_state(3, 0, true);
  EXPECT_EQ(h._count_lbl->text(), QStringLiteral("3"));
  EXPECT_TRUE(h.accessibleName().endsWith(QStringLiteral(" 3")));
  EXPECT_TRUE(h.is_collapsed());
  const QImage collapsed = W::action_icon("collapsed", "#4db6ac", 12).pixmap(12, 12).toImage();
  EXPECT_EQ(h._chevron->pixmap().toImage(), collapsed);

  // A count that is no whole number in range goes down the failure path and changes nothing.
  for (const Json& bad : {Json(std::nan("")), Json(INFINITY), Json(-INFINITY), Json(1e300), Json("3.5"), Json()}) {
    EXPECT_THROW(h.set_state(bad, 1, false), orx::ValueError) << bad.dump();
    EXPECT_EQ(h._count, 3);
    EXPECT_TRUE(h.is_collapsed());
  }
  EXPECT_THROW(h.set_state(2, Json(), false), orx::TypeError);
}

TEST_F(HeaderTest, colour_dot_and_texts) {
  W::GroupHeader h(QStringLiteral("Kitchen"));
  h.set_color(QString());
  EXPECT_TRUE(h._dot->styleSheet().isEmpty());
  h.set_color(QStringLiteral("#e5534b"));
  EXPECT_FALSE(h._dot->isHidden());
  EXPECT_EQ(h._dot->styleSheet(), QStringLiteral("background:#e5534b; border-radius:5px;"));
  EXPECT_EQ(h.color(), QStringLiteral("#e5534b"));
  h.set_color(QString());
  EXPECT_TRUE(h._dot->isHidden());
  EXPECT_TRUE(h._dot->styleSheet().isEmpty());
  // A text QColor refuses is kept as the colour but never reaches the style sheet.
  h.set_color(QStringLiteral("red; image:url(/etc/passwd)"));
  EXPECT_TRUE(h._dot->isHidden());
  EXPECT_TRUE(h._dot->styleSheet().isEmpty());
  h.set_texts(QStringLiteral("Tick every camera"));
  EXPECT_EQ(h._batch->toolTip(), QStringLiteral("Tick every camera"));
  EXPECT_EQ(h._batch->accessibleName(), QStringLiteral("Tick every camera"));
}

TEST_F(HeaderTest, mouse_context_and_batch_click) {
  W::GroupHeader h(QStringLiteral("Kitchen"));
  h.resize(300, 30);
  QSignalSpy toggled(&h, &W::GroupHeader::toggled);
  QSignalSpy context(&h, &W::GroupHeader::contextRequested);
  QSignalSpy batch(&h, &W::GroupHeader::batchToggled);
  mouse(&h, QEvent::MouseButtonPress, {150, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled[0][0].toString(), QStringLiteral("Kitchen"));
  mouse(&h, QEvent::MouseButtonDblClick, {150, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(toggled.count(), 2);  // the base class hands the double click to the press handler
  EXPECT_FALSE(h.is_collapsed());
  mouse(&h, QEvent::MouseButtonPress, {150, 10}, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(toggled.count(), 2);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(150, 10), QPoint(150, 10));
  QApplication::sendEvent(&h, &menu);
  ASSERT_EQ(context.count(), 1);
  EXPECT_EQ(context[0][1].toString(), QStringLiteral("Kitchen"));

  h.set_state(5, 2, false);
  h._batch->click();
  ASSERT_EQ(batch.count(), 1);
  EXPECT_TRUE(batch[0][1].toBool());
  h.set_state(5, 5, false);
  h._batch->click();
  EXPECT_FALSE(batch[1][1].toBool());
}

TEST_F(HeaderTest, camera_drops_note_the_group) {
  W::GroupHeader h{QString()};
  QMimeData text_only;
  text_only.setText(QStringLiteral("12"));
  QDragEnterEvent refused(QPoint(1, 1), Qt::MoveAction, &text_only, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&h, &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_FALSE(h._drop_hint);

  std::unique_ptr<QMimeData> cam(W::camera_mime_data(12));
  QDragEnterEvent enter(QPoint(1, 1), Qt::MoveAction, cam.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&h, &enter);
  EXPECT_TRUE(h._drop_hint);
  EXPECT_TRUE(h.styleSheet().contains(QLatin1String("background:#2f4544")));
  QDragLeaveEvent leave;
  QApplication::sendEvent(&h, &leave);
  EXPECT_FALSE(h._drop_hint);
  QApplication::sendEvent(&h, &enter);
  QDropEvent drop(QPointF(1, 1), Qt::MoveAction, cam.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&h, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(W::take_group_drop(), QStringLiteral(""));  // a header without a group name: out of any group
}

// ---- Flow layout ----

class FlowTest : public ScaleFixture {
 protected:
  QWidget host;
  W::FlowLayout* flow = new W::FlowLayout(&host, 0, 10, false);
  QWidget* add(int w, int h = 20) {
    auto* x = new QWidget();
    x->setFixedSize(w, h);
    flow->addWidget(x);
    return x;
  }
};

TEST_F(FlowTest, full_row_break_after_and_hidden_items) {
  QWidget* a = add(50);
  auto* header = new QWidget();
  header->setFixedHeight(10);
  flow->addWidget(header);
  header->setProperty("full_row", true);
  QWidget* b = add(50);
  b->setProperty("break_after", true);
  QWidget* c = add(50);
  flow->setGeometry(QRect(0, 0, 300, 200));
  EXPECT_EQ(a->geometry(), QRect(0, 0, 50, 20));
  EXPECT_EQ(header->geometry(), QRect(0, 30, 300, 10));  // a row of its own, the full width
  EXPECT_EQ(b->geometry(), QRect(0, 50, 50, 20));
  EXPECT_EQ(c->geometry(), QRect(0, 80, 50, 20));  // below 600: the row ends after b
  flow->setGeometry(QRect(0, 0, 700, 200));
  EXPECT_EQ(c->geometry(), QRect(60, 50, 50, 20));  // at 600 and wider it has no effect

  // An explicitly hidden widget leaves no gap and keeps its place in the order.
  b->hide();
  flow->setGeometry(QRect(0, 0, 700, 200));
  EXPECT_EQ(c->geometry(), QRect(0, 50, 50, 20));
  EXPECT_EQ(b->geometry(), QRect(0, 50, 50, 20));  // left as it was
  b->show();
  flow->setGeometry(QRect(0, 0, 700, 200));
  EXPECT_EQ(c->geometry(), QRect(60, 50, 50, 20));
}

TEST_F(FlowTest, break_after_does_not_apply_to_an_item_that_opened_a_row) {
  add(50);
  QWidget* b = add(50);
  b->setProperty("break_after", true);
  QWidget* c = add(20);
  flow->setGeometry(QRect(0, 0, 100, 200));  // b does not fit: it opens row 2, c joins it
  EXPECT_EQ(b->geometry(), QRect(0, 30, 50, 20));
  EXPECT_EQ(c->geometry(), QRect(60, 30, 20, 20));
}

TEST_F(FlowTest, overflow_test_only_and_insert_positions) {
  QWidget* wide = add(500);
  QWidget* small = add(30);
  EXPECT_EQ(flow->doLayout(QRect(0, 0, 100, 0), true), flow->heightForWidth(100));
  EXPECT_EQ(wide->geometry(), QRect(0, 0, 500, 20));  // never placed yet: the fixed size alone
  flow->setGeometry(QRect(0, 0, 100, 100));
  EXPECT_EQ(wide->geometry(), QRect(0, 0, 500, 20));
  EXPECT_EQ(small->geometry(), QRect(0, 30, 30, 20));

  auto* front = new QWidget();
  flow->insertWidget(-5, front);
  auto* back = new QWidget();
  flow->insertWidget(99, back);
  EXPECT_EQ(flow->itemAt(0)->widget(), front);
  EXPECT_EQ(flow->itemAt(3)->widget(), back);
  EXPECT_EQ(front->parentWidget(), &host);
}

TEST_F(FlowTest, justify_caps_at_the_maximum_width) {
  auto* j = new W::FlowLayout(nullptr, 0, 0, true);
  QWidget holder;
  holder.setLayout(j);
  std::vector<QWidget*> items;
  for (int max_w : {40, 1000, 1000, 1000}) {
    auto* x = new QWidget();
    x->setMinimumSize(30, 10);
    x->setMaximumWidth(max_w);
    j->addWidget(x);
    items.push_back(x);
  }
  j->setGeometry(QRect(0, 0, 100, 100));  // row 1: three items of 30, 10 spare; the last row alone
  EXPECT_EQ(items[0]->width(), 33);
  EXPECT_EQ(items[1]->x(), 33);
  EXPECT_EQ(items[2]->geometry(), QRect(66, 0, 33, 10));
  EXPECT_EQ(items[3]->width(), 30);
}

TEST(FlowLayoutItems, the_layout_deletes_the_items_it_holds) {
  static int alive = 0;
  struct Counted : QSpacerItem {
    Counted() : QSpacerItem(10, 10) { ++alive; }
    ~Counted() override { --alive; }
  };
  {
    W::FlowLayout flow;
    flow.addItem(new Counted());
    flow.addItem(new Counted());
    QLayoutItem* taken = flow.takeAt(0);  // handed back: the caller's now
    EXPECT_EQ(alive, 2);
    delete taken;
  }
  EXPECT_EQ(alive, 0);
}

// ---- Responsive and menu buttons ----

class ButtonsTest : public ScaleFixture {
 protected:
  static QIcon icon() { return W::action_icon("render", "#ffffff", 16); }
};

TEST_F(ButtonsTest, icon_only_switch_and_its_tooltip) {
  W::ResponsivePushButton plain(QStringLiteral("Render all"));
  EXPECT_FALSE(plain.set_icon_only(true));  // no icon: never icon-only
  EXPECT_FALSE(plain.is_icon_only());

  W::ResponsivePushButton b(QStringLiteral("Render all"));
  b.setIcon(icon());
  EXPECT_TRUE(b.set_icon_only(true));
  EXPECT_FALSE(b.set_icon_only(true));
  EXPECT_EQ(b.text(), QStringLiteral("Render all"));
  EXPECT_EQ(b.QPushButton::text(), QString());
  EXPECT_EQ(b.minimumWidth(), 28);
  EXPECT_TRUE(b.property("orxIconOnly").toBool());
  EXPECT_EQ(b.toolTip(), QStringLiteral("Render all"));
  EXPECT_EQ(b.accessibleName(), QStringLiteral("Render all"));

  // The button's own tooltip follows the label, also when a caller set it meanwhile.
  b.setToolTip(QStringLiteral("changed"));
  b.setText(QStringLiteral("Render"));
  EXPECT_EQ(b.toolTip(), QStringLiteral("Render"));
  EXPECT_EQ(b.accessibleName(), QStringLiteral("Render all"));  // kept once there
  EXPECT_TRUE(b.set_icon_only(false));
  EXPECT_EQ(b.toolTip(), QString());
  EXPECT_EQ(b.QPushButton::text(), QStringLiteral("Render"));
  EXPECT_EQ(b.minimumWidth(), 0);

  // A creator's tooltip stays through both switches.
  W::ResponsivePushButton own(QStringLiteral("Go"));
  own.setIcon(icon());
  own.setToolTip(QStringLiteral("Render all"));
  own.set_icon_only(true);
  EXPECT_EQ(own.toolTip(), QStringLiteral("Render all"));
  own.set_icon_only(false);
  EXPECT_EQ(own.toolTip(), QStringLiteral("Render all"));

  // An icon removed meanwhile switches back on a call with true.
  own.set_icon_only(true);
  own.setIcon(QIcon());
  EXPECT_TRUE(own.set_icon_only(true));
  EXPECT_FALSE(own.is_icon_only());
}

TEST_F(ButtonsTest, minimum_hint_and_full_width) {
  W::ResponsivePushButton b(QStringLiteral("A rather long label"));
  b.setIcon(icon());
  b.set_min_icon_only();
  EXPECT_EQ(b.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
  EXPECT_EQ(b.minimumSizeHint().width(), std::min(28, b.QPushButton::minimumSizeHint().width()));
  b.set_icon_only(true);
  EXPECT_EQ(b.minimumSizeHint(), b.QPushButton::minimumSizeHint());
  b.set_min_icon_only(false);
  EXPECT_EQ(b.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);

  W::ResponsivePushButton s(QStringLiteral("Render all"));
  s.setProperty("class", QStringLiteral("secondary"));
  s.setIcon(icon());
  s.setIconSize(QSize(16, 16));
  const int advance = s.fontMetrics().horizontalAdvance(QStringLiteral("Render all"));
  EXPECT_EQ(s.full_width_hint(), 48 + advance);
  s.setProperty("orxDensityHPadding", 0);
  EXPECT_EQ(s.full_width_hint(), 48 + advance);
  s.setProperty("orxDensityHPadding", 6);
  EXPECT_EQ(s.full_width_hint(), 36 + advance);
}

TEST_F(ButtonsTest, menu_button_carries_the_arrow_rule_once) {
  const QString arrow = QString::fromLatin1(W::MenuPushButton::ARROW.data(), W::MenuPushButton::ARROW.size());
  W::MenuPushButton b(QStringLiteral("Add"));
  b.setStyleSheet(QString());
  EXPECT_EQ(b.styleSheet(), arrow);
  b.setStyleSheet(QStringLiteral("QPushButton { color:red; }"));
  b.setStyleSheet(b.styleSheet());
  EXPECT_EQ(b.styleSheet(), QStringLiteral("QPushButton { color:red; }") + arrow);
  scale(2.0);
  const QString scaled = W::qss(arrow);
  b.setStyleSheet(scaled);
  EXPECT_EQ(b.styleSheet(), scaled);

  // The density functions re-style through the menu button's own setter.
  scale(1.0);
  QWidget root;
  auto* d = new W::MenuPushButton(QStringLiteral("More"), &root);
  for (const char* density : {"comfortable", "compact", "comfortable"}) {
    W::apply_density_height(d, "control", density);
    EXPECT_EQ(d->styleSheet().count(arrow), 1) << density;
  }
  EXPECT_TRUE(W::reapply_registered_density(&root, "compact").empty());
  EXPECT_EQ(d->styleSheet().count(arrow), 1);
  EXPECT_TRUE(d->styleSheet().contains(QLatin1String("min-height:")));
}

TEST_F(ButtonsTest, menu_press_opens_the_menu_and_survives_the_button_going) {
  auto* b = new W::MenuPushButton(QStringLiteral("Add"));
  b->resize(80, 28);
  b->show();
  // No menu, a right press, or a disabled button: the base handling (the button goes down).
  mouse(b, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(b->isDown());
  mouse(b, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);

  QMenu menu;
  menu.addAction(QStringLiteral("One"));
  b->setMenu(&menu);
  int shown = 0;
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
    ++shown;
    QTimer::singleShot(0, &menu, [&] {
      delete b;  // the list is rebuilt while the menu is open
      menu.close();
    });
  });
  mouse(b, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(shown, 0);
  QPointer<W::MenuPushButton> guard(b);
  mouse(b, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(guard.isNull());
}

// ---- Vector icon button ----

TEST_F(ButtonsTest, vector_icon_button_at_scale_one_and_a_half) {
  scale(1.5);
  W::VectorIconButton b(QStringLiteral("gear"));
  EXPECT_EQ(b.size(), QSize(39, 39));
  EXPECT_EQ(b.styleSheet(), W::qss(orvex_data::square_button_constraints(26, 1)));
  EXPECT_TRUE(b.styleSheet().contains(QLatin1String("min-width:37px")));
  b.setStyleSheet(QStringLiteral("color:red;"));
  b.setSquareSize(24);
  EXPECT_EQ(b.size(), QSize(36, 36));
  EXPECT_FALSE(b.styleSheet().contains(QLatin1String("color:red")));
}

TEST_F(ButtonsTest, vector_icon_colour_follows_the_state) {
  W::VectorIconButton b(QStringLiteral("ratio_lock"));
  b.setCheckable(true);
  const auto has_colour = [&](const char* name) {
    const QImage img = b.grab().toImage();
    for (int y = 4; y < 22; ++y)
      for (int x = 4; x < 22; ++x)
        if (QColor(img.pixel(x, y)).name() == QLatin1String(name)) return true;
    return false;
  };
  EXPECT_TRUE(has_colour("#e0e0e0"));
  b.setChecked(true);
  EXPECT_TRUE(has_colour("#e0f2f1"));
  b.setEnabled(false);
  EXPECT_TRUE(has_colour("#808080"));
  EXPECT_EQ(b._lucide_name(), QStringLiteral("ratio_lock"));
}

// ---- Column handle ----

class HandleTest : public ScaleFixture {
 protected:
  W::ColumnHandle h;
  void at(QEvent::Type type, double gx, Qt::MouseButton b = Qt::LeftButton) {
    mouse(&h, type, {2, 2}, b, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b),
          QPointF(gx, 100));
  }
};

TEST_F(HandleTest, drag_offsets_are_whole_and_from_the_press) {
  QSignalSpy dragged(&h, &W::ColumnHandle::dragged);
  QSignalSpy released(&h, &W::ColumnHandle::released);
  EXPECT_EQ(h.width(), 6);
  at(QEvent::MouseButtonPress, 100, Qt::RightButton);
  EXPECT_FALSE(h.is_dragging());
  at(QEvent::MouseButtonPress, 100);
  EXPECT_TRUE(h.is_dragging());
  for (double x : {140.0, 125.0}) at(QEvent::MouseMove, x);
  // Fractional offsets (Qt 6 reports real positions) go to the nearest whole, halves to even.
  for (double press_x : {97.5, 96.5, 100.5}) {
    h._press_x = press_x;
    at(QEvent::MouseMove, 100);
  }
  std::vector<int> offsets;
  for (const auto& args : dragged) offsets.push_back(args[0].toInt());
  EXPECT_EQ(offsets, (std::vector<int>{40, 25, 2, 4, 0}));
  at(QEvent::MouseButtonRelease, 120, Qt::MiddleButton);  // any button ends the drag
  EXPECT_EQ(released.count(), 1);
  EXPECT_FALSE(h.is_dragging());
  at(QEvent::MouseButtonRelease, 120);
  EXPECT_EQ(released.count(), 1);
}

TEST_F(HandleTest, double_click_hairline_and_silent_end) {
  QSignalSpy reset(&h, &W::ColumnHandle::resetRequested);
  QSignalSpy released(&h, &W::ColumnHandle::released);
  at(QEvent::MouseButtonDblClick, 10, Qt::RightButton);
  EXPECT_EQ(reset.count(), 1);
  at(QEvent::MouseButtonPress, 10);
  h.set_draggable(false);
  EXPECT_FALSE(h.is_dragging());
  EXPECT_EQ(released.count(), 0);
  EXPECT_EQ(h.maximumHeight(), 1);
  EXPECT_EQ(h.maximumWidth(), QWIDGETSIZE_MAX);
  at(QEvent::MouseButtonDblClick, 10);
  EXPECT_EQ(reset.count(), 1);

  QEnterEvent enter(QPointF(1, 0), QPointF(1, 0), QPointF(1, 0));
  QApplication::sendEvent(&h, &enter);
  EXPECT_TRUE(h._hover);
  h.resize(40, 1);
  EXPECT_EQ(QColor(h.grab().toImage().pixel(20, 0)).name(), QStringLiteral("#555555"));
  h.set_draggable(true);
  h.resize(6, 40);
  const QImage active = h.grab().toImage();
  EXPECT_EQ(QColor(active.pixel(2, 20)).name(), QStringLiteral("#4db6ac"));
  EXPECT_EQ(QColor(active.pixel(3, 20)).name(), QStringLiteral("#4db6ac"));
  EXPECT_EQ(h.minimumWidth(), 6);
}

// ---- Height-fit frame and follow scroll area ----

class FitTest : public ScaleFixture {};

TEST_F(FitTest, hints_follow_the_wrapped_height_at_the_current_width) {
  W::HeightFitFrame bare;
  bare.resize(200, 10);
  EXPECT_EQ(bare.sizeHint(), bare.QFrame::sizeHint());

  QWidget window;
  auto* outer = new QVBoxLayout(&window);
  auto* frame = new W::HeightFitFrame();
  auto* inner = new QVBoxLayout(frame);
  auto* label = new QLabel(QStringLiteral("word ").repeated(40));
  label->setWordWrap(true);
  inner->addWidget(label);
  outer->addWidget(frame);
  outer->addStretch(1);
  EXPECT_EQ(frame->sizeHint(), frame->QFrame::sizeHint());  // width 0: not laid out yet
  window.resize(400, 600);
  window.show();
  QApplication::processEvents();
  const int wide_h = frame->sizeHint().height();
  EXPECT_GE(wide_h, inner->heightForWidth(frame->width()));
  EXPECT_GE(frame->minimumSizeHint().height(), frame->QFrame::minimumSizeHint().height());
  window.resize(150, 600);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_GT(frame->sizeHint().height(), wide_h);
  EXPECT_GE(frame->height(), inner->heightForWidth(frame->width()));
}

TEST_F(FitTest, follow_area_shows_and_hides_with_its_content) {
  QWidget window;
  auto* lay = new QVBoxLayout(&window);
  auto* content = new QWidget();
  auto* area = new W::FollowScrollArea(content);
  lay->addWidget(area);
  window.show();
  EXPECT_TRUE(area->isVisible());
  EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
  content->hide();
  EXPECT_FALSE(area->isVisible());
  content->show();
  EXPECT_TRUE(area->isVisible());
}

}  // namespace
