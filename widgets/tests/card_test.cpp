// The camera card: sizes in both layouts, the badge split, content from its record, the
// thumbnail, and its states with the frame style sheet byte for byte.
#include "widgets/tests/widgets_fixture.h"

#include "core/orx_json.h"
#include "testsupport/test_files.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>

#include <memory>

namespace W = orvex_widgets;
using orx::Json;

namespace {

Json record(Json extra = Json::object()) {
  Json r{{"name", "Cam_A"},       {"handle", 11},         {"class", "VRayPhysicalCamera"},
         {"aspect", "16:9"},      {"resolution", "1920×1080"}, {"focal_length", 35.0},
         {"group", "Kitchen"},    {"_appdata", Json::object()}};
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

std::unique_ptr<W::CameraCard> card(const Json& payload = record(), const QString& mode = QStringLiteral("list"),
                                    const QString& preview = QString()) {
  return std::make_unique<W::CameraCard>(QString::fromStdString(payload.value("name", std::string())), "16:9",
                                         preview, payload, mode);
}

// Counts the style sheets applied to a widget (a polished one: Qt tells only those).
struct SheetCounter : QObject {
  int n = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::StyleChange) ++n;
    return false;
  }
};

class CardTest : public EnglishFixture {};

TEST_F(CardTest, sizes_in_both_layouts_at_scale_one_and_two) {
  for (double s : {1.0, 2.0}) {
    SCOPED_TRACE(s);
    scale(s);
    const int k = static_cast<int>(s);
    auto list = card();
    EXPECT_EQ(list->minimumHeight(), 44 * k);
    EXPECT_EQ(list->maximumHeight(), 44 * k);
    EXPECT_EQ(list->_thumb->size(), QSize(56 * k, 32 * k));
    EXPECT_EQ(list->_more_btn->maximumSize(), QSize(28 * k, 28 * k));
    EXPECT_EQ(list->_checkbox->maximumSize(), QSize(20 * k, 20 * k));
    EXPECT_NE(list->_meta_row, nullptr);
    auto grid = card(record(), QStringLiteral("grid"));
    EXPECT_EQ(grid->minimumSize(), QSize(104 * k, 100 * k));
    EXPECT_EQ(grid->maximumSize(), QSize(104 * k, 100 * k));
    EXPECT_EQ(grid->_thumb->size(), QSize(96 * k, 54 * k));
    EXPECT_EQ(grid->_meta_row, nullptr);
    EXPECT_EQ(grid->_text_col, nullptr);
    EXPECT_TRUE(grid->_meta->isHidden());
    EXPECT_TRUE(grid->_list_badges->isHidden());
  }
}

TEST_F(CardTest, batch_box_follows_checked_and_construction_is_silent) {
  EXPECT_TRUE(card(record())->_checkbox->isChecked());
  Json off = record();
  off["checked"] = false;
  EXPECT_FALSE(card(off)->_checkbox->isChecked());
  Json bare{{"name", "x"}};  // a record with nothing else: no chip, no badge, no failure
  auto c = card(bare);
  EXPECT_TRUE(c->_checkbox->isChecked());
  EXPECT_TRUE(c->_data_error_badge->isHidden());
  EXPECT_EQ(c->_meta->_full_text, QString());
}

TEST_F(CardTest, badges_split_onto_their_own_row_when_narrow_and_come_back) {
  auto c = card();
  c->set_active(true);  // a visible badge gives the container a width
  c->show();
  c->resize(600, c->height());
  EXPECT_FALSE(c->_badge_split);
  EXPECT_EQ(c->height(), 44);
  c->resize(150, c->height());
  EXPECT_TRUE(c->_badge_split);
  EXPECT_EQ(c->maximumHeight(), 62);
  EXPECT_EQ(c->_text_col->indexOf(c->_list_badges), 2);
  c->resize(600, 62);
  EXPECT_FALSE(c->_badge_split);
  EXPECT_EQ(c->maximumHeight(), 44);
  EXPECT_EQ(c->_meta_row->indexOf(c->_list_badges), 1);

  // A card narrowed and filled before it is shown decides when it is shown.
  auto later = card();
  later->resize(150, 44);
  later->set_active(true);
  EXPECT_FALSE(later->_badge_split);
  later->show();
  EXPECT_TRUE(later->_badge_split);
  EXPECT_EQ(later->maximumHeight(), 62);

  // Nothing visible in the container: never split, however narrow.
  auto plain = card();
  plain->show();
  plain->resize(60, 44);
  EXPECT_FALSE(plain->_badge_split);
  // Grid cards do not split.
  auto grid = card(record(), QStringLiteral("grid"));
  grid->_update_badge_split();
  EXPECT_FALSE(grid->_badge_split);
}

TEST_F(CardTest, more_button_visibility_and_click) {
  auto c = card();
  c->show();
  EXPECT_FALSE(c->_more_btn->isVisible());
  c->set_selected(true);
  EXPECT_TRUE(c->_more_btn->isVisible());
  c->set_selected(false);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(c.get(), &enter);
  EXPECT_TRUE(c->_more_btn->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(c.get(), &leave);
  EXPECT_FALSE(c->_more_btn->isVisible());
  auto grid = card(record(), QStringLiteral("grid"));
  grid->show();
  EXPECT_TRUE(grid->_more_btn->isVisible());

  QSignalSpy spy(c.get(), &W::CameraCard::contextRequested);
  c->update_data(record({{"name", "Cam_B"}}));
  c->_more_btn->click();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].value<QContextMenuEvent*>(), nullptr);
  EXPECT_EQ(spy[0][1].value<Json>()["name"], "Cam_B");
}

TEST_F(CardTest, layout_rebuilt_twice_is_the_same_and_a_shown_card_keeps_its_children) {
  auto c = card();
  c->setup_layout();
  c->setup_layout();
  EXPECT_EQ(c->maximumHeight(), 44);
  EXPECT_EQ(c->_meta_row->count(), 3);
  EXPECT_EQ(c->_list_badges_lay->count(), 3);
  EXPECT_FALSE(c->_badge_split);

  // A shown card switched to grid and back shows the children its mode places.
  c->set_active(true);
  c->show();
  c->_mode = QStringLiteral("grid");
  c->setup_layout();
  EXPECT_TRUE(c->_thumb->isVisible());
  EXPECT_TRUE(c->_active_badge->isVisible());
  EXPECT_FALSE(c->_meta->isVisible());
  c->_mode = QStringLiteral("list");
  c->setup_layout();
  EXPECT_TRUE(c->_meta->isVisible());
  EXPECT_TRUE(c->_active_badge->isVisible());
  EXPECT_TRUE(c->_data_error_badge->isHidden());
}

// ---- Content ----

TEST_F(CardTest, class_tags) {
  const std::pair<const char*, const char*> cases[] = {
      {"Physical", "PHYSICAL"},      {"VRayPhysicalCamera", "V-RAY"}, {"CoronaCam", "CORONA"},
      {"TargetCamera", "TARGET"},    {"Targetcamera", "TARGETCAMERA"}, {"Camera", "STANDARD"},
      {"", "STANDARD"},              {"Freecamera", "FREECAMERA"},
  };
  for (const auto& [cls, tag] : cases) EXPECT_EQ(W::CameraCard::_class_tag(cls), tag) << cls;
}

TEST_F(CardTest, tags_meta_line_and_tooltip) {
  auto c = card();
  EXPECT_EQ(c->_meta->_full_text, QStringLiteral("16:9 · 35.0 mm"));
  EXPECT_EQ(c->_meta->toolTip(), QStringLiteral("16:9 · 1920×1080 · V-RAY · 35.0 mm"));

  c->set_ai_meta(QString(), false, "REDO", QString("#ff0000"), "needs a new render");
  EXPECT_EQ(c->_meta->_full_text, QStringLiteral("16:9"));
  EXPECT_TRUE(c->_meta->_state_first);
  EXPECT_EQ(c->_meta->toolTip(), QStringLiteral("16:9 · 1920×1080 · V-RAY · 35.0 mm\nREDO · needs a new render"));

  c->set_ai_meta("v3", true, "OK");  // a note: state word after the text, the anchor note named
  EXPECT_EQ(c->_meta->_full_text, QStringLiteral("16:9 · 35.0 mm · v3"));
  EXPECT_FALSE(c->_meta->_state_first);
  EXPECT_EQ(c->_meta->toolTip().section('\n', 1), QStringLiteral("v3 · Key image of the set · OK"));

  // Focal length 0 or missing, aspect missing, an integer focal length as it stands.
  auto zero = card(record({{"focal_length", 0}, {"aspect", ""}}));
  EXPECT_EQ(zero->_meta->_full_text, QString());
  auto whole = card(record({{"focal_length", 24}}));
  EXPECT_EQ(whole->_meta->_full_text, QStringLiteral("16:9 · 24 mm"));
}

TEST_F(CardTest, ai_meta_refreshes_only_on_a_change) {
  auto c = card();
  c->_meta->setText(QStringLiteral("stale"));
  c->set_ai_meta();  // first call with all defaults still refreshes once
  EXPECT_EQ(c->_meta->_full_text, QStringLiteral("16:9 · 35.0 mm"));
  c->_meta->setText(QStringLiteral("stale"));
  c->set_ai_meta(QString(), false, QString(), QString(""));  // the same after normalising
  EXPECT_EQ(c->_meta->_full_text, QStringLiteral("stale"));
}

TEST_F(CardTest, update_data_keeps_a_missing_name_and_sets_the_box_silently) {
  auto c = card();
  QSignalSpy toggled(c.get(), &W::CameraCard::checkToggled);
  c->update_data(record({{"name", ""}, {"checked", false}, {"_appdata", {{"_appdata_corrupt", true}}}}));
  EXPECT_EQ(c->_name_str, QStringLiteral("Cam_A"));
  EXPECT_EQ(c->_name->_full_text, QStringLiteral("Cam_A"));
  EXPECT_FALSE(c->_checkbox->isChecked());
  EXPECT_FALSE(c->_data_error_badge->isHidden());
  EXPECT_EQ(toggled.count(), 0);

  c->_checkbox->blockSignals(true);
  c->update_data(record({{"name", "Renamed"}}));
  EXPECT_TRUE(c->_checkbox->signalsBlocked());
  EXPECT_EQ(c->_name->toolTip(), QStringLiteral("Renamed"));
  EXPECT_TRUE(c->accessibleName().startsWith(QStringLiteral("Renamed; ")));
}

TEST_F(CardTest, thumbnail_fits_on_footer_bars_or_shows_the_placeholder) {
  orx_test::TempDir dir;
  const QString wide = QString::fromStdString(dir.path() + "/wide.png");
  QImage img(1000, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  ASSERT_TRUE(img.save(wide));
  const QString text = QString::fromStdString(dir.path() + "/note.png");
  orx_test::write_all(text.toStdString(), "not an image");

  auto c = card(record(), QStringLiteral("list"), wide);
  EXPECT_EQ(c->preview_path(), wide);
  const QImage shown = c->_thumb->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(56, 32));
  EXPECT_EQ(QColor(shown.pixel(28, 12)), QColor("#2f2f2f"));
  EXPECT_EQ(QColor(shown.pixel(28, 13)), QColor(Qt::white));
  EXPECT_EQ(QColor(shown.pixel(28, 17)), QColor(Qt::white));
  EXPECT_EQ(QColor(shown.pixel(28, 18)), QColor("#2f2f2f"));
  EXPECT_EQ(c->_thumb->styleSheet(), QStringLiteral("border-radius:3px;"));

  for (const QString& bad : {text, QString(), QStringLiteral("/no/such/file.png")}) {
    c->set_preview(bad);
    EXPECT_EQ(c->preview_path(), QString());
    EXPECT_EQ(c->_thumb->text(), QStringLiteral("—"));
    EXPECT_EQ(c->_thumb->styleSheet(),
              QStringLiteral("background:#2f2f2f; color:#808080; border-radius:3px; font-size:8pt;"));
  }
}

TEST_F(CardTest, set_key_and_set_colour_normalise) {
  auto c = card();
  c->set_set_key(QString());
  EXPECT_EQ(c->_set_key, QStringLiteral(""));
  c->ensurePolished();
  SheetCounter counter;
  c->installEventFilter(&counter);
  c->set_set_color(QStringLiteral(""));
  EXPECT_EQ(counter.n, 0);
  c->set_set_color(QStringLiteral("#123456"));
  EXPECT_EQ(counter.n, 1);
}

// ---- State and look ----

QString sheet(const char* bg, const char* line, const char* border, const QString& accent = QString(),
              int radius = 6, int accent_w = 3) {
  const QString rule = accent.isEmpty() ? QString()
                                        : QStringLiteral(" border-left:%1px solid %2;").arg(accent_w).arg(accent);
  return QStringLiteral("orvex_widgets--CameraCard { background:%1; border:1px %2 %3; border-radius:%4px;%5 }"
                        "orvex_widgets--CameraCard:focus { border:1px solid #80cbc4;%5 }")
      .arg(bg, line, border)
      .arg(radius)
      .arg(rule);
}

TEST_F(CardTest, frame_sheet_for_each_state) {
  struct Case {
    const char* what;
    std::function<void(W::CameraCard&)> act;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"plain", [](W::CameraCard&) {}, sheet("#424242", "solid", "#4c4c4c")},
      {"active", [](W::CameraCard& c) { c.set_active(true); }, sheet("#424242", "solid", "#2f8f87")},
      {"selected", [](W::CameraCard& c) { c.set_selected(true); }, sheet("#3a5452", "solid", "#4db6ac")},
      {"active and selected",
       [](W::CameraCard& c) {
         c.set_active(true);
         c.set_selected(true);
       },
       sheet("#3a5452", "solid", "#4db6ac")},
      {"member of a multi-selection", [](W::CameraCard& c) { c.set_multi(true); }, sheet("#3a5452", "solid", "#4db6ac")},
      {"selected outside a multi-selection",
       [](W::CameraCard& c) {
         c.set_active(true);
         c.set_selected(true);
         c.set_multi(false);
       },
       sheet("#424242", "dashed", "#4db6ac")},
      {"back from the multi-selection",
       [](W::CameraCard& c) {
         c.set_selected(true);
         c.set_multi(false);
         c.set_multi(std::nullopt);
       },
       sheet("#3a5452", "solid", "#4db6ac")},
      {"drop target",
       [](W::CameraCard& c) {
         c.set_selected(true);
         c.set_multi(false);
         c._set_drop_hint(true);
       },
       sheet("#2f4544", "solid", "#80cbc4")},
      {"drop hint off",
       [](W::CameraCard& c) {
         c.set_selected(true);
         c._set_drop_hint(true);
         c._set_drop_hint(false);
       },
       sheet("#3a5452", "solid", "#4db6ac")},
      {"group and set colours",
       [](W::CameraCard& c) {
         c.set_group_color("#e5534b");
         c.set_set_color("#539bf5");
       },
       sheet("#424242", "solid", "#4c4c4c", "#539bf5")},
      {"set colour cleared",
       [](W::CameraCard& c) {
         c.set_group_color("#e5534b");
         c.set_set_color("#539bf5");
         c.set_set_color("");
       },
       sheet("#424242", "solid", "#4c4c4c", "#e5534b")},
      // A colour text QColor refuses never reaches the sheet.
      {"refused colour",
       [](W::CameraCard& c) { c.set_group_color("red; background:url(x)"); },
       sheet("#424242", "solid", "#4c4c4c")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = card();
    k.act(*c);
    EXPECT_EQ(c->styleSheet(), k.expected);
  }
}

TEST_F(CardTest, frame_sheet_at_scale_two_scales_radius_and_accent_only) {
  scale(2.0);
  auto c = card();
  c->set_group_color("#e5534b");
  EXPECT_EQ(c->styleSheet(), QStringLiteral("/*orx:device*/") + sheet("#424242", "solid", "#4c4c4c", "#e5534b", 12, 6) +
                                 QStringLiteral("/*orx:end*/"));
}

TEST_F(CardTest, sheet_set_only_on_a_change_and_setters_return_early) {
  auto c = card();
  c->ensurePolished();
  SheetCounter counter;
  c->installEventFilter(&counter);
  c->set_selected(true);
  c->set_selected(true);
  EXPECT_EQ(counter.n, 1);
  c->set_active(false);  // unchanged once styled
  c->set_multi(std::nullopt);
  c->set_group_color(QString());
  c->_set_drop_hint(false);
  EXPECT_EQ(counter.n, 1);
  EXPECT_TRUE(c->_more_btn->isVisibleTo(c.get()));
  EXPECT_EQ(c->multi(), std::nullopt);
}

TEST_F(CardTest, active_badge_and_accessible_names) {
  auto c = card();
  c->set_active(true);
  EXPECT_FALSE(c->_active_badge->isHidden());
  EXPECT_EQ(c->accessibleName(), QStringLiteral("Cam_A; not selected; shown in the viewport; in the batch"));
  c->set_selected(true);
  c->set_batch_checked(false);
  EXPECT_EQ(c->accessibleName(), QStringLiteral("Cam_A; selected; shown in the viewport; not in the batch"));
  c->set_multi(false);  // the name follows the selection, not the multi-selection
  EXPECT_EQ(c->accessibleName(), QStringLiteral("Cam_A; selected; shown in the viewport; not in the batch"));
  EXPECT_EQ(c->accessibleDescription(), orvex_i18n::tq("tt_card_shortcuts"));
  EXPECT_EQ(c->_checkbox->accessibleName(), QStringLiteral("Batch"));
  EXPECT_EQ(c->_active_badge->toolTip(), QStringLiteral("IN VIEWPORT · The viewport is showing this camera"));

  orvex_i18n::set_lang("vi");
  c->retranslate();
  EXPECT_EQ(c->_more_btn->toolTip(), QStringLiteral("Thêm thao tác"));
  EXPECT_EQ(c->accessibleName(), QStringLiteral("Cam_A; đang chọn; đang hiện trên viewport; không có trong Batch"));
}

TEST_F(CardTest, batch_signals) {
  auto c = card(record({{"checked", false}}));
  QSignalSpy spy(c.get(), &W::CameraCard::checkToggled);
  c->set_batch_checked(true);
  EXPECT_EQ(spy.count(), 0);
  c->set_batch_checked(false);
  c->toggle_batch();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].value<Json>()["handle"], 11);
  EXPECT_TRUE(spy[0][1].toBool());
  EXPECT_EQ(c->accessibleName().section("; ", 3), QStringLiteral("in the batch"));
}

}  // namespace
