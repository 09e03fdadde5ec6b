// The stand-in's render pace: a render takes its delay and delivers the application's events
// meanwhile; under V-Ray the user's input is held until the render ends and Esc cancels it.
#include "gui_fixture.h"
#include "testrow_fixture.h"

#include "standin/render_pace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace standin_test {
namespace {

using testrow_test::click;

class RenderPaceTest : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    pace = standin::attach_render_pace(scene());
    holder = std::make_unique<QPushButton>();
    holder->show();
    QObject::connect(holder.get(), &QPushButton::clicked, [this] { clicks.push_back(scene().rendering()); });
  }
  void TearDown() override {
    holder.reset();
    GuiStandinTest::TearDown();
  }
  standin::RenderOutcome render() {
    standin::RenderRequest req;
    req.width = 32;
    req.height = 18;
    return scene().render(req);
  }
  std::shared_ptr<standin::RenderPace> pace;
  std::unique_ptr<QPushButton> holder;
  std::vector<bool> clicks;  // whether each click came while a render ran
};

TEST_F(RenderPaceTest, DelayAndEventsDuringTheRender) {
  pace->delay_ms = 150;
  bool timer_during = false;
  QTimer::singleShot(0, holder.get(), [&] { timer_during = scene().rendering(); });
  scene().queue_during_next_render([&] { click(holder.get()); });
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(render().cancelled);
  EXPECT_GE(t.elapsed(), 150);
  EXPECT_TRUE(timer_during);
  EXPECT_EQ(clicks, std::vector<bool>{true});
  EXPECT_FALSE(standin::renderer_holds_host(scene()));
}

TEST_F(RenderPaceTest, VRayHoldsInputAndTakesOnlyEsc) {
  scene().set_renderer("V_Ray_6");
  EXPECT_TRUE(standin::renderer_holds_host(scene()));
  pace->delay_ms = 50;
  QTimer::singleShot(0, holder.get(), [&] { click(holder.get()); });
  EXPECT_FALSE(render().cancelled);
  EXPECT_TRUE(clicks.empty());  // held while V-Ray rendered
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, std::vector<bool>{false});  // delivered once it ended
  QTimer::singleShot(0, holder.get(), [&] { QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(holder.get(), &esc); });
  EXPECT_TRUE(render().cancelled);
}

}  // namespace
}  // namespace standin_test
