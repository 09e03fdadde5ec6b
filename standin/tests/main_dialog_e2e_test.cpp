// The camera manager end to end on the stand-in: the shipped demo room, `show_dialog()`, and
// the dialog driven by clicks and keys as a user drives it.
#include "demo_dialog_fixture.h"

#include "ai_ui/orvex_ai_ui.h"
#include "dialog/orvex_layout.h"
#include "dialog/orvex_main.h"
#include "platform/orx_settings.h"
#include "plugin/orx_plugin_start.h"
#include "ui_base/orx_modal.h"
#include "scene/orvex_core_scene.h"
#include "widgets/orvex_widgets.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <filesystem>

namespace standin_test {
namespace {

// A left-button press and release at the widget's centre, as a user's click.
void click(QWidget* w, bool twice = false) {
  const QPointF at = QRectF(w->rect()).center();
  const QPointF global = w->mapToGlobal(at);
  auto send = [&](QEvent::Type type) {
    QMouseEvent e(type, at, global, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress);
  send(QEvent::MouseButtonRelease);
  if (twice) {
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
  }
}

using orvex_main::OrvexDialog;

class MainDialogE2E : public DemoDialogTest {
 protected:
  // The demo room's cameras, as the scene lists them.
  std::size_t cameras() { return orvex_core::get_scene_cameras().size(); }
  orvex_host::CameraCard* card(OrvexDialog* d, std::size_t i) {
    auto it = d->_camera_cards.begin();
    std::advance(it, i);
    return it->second.data();
  }

  // What a render run must leave as it found it: layers, hidden objects, environment, render
  // size, viewport camera and undo history.
  std::string scene_state() {
    auto& c = scene().content();
    std::string s;
    for (const auto& l : c.layers) s += l->name + (l->on ? "1 " : "0 ");
    s += "hidden=" + std::to_string(c.render.hidden) + " env=" + std::to_string(c.env.use_map);
    s += " size=" + std::to_string(c.render.width) + "x" + std::to_string(c.render.height);
    if (auto cam = scene().viewport_camera(c.views.active)) s += " view=" + cam->name;
    s += " undo=" + std::to_string(scene().undo_steps().size());
    for (const auto& n : scene().nodes()) s += " " + n->name + (n->hidden ? "h" : "");
    return s;
  }

  // Every visible text of the dialog's widgets, sorted: button and label
  // texts, field placeholders and tab titles, each with its widget's class and name. The
  // status line (which tells what just happened, and "Ready" after a switch) is left out.
  static std::vector<std::string> texts(OrvexDialog* d) {
    std::vector<std::string> out;
    for (QWidget* w : d->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(d) || w == d->opt<QWidget>("status_lbl")) continue;
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      else if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->placeholderText();
      else if (auto* t = qobject_cast<QTabBar*>(w))
        for (int i = 0; i < t->count(); ++i) text += t->tabText(i) + "|";
      if (text.isEmpty()) continue;
      out.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + ": " +
                    text.toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(MainDialogE2E, OpensOnTheDemoRoomSelectsViewsRendersSwitchesLanguageAndReopens) {
  OrvexDialog* d = open_listed();
  ASSERT_GE(cameras(), 12u);
  ASSERT_EQ(d->_camera_cards.size(), cameras());
  EXPECT_EQ(d->parentWidget(), main_window.get());

  // A click selects: the detail header names the camera.
  orvex_host::CameraCard* second = card(d, 1);
  const std::string name = second->_payload["name"].get<std::string>();
  click(second);
  EXPECT_EQ(d->_selected_cam_handle, orvex_host::handle_of(second->_payload));
  EXPECT_EQ(d->opt<QLabel>("lbl_selected_cam_name")->text().toStdString(), name);

  // A double click moves the stand-in's viewport to the camera.
  click(second, true);
  auto shown = scene().viewport_camera(scene().content().views.active);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->name, name);

  // Live view follows the viewport: the host switches to another camera, the next tick selects it.
  auto third_node = scene().node_by_name(card(d, 2)->_payload["name"].get<std::string>());
  ASSERT_TRUE(third_node);
  scene().set_viewport_camera(scene().content().views.active, third_node);
  EXPECT_TRUE(wait_for([&] { return d->_selected_cam_handle == third_node->handle; }, 3000));

  // A language switch re-labels the dialog without losing the selection.
  auto* lang = d->opt<orvex_widgets::LanguageSwitch>("lang_combo");
  ASSERT_NE(lang, nullptr);
  lang->setCurrentIndex(0);  // "vi"
  EXPECT_EQ(orvex_i18n::current_lang(), "vi");
  EXPECT_EQ(d->_selected_cam_handle, third_node->handle);
  lang->setCurrentIndex(1);

  // Closing leaves the host's Esc setting as it was; reopening lists the cameras again.
  const auto esc_before = rt.get("escapeEnable");
  EXPECT_TRUE(d->close());
  EXPECT_EQ(rt.get("escapeEnable"), esc_before);
  OrvexDialog* again = open_listed();
  EXPECT_NE(again, d);
  EXPECT_EQ(again->_camera_cards.size(), cameras());
}

TEST_F(MainDialogE2E, ATestRenderShowsItsImageAndTheTickedCamerasRenderIntoTheOutputFolder) {
  scene().set_render_size(320, 180);
  OrvexDialog* d = open_listed();
  click(card(d, 0));
  ASSERT_TRUE(d->_selected_cam_handle.has_value());

  // A test render of the selected camera shows its image on the big preview.
  d->_on_test_render_clicked();
  ASSERT_TRUE(d->preview);
  EXPECT_TRUE(d->preview->has_render());
  EXPECT_EQ(d->_test_render_reason, "");

  // The ticked cameras render into the chosen folder, one image each; the scene is as before.
  const std::filesystem::path out = dir / "renders";
  d->req<QLineEdit>("txt_out_path")->setText(QString::fromStdString(out.string()));
  const long long ticked = d->_checked_camera_count();
  ASSERT_GT(ticked, 1);
  const std::string before = scene_state();
  // Any question before the run (such as the size cameras without their own take) is answered yes.
  orx_modal::ScopedAnswers answers;
  for (int i = 0; i < 3; ++i)
    answers.add([](QWidget& modal) {
      if (!orx_modal::click_button(modal, orvex_i18n::tq("ask_yes")))
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) box->accept();
    });
  click(d->req<QPushButton>("render_btn"));
  EXPECT_TRUE(wait_for([&] { return !d->_batch_ui_locked; }, 60000));
  std::size_t images = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
    if (entry.is_regular_file()) ++images;
  EXPECT_EQ(images, static_cast<std::size_t>(ticked));
  EXPECT_EQ(scene_state(), before);
}

TEST_F(MainDialogE2E, ASwitchedLanguageShowsTheTextsOfADialogOpenedInIt) {
  for (const char* lang : {"vi", "en"}) {
    SCOPED_TRACE(lang);
    const int other = std::string(lang) == "vi" ? 1 : 0;  // the switch's index of the other language
    // The dialog opens in the other language, as saved by the user's last switch.
    const std::string start = std::string(lang) == "vi" ? "en" : "vi";
    orx::Settings settings;
    settings.set_str("General/language", start);
    settings.sync();
    OrvexDialog* d = open_listed();
    ASSERT_EQ(orvex_i18n::current_lang(), start);
    click(card(d, 0));
    d->opt<orvex_widgets::LanguageSwitch>("lang_combo")->setCurrentIndex(1 - other);
    ASSERT_EQ(orvex_i18n::current_lang(), lang);
    QApplication::processEvents();
    const std::vector<std::string> switched = texts(d);
    // The AI section's title is not on screen on this tab: read it from the panel itself.
    auto* panel = qobject_cast<orvex_ai_ui::AiPromptPanel*>(d->ai_prompt.data());
    ASSERT_TRUE(panel && panel->section);
    EXPECT_EQ(panel->section->_title.toStdString(), orvex_i18n::t("sec_ai"));
    EXPECT_TRUE(d->close());
    delete d;

    OrvexDialog* fresh = open_listed();
    click(card(fresh, 0));
    QApplication::processEvents();
    const std::vector<std::string> opened = texts(fresh);
    std::vector<std::string> only_switched, only_opened;
    std::set_difference(switched.begin(), switched.end(), opened.begin(), opened.end(),
                        std::back_inserter(only_switched));
    std::set_difference(opened.begin(), opened.end(), switched.begin(), switched.end(),
                        std::back_inserter(only_opened));
    std::string diff;
    for (const auto& t : only_switched) diff += "\n  after the switch: " + t;
    for (const auto& t : only_opened) diff += "\n  when opened:      " + t;
    EXPECT_TRUE(diff.empty()) << diff;
    EXPECT_TRUE(fresh->close());
    delete fresh;
  }
}

}  // namespace
}  // namespace standin_test
