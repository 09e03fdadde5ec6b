// The camera card's input: signal sequences for presses, double clicks and keys, and camera
// drags replayed through the drag seam onto cards and group headers.
#include "widgets/tests/widgets_fixture.h"

#include "core/orx_json.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>

namespace W = orvex_widgets;
using orx::Json;

namespace {

Json record(long long handle, const char* group) {
  return Json{{"name", "Cam" + std::to_string(handle)}, {"handle", handle}, {"group", group}};
}

// Every signal of a card as one line: "clicked", "multiPicked:ctrl", "groupDrop:Kitchen", …
struct Recorder {
  QObject context;
  std::vector<std::string> seen;
  void watch(W::CameraCard* c) {
    auto add = [this](std::string s) { seen.push_back(std::move(s)); };
    QObject::connect(c, &W::CameraCard::clicked, &context, [add](const Json&) { add("clicked"); });
    QObject::connect(c, &W::CameraCard::clickReleased, &context, [add](const Json&) { add("clickReleased"); });
    QObject::connect(c, &W::CameraCard::doubleClicked, &context, [add](const Json&) { add("doubleClicked"); });
    QObject::connect(c, &W::CameraCard::contextRequested, &context,
                     [add](QContextMenuEvent* e, const Json&) { add(e ? "context" : "context:more"); });
    QObject::connect(c, &W::CameraCard::actionRequested, &context,
                     [add](const QString& a, const Json&) { add("action:" + a.toStdString()); });
    QObject::connect(c, &W::CameraCard::multiPicked, &context,
                     [add](const Json&, const QString& m) { add("multiPicked:" + m.toStdString()); });
    QObject::connect(c, &W::CameraCard::groupDropRequested, &context,
                     [add](const Json&, const QString& g) { add("groupDrop:" + g.toStdString()); });
    QObject::connect(c, &W::CameraCard::setDropRequested, &context,
                     [add](const Json&, const QString& s) { add("setDrop:" + s.toStdString()); });
  }
};

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, held, mods);
  QApplication::sendEvent(w, &e);
}
void press(QWidget* w, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
  mouse(w, QEvent::MouseButtonPress, {20, 20}, b, b, mods);
}
void release(QWidget* w, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
  mouse(w, QEvent::MouseButtonRelease, {20, 20}, b, Qt::NoButton, mods);
}
bool key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, k, mods);
  e.ignore();
  QApplication::sendEvent(w, &e);
  return e.isAccepted();
}

class CardInputTest : public EnglishFixture {
 protected:
  std::unique_ptr<W::CameraCard> make(long long handle, const char* group) {
    auto c = std::make_unique<W::CameraCard>(QStringLiteral("Cam"), QString(), QString(), record(handle, group));
    rec.watch(c.get());
    return c;
  }
  void TearDown() override {
    W::set_drag_exec_for_tests({});
    EnglishFixture::TearDown();
  }
  Recorder rec;
};

using Seq = std::vector<std::string>;

TEST_F(CardInputTest, presses_and_releases) {
  auto c = make(1, "");
  press(c.get());
  EXPECT_EQ(rec.seen, Seq{"clicked"});
  release(c.get());
  EXPECT_EQ(rec.seen, (Seq{"clicked", "clickReleased"}));

  // In a multi-selection the pick waits for the release.
  rec.seen.clear();
  c->set_multi(true);
  press(c.get());
  EXPECT_TRUE(rec.seen.empty());
  release(c.get());
  EXPECT_EQ(rec.seen, (Seq{"clicked", "clickReleased"}));

  struct Case {
    Qt::KeyboardModifiers at_press, at_release;
    Seq expected;
  };
  const Case cases[] = {
      {Qt::ControlModifier, Qt::ControlModifier, {"multiPicked:ctrl"}},
      {Qt::ShiftModifier, Qt::NoModifier, {"multiPicked:shift", "clickReleased"}},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::NoModifier, {"multiPicked:shift", "clickReleased"}},
      {Qt::NoModifier, Qt::AltModifier, {}},
  };
  c->set_multi(std::nullopt);
  for (const Case& k : cases) {
    rec.seen.clear();
    press(c.get(), k.at_press);
    release(c.get(), k.at_release);
    Seq want = k.expected;
    if (k.at_press == Qt::NoModifier) want.insert(want.begin(), "clicked");
    EXPECT_EQ(rec.seen, want);
  }

  rec.seen.clear();
  press(c.get(), Qt::NoModifier, Qt::RightButton);
  release(c.get(), Qt::NoModifier, Qt::RightButton);
  EXPECT_TRUE(rec.seen.empty());
}

TEST_F(CardInputTest, double_click_sequence_and_context_menu) {
  auto c = make(1, "");
  press(c.get());
  release(c.get());
  mouse(c.get(), QEvent::MouseButtonDblClick, {20, 20}, Qt::LeftButton, Qt::LeftButton);
  release(c.get());
  EXPECT_EQ(rec.seen, (Seq{"clicked", "clickReleased", "doubleClicked"}));

  rec.seen.clear();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  QApplication::sendEvent(c.get(), &menu);
  EXPECT_EQ(rec.seen, Seq{"context"});
}

TEST_F(CardInputTest, keys_match_exactly) {
  auto c = make(1, "");
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* action;  // null: not taken
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "view"},
      {Qt::Key_Enter, Qt::NoModifier, "view"},
      {Qt::Key_Space, Qt::NoModifier, "toggle_batch"},
      {Qt::Key_F2, Qt::NoModifier, "rename"},
      {Qt::Key_D, Qt::ControlModifier, "duplicate"},
      {Qt::Key_Delete, Qt::NoModifier, "delete"},
      {Qt::Key_Return, Qt::ShiftModifier, nullptr},
      {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
      {Qt::Key_F2, Qt::ControlModifier, nullptr},
      {Qt::Key_D, Qt::NoModifier, nullptr},
      {Qt::Key_Enter, Qt::KeypadModifier, nullptr},
  };
  for (const Case& k : cases) {
    rec.seen.clear();
    const bool taken = key(c.get(), k.key, k.mods);
    EXPECT_EQ(taken, k.action != nullptr) << k.key;
    EXPECT_EQ(rec.seen, k.action ? Seq{std::string("action:") + k.action} : Seq{}) << k.key;
  }
}

// ---- Drags ----

// Replays a drag onto `target` (or nowhere): enter, then drop when the enter was accepted.
W::DragExec replay_onto(QWidget* target, QPoint* hot_spot = nullptr) {
  return [target, hot_spot](QDrag& drag, Qt::DropActions actions) {
    if (hot_spot) *hot_spot = drag.hotSpot();
    if (target == nullptr) return Qt::IgnoreAction;
    QDragEnterEvent enter(QPoint(5, 5), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(5, 5), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  };
}

void drag_from(QWidget* w, QPointF by) {
  mouse(w, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
  mouse(w, QEvent::MouseMove, QPointF(20, 20) + by, Qt::NoButton, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, QPointF(20, 20) + by, Qt::LeftButton, Qt::NoButton);
}

TEST_F(CardInputTest, a_drag_starts_at_the_drag_distance) {
  auto c = make(1, "");
  int drags = 0;
  W::set_drag_exec_for_tests([&](QDrag& drag, Qt::DropActions actions) {
    ++drags;
    EXPECT_EQ(actions, Qt::MoveAction);
    EXPECT_EQ(drag.mimeData()->formats(), QStringList{W::CAMERA_MIME});
    EXPECT_EQ(drag.mimeData()->data(W::CAMERA_MIME), QByteArray("1"));
    return Qt::IgnoreAction;
  });
  const int d = QApplication::startDragDistance();
  drag_from(c.get(), QPointF(d - 3, 2));  // one pixel short
  EXPECT_EQ(drags, 0);
  EXPECT_EQ(rec.seen, (Seq{"clicked", "clickReleased"}));
  rec.seen.clear();
  drag_from(c.get(), QPointF(d - 3, 3));
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(rec.seen, Seq{"clicked"});  // the release that ends a drag emits nothing

  // A multi-selection member that is dragged is never picked.
  rec.seen.clear();
  c->set_multi(true);
  drag_from(c.get(), QPointF(d, 0));
  EXPECT_TRUE(rec.seen.empty());

  // No handle, no drag.
  auto bare = std::make_unique<W::CameraCard>("x", "", "", Json{{"name", "x"}});
  drag_from(bare.get(), QPointF(d, 0));
  EXPECT_EQ(drags, 2);
}

TEST_F(CardInputTest, drops_on_cards_and_headers) {
  auto source = make(1, "Kitchen");
  auto same_group = make(2, "Kitchen");
  auto other_group = make(3, "Hall");
  auto no_group = make(4, "");
  auto in_set = make(5, "Kitchen");
  in_set->set_set_key("set-9");
  W::GroupHeader header(QStringLiteral("Terrace"));
  const int d = QApplication::startDragDistance();

  struct Case {
    const char* what;
    QWidget* target;
    bool multi;
    Seq expected;
  };
  const Case cases[] = {
      {"onto itself", source.get(), false, {}},
      {"own group", same_group.get(), false, {}},
      {"own group from a multi-selection", same_group.get(), true, {"groupDrop:Kitchen"}},
      {"another group", other_group.get(), false, {"groupDrop:Hall"}},
      {"a card outside any group", no_group.get(), false, {"groupDrop:"}},
      {"a card of an image set", in_set.get(), false, {"setDrop:set-9"}},
      {"a group header", &header, false, {"groupDrop:Terrace"}},
      {"nowhere", nullptr, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    source->set_multi(k.multi ? std::optional<bool>(true) : std::nullopt);
    W::set_drag_exec_for_tests(replay_onto(k.target));
    rec.seen.clear();
    drag_from(source.get(), QPointF(d, 0));
    if (!k.multi && !rec.seen.empty() && rec.seen.front() == "clicked") rec.seen.erase(rec.seen.begin());
    EXPECT_EQ(rec.seen, k.expected);
    EXPECT_TRUE(W::GROUP_DROP_().empty());
    EXPECT_FALSE(same_group->_drop_hint);
    EXPECT_FALSE(header._drop_hint);
  }
}

TEST_F(CardInputTest, drop_hint_and_refused_data) {
  auto c = make(2, "");
  QMimeData own;
  own.setData(W::CAMERA_MIME, "2");
  QDragEnterEvent enter_own(QPoint(1, 1), Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(c.get(), &enter_own);
  EXPECT_FALSE(enter_own.isAccepted());
  EXPECT_FALSE(c->_drop_hint);

  std::unique_ptr<QMimeData> other(W::camera_mime_data(7));
  QDragEnterEvent enter(QPoint(1, 1), Qt::MoveAction, other.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(c.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(c->_drop_hint);
  EXPECT_EQ(c->styleSheet().section(';', 0, 0), QStringLiteral("orvex_widgets--CameraCard { background:#2f4544"));
  QDragLeaveEvent leave;
  QApplication::sendEvent(c.get(), &leave);
  EXPECT_FALSE(c->_drop_hint);
}

TEST_F(CardInputTest, hot_spot_and_a_card_deleted_during_its_drag) {
  auto c = make(1, "");
  c->resize(200, 44);
  QPoint hot;
  auto other = make(3, "Hall");
  W::set_drag_exec_for_tests(replay_onto(other.get(), &hot));
  drag_from(c.get(), QPointF(QApplication::startDragDistance(), 0));
  EXPECT_EQ(hot, QPoint(12, 22));

  // The list is rebuilt while the drag runs: the card goes, nothing is emitted, notes cleared.
  W::CameraCard* doomed = c.release();
  const auto drop_then_delete = replay_onto(other.get());
  W::set_drag_exec_for_tests([&](QDrag& drag, Qt::DropActions actions) {
    const Qt::DropAction result = drop_then_delete(drag, actions);
    delete doomed;
    return result;
  });
  rec.seen.clear();
  mouse(doomed, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
  rec.seen.clear();
  mouse(doomed, QEvent::MouseMove, {40, 20}, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_TRUE(W::GROUP_DROP_().empty());
}

}  // namespace
