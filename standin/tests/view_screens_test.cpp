// The test dialog as a user sees it: a grouped card list, the sky question over it and the
// result details. With ORX_VIEW_SHOTS=<folder> the pictures are kept there for viewing.
#include "dialog/orvex_sky.h"
#include "gui_fixture.h"
#include "ui_base/orx_modal.h"

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>

#include <cstdlib>

namespace standin_test {
namespace {

class ViewScreensTest : public GuiStandinTest {
 protected:
  void shot(QWidget& w, const char* name) {
    const QPixmap pic = w.grab();
    EXPECT_FALSE(pic.isNull()) << name;
    if (const char* dir = std::getenv("ORX_VIEW_SHOTS"); dir && *dir)
      pic.save(QString::fromUtf8(dir) + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png"));
  }
};

TEST_F(ViewScreensTest, GroupedListSkyQuestionAndDetails) {
  orvex_sky::_reset_state();
  scene().set_renderer("CoronaRenderer");
  auto& d = *dialog;
  const char* groups[] = {"Living", "Living", "Kitchen", "", "Bedroom", "Kitchen"};
  for (int i = 0; i < 6; ++i) {
    orx::Json cam = {{"handle", i + 1}, {"name", "Camera " + std::to_string(i + 1)}, {"aspect", "16:9"},
                     {"class", "Physical"}};
    if (*groups[i]) cam["group"] = groups[i];
    d._all_cameras.push_back(cam);
  }
  d.rebuild_card_area("list");
  for (const auto& cam : d._all_cameras)
    d._camera_cards.set(*orvex_host::handle_of(cam), d.add_camera_card(cam, QString(), "list"));
  d.sync_group_headers();
  d.add_list_stretch("list");
  d.show_status("Batch done\n1 failed");
  d.show_hide_list(1, {{{{"kind", "layer"}, {"index", 0}, {"name", "Furniture"}}, "12 objects", "Remove"}}, true);
  d.opt<orvex_widgets::CollapsibleSection>("sec_vis")->set_expanded(true);
  dialog_test::activate(d);
  shot(d, "view_dialog");
  // Cards keep camera order; each header stands in front of its group's first card.
  EXPECT_EQ(d.ordered_card_handles(), (std::vector<orvex_host::Handle>{1, 2, 3, 4, 5, 6}));
  orx_modal::ScopedAnswers answers({[&](QWidget& box) {
                                      shot(box, "sky_question");
                                      orx_modal::click_button(box, "No");
                                    },
                                    [&](QWidget& details) {
                                      shot(details, "result_details");
                                      details.close();
                                    }});
  EXPECT_EQ(orvex_sky::offer(d), "no");
  d.show_result_details("Failed cameras:\n  Camera 3: no output folder\nWarnings:\n  Camera 5: lens shift", 1, 1,
                        false);
  EXPECT_EQ(answers.taken(), 2);
}

}  // namespace
}  // namespace standin_test
