// The smart-camera window: stored preferences, layout, pages, summary and front note, view
// modes, grid reflow, the entry and Esc.
#include "revirazo_ui/tests/revirazo_ui_fixture.h"

#include "dialog/testsupport/test_view_dialog.h"
#include "platform/orx_settings.h"
#include "ui_base/orx_modal.h"
#include "widgets/orvex_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace R = orvex_revirazo_ui;

namespace {

void clear_store() {
  orx::Settings s;
  s.qt().remove(QStringLiteral("RevirAzo"));
  s.qt().sync();
}

void store(const char* key, const QVariant& value) {
  orx::Settings s;
  s.qt().setValue(QString::fromLatin1(key), value);
  s.qt().sync();
}

bool stored(const char* key) { return orx::Settings().qt().contains(QString::fromLatin1(key)); }

R::ShotRef shot(double aspect = 16.0 / 9.0) {
  auto s = std::make_shared<R::Shot>();
  s->eye = {0, -3000, 1600};
  s->target = {0, 0, 700};
  s->kind = "level";
  s->lens_mm = 35;
  s->aspect = aspect;
  s->eye_z_mm = 1600;
  return s;
}

class CountCloses : public QObject {
 public:
  int closes = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) ++closes;
    return false;
  }
};

}  // namespace

class SmartDialog : public EnglishFixture {
 protected:
  void SetUp() override {
    EnglishFixture::SetUp();
    clear_store();
  }
  void TearDown() override {
    dlg.reset();
    R::reset_host_side();
    clear_store();
    EnglishFixture::TearDown();
  }
  R::RevirAzoDialog& make() {
    dlg = std::make_unique<R::RevirAzoDialog>(host);
    return *dlg;
  }
  // Puts a card per key into the window as the run would.
  void add_cards(R::RevirAzoDialog& d, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      auto s = shot();
      d.items.emplace_back(k, s);
      d.cards[k] = new R::ShotCard(k, s, d.mode, nullptr, d.prefs.cell);
    }
  }

  dialog_test::TestViewDialog host;
  std::unique_ptr<R::RevirAzoDialog> dlg;
};

TEST_F(SmartDialog, preference_reads) {
  EXPECT_EQ(R::RevirAzoDialog::_read_prefs(), (R::RevirAzoPrefs{"big", true, 220}));
  EXPECT_FALSE(R::RevirAzoDialog::_read_favor());
  EXPECT_FALSE(R::RevirAzoDialog::_read_opts_open());

  for (const auto& [value, view] : {std::pair<QVariant, const char*>{"grid", "grid"}, {"Grid", "big"}, {"", "big"}}) {
    store(R::KEY_VIEW, value);
    EXPECT_EQ(R::RevirAzoDialog::_read_prefs().view, view) << value.toString().toStdString();
  }
  for (const auto& [value, on] : {std::pair<QVariant, bool>{"false", false},
                                  {"FALSE", false},
                                  {"0", false},
                                  {false, false},
                                  {"", true},
                                  {"no", true},
                                  {true, true}}) {
    store(R::KEY_FOLLOW, value);
    EXPECT_EQ(R::RevirAzoDialog::_read_prefs().follow, on) << value.toString().toStdString();
  }
  store(R::KEY_VIEW, "grid");
  store(R::KEY_FOLLOW, "false");
  for (const auto& [value, cell] : {std::pair<QVariant, int>{230, 220},
                                    {139, 140},
                                    {405, 400},
                                    {-30, 140},
                                    {"260", 260},
                                    {250.9, 240},
                                    {"12.5", 220},
                                    {"abc", 220}}) {
    store(R::KEY_CELL, value);
    const R::RevirAzoPrefs p = R::RevirAzoDialog::_read_prefs();
    EXPECT_EQ(p.cell, cell) << value.toString().toStdString();
    EXPECT_EQ(p, (R::RevirAzoPrefs{"grid", false, cell}));  // what was read before stays
  }

  for (const auto& [value, on] : {std::pair<QVariant, bool>{"side", true},
                                  {" side ", true},
                                  {"x, side", true},
                                  {QStringList{"x", "side"}, true},
                                  {"sides", false},
                                  {"Side", false},
                                  {"", false},
                                  {false, false}}) {
    store(R::KEY_FAVOR, value);
    EXPECT_EQ(R::RevirAzoDialog::_read_favor(), on) << value.toString().toStdString();
  }
  for (const auto& [value, open] : {std::pair<QVariant, bool>{true, true},
                                    {"True", true},
                                    {"1", true},
                                    {false, false},
                                    {"yes", false},
                                    {"0", false},
                                    {"", false}}) {
    store(R::KEY_OPTS_OPEN, value);
    EXPECT_EQ(R::RevirAzoDialog::_read_opts_open(), open) << value.toString().toStdString();
  }
}

TEST_F(SmartDialog, saves_write_the_stored_forms) {
  R::RevirAzoDialog& d = make();
  d.favor = false;
  d._save_favor();
  EXPECT_EQ(orx::Settings().qt().value(R::KEY_FAVOR), QVariant(QString()));
  d.favor = true;
  d._save_favor();
  EXPECT_TRUE(R::RevirAzoDialog::_read_favor());
  d.prefs = {"grid", false, 300};
  d._save_prefs();
  EXPECT_EQ(R::RevirAzoDialog::_read_prefs(), d.prefs);
}

TEST_F(SmartDialog, construction_from_the_stored_state) {
  {
    R::RevirAzoDialog& d = make();
    EXPECT_EQ(d.stack->currentIndex(), 0);
    EXPECT_TRUE(d._shortcuts[0]->isEnabled());
    EXPECT_TRUE(d.opts_panel->isHidden());
    EXPECT_FALSE(d.btn_tune->isChecked());
    EXPECT_TRUE(d.sw_follow->isChecked());
    EXPECT_FALSE(d.sw_side->isChecked());
    EXPECT_TRUE(d.sw_2pt->isChecked());
    EXPECT_EQ(d.phase, "idle");
    EXPECT_TRUE(std::filesystem::is_directory(d.tmp));
    EXPECT_EQ(std::filesystem::path(d.tmp).filename().string().rfind("orx_revirazo_", 0), 0u);
    EXPECT_EQ(std::filesystem::status(d.tmp).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Building the window writes nothing to the store.
    for (const char* key : {R::KEY_VIEW, R::KEY_FOLLOW, R::KEY_CELL, R::KEY_FAVOR, R::KEY_OPTS_OPEN})
      EXPECT_FALSE(stored(key)) << key;
    std::filesystem::remove(d.tmp);
  }
  store(R::KEY_VIEW, "grid");
  store(R::KEY_FOLLOW, false);
  store(R::KEY_FAVOR, "side");
  store(R::KEY_OPTS_OPEN, true);
  store(R::KEY_CELL, 300);
  R::RevirAzoDialog& d = make();
  EXPECT_EQ(d.stack->currentIndex(), 1);
  EXPECT_EQ(d.pg_view->currentIndex(), 1);
  EXPECT_FALSE(d._shortcuts[0]->isEnabled());
  EXPECT_FALSE(d._shortcuts[1]->isEnabled());
  EXPECT_TRUE(d._shortcuts[2]->isEnabled());
  EXPECT_TRUE(d._shortcuts[3]->isEnabled());
  EXPECT_FALSE(d.sw_follow->isChecked());
  EXPECT_TRUE(d.sw_side->isChecked());
  EXPECT_FALSE(d.opts_panel->isHidden());
  EXPECT_TRUE(d.btn_tune->isChecked());
  EXPECT_EQ(d.sl_cell->value(), 300);
  std::filesystem::remove(d.tmp);
}

TEST_F(SmartDialog, layout_sizes_texts_and_styles) {
  R::RevirAzoDialog& d = make();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Camera suggestions"));
  EXPECT_EQ(d.lbl_title->text(), QStringLiteral("CAMERA SUGGESTIONS"));
  EXPECT_EQ(d.minimumSize(), QSize(640, 520));
  int pills = 0;
  for (auto* b : d.pg_front->buttons()) pills += b->sizeHint().width();
  EXPECT_EQ(d.pg_front->minimumWidth(), pills + 20);
  EXPECT_GE(d.btn_tune->minimumHeight(), d.pg_front->sizeHint().height());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.pg_front->buttons()[i]->toolTip(), d.lbl_front->toolTip());
  EXPECT_TRUE(d.ic_follow->toolTip().isEmpty());
  EXPECT_TRUE(d.lbl_banner->isHidden());

  EXPECT_EQ(d._label(QStringLiteral("x"), true)->styleSheet(),
            QStringLiteral("color:#a0a0a0; font-size:8pt; background:transparent;"));
  EXPECT_EQ(d._label(QStringLiteral("x"), false, true)->styleSheet(),
            QStringLiteral("color:#dcdcdc; font-size:8pt; font-weight:bold; background:transparent;"));

  // The large preview page.
  EXPECT_EQ(d.big_title->text(), QStringLiteral("—"));
  EXPECT_EQ(d.strip_scroll->height(), 96);
  EXPECT_EQ(d.big_image->minimumSize(), QSize(240, 150));
  EXPECT_EQ(d.btn_prev->size(), QSize(30, 64));
  EXPECT_EQ(d.btn_prev->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(d.big_title->parentWidget()->width(), 260);
  EXPECT_EQ(d.strip_rows.at("main").first->text(), QStringLiteral("MAIN SHOTS"));
  EXPECT_EQ(d.strip_rows.at("alts").first->text(), QStringLiteral("ALTERNATIVES"));
  // The alternatives row: the state label, then the closing stretch.
  QHBoxLayout* alts = d.strip_rows.at("alts").second;
  ASSERT_EQ(alts->count(), 2);
  EXPECT_EQ(alts->itemAt(0)->widget(), d.lbl_strip_alts);
  EXPECT_TRUE(alts->itemAt(1)->spacerItem());
  // With no shot current the keep box and the view button change nothing.
  d.cb_big_keep->setChecked(true);
  d.btn_big_view->click();
  EXPECT_TRUE(d.checked.empty());
  EXPECT_FALSE(d.want_view);

  scale(1.25);
  R::RevirAzoDialog scaled(host);
  EXPECT_EQ(scaled.strip_scroll->height(), 121);  // 78 + 5 + 38: each term scaled on its own
  std::filesystem::remove(scaled.tmp);
  std::filesystem::remove(d.tmp);
}

TEST_F(SmartDialog, summary_and_options_panel) {
  R::RevirAzoDialog& d = make();
  EXPECT_EQ(d.lbl_summary->_full_text,
            QString::fromUtf8("Mode, Eye height, Lens: Auto · Camera: Physical · Side views: off · 2-point: on"));
  d.pg_mode->setCurrentIndex(1);
  d.pg_eye->setCurrentIndex(2);
  d.pg_cam->setCurrentIndex(1);
  d.sw_side->setChecked(true);
  EXPECT_EQ(d._summary(), QString::fromUtf8("Mode: Interior · Eye height: 1,5 m · Lens: Auto · Camera: V-Ray · "
                                            "Side views: on · 2-point: on"));
  d.pg_mode->setCurrentIndex(0);
  d.pg_eye->setCurrentIndex(0);
  d.pg_lens->setCurrentIndex(2);
  d.pg_cam->setCurrentIndex(2);
  d.sw_side->setChecked(false);
  d.sw_2pt->setChecked(false);
  EXPECT_EQ(d._summary(), QString::fromUtf8("Lens: 35 mm · Mode, Eye height: Auto · Camera: Corona · "
                                            "Side views: off · 2-point: off"));

  // A release on the summary line (any button) toggles the panel, saved at once; a press does not.
  const auto mouse = [&](QEvent::Type type, Qt::MouseButton b) {
    QMouseEvent e(type, QPointF(2, 2), QPointF(2, 2), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b,
                  Qt::NoModifier);
    QApplication::sendEvent(d.lbl_summary, &e);
  };
  mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_FALSE(d.opts_open);
  mouse(QEvent::MouseButtonRelease, Qt::RightButton);
  EXPECT_TRUE(d.opts_open);
  EXPECT_TRUE(d.btn_tune->isChecked());
  EXPECT_FALSE(d.opts_panel->isHidden());
  EXPECT_TRUE(d.lbl_summary->_full_text.isEmpty());
  EXPECT_TRUE(R::RevirAzoDialog::_read_opts_open());
  d.btn_tune->click();
  EXPECT_FALSE(d.opts_open);
  EXPECT_TRUE(d.opts_panel->isHidden());
  EXPECT_FALSE(d.lbl_summary->_full_text.isEmpty());
  EXPECT_FALSE(R::RevirAzoDialog::_read_opts_open());
  std::filesystem::remove(d.tmp);
}

TEST_F(SmartDialog, front_note) {
  R::RevirAzoDialog& d = make();
  d._update_front();  // no plan yet: nothing changes
  EXPECT_TRUE(d.lbl_front_note->_full_text.isEmpty());
  const auto plan = [&](bool ok, const char* source, int turn) {
    R::PlanResult r;
    r.ok = ok;
    r.front_source = source;
    r.front_turn = turn;
    d.result = r;
    d._update_front();
  };
  plan(true, "free", 0);
  EXPECT_EQ(d.lbl_front_note->_full_text, QStringLiteral("A guess: the object stands away from the walls. Wrong face in "
                                                         "the pictures? Pick a direction."));
  EXPECT_EQ(d.lbl_front_note->styleSheet(), QStringLiteral("color:#dcdcdc; font-size:8pt; background:transparent;"));
  plan(false, "wall", 0);  // a failed plan leaves the note as it was
  EXPECT_TRUE(d.lbl_front_note->_full_text.startsWith(QStringLiteral("A guess")));
  plan(true, "free", 90);
  EXPECT_EQ(d.lbl_front_note->_full_text, QStringLiteral("As you chose."));
  EXPECT_EQ(d.lbl_front_note->toolTip(), QStringLiteral("Main face: as you chose."));
  EXPECT_EQ(d.lbl_front_note->styleSheet(), QStringLiteral("color:#a0a0a0; font-size:8pt; background:transparent;"));
  plan(true, "cameras", 0);
  EXPECT_EQ(d.lbl_front_note->_full_text, QStringLiteral("From the scene’s cameras."));
  plan(true, "elsewhere", 0);
  EXPECT_TRUE(d.lbl_front_note->_full_text.isEmpty());
  EXPECT_EQ(d.lbl_front_note->toolTip(), orvex_i18n::tq("sc_tip_front"));
  std::filesystem::remove(d.tmp);
}

TEST_F(SmartDialog, cell_snapping_and_columns) {
  for (const auto& [value, cell] :
       {std::pair{150, 160}, {170, 160}, {190, 200}, {210, 200}, {149, 140}, {220, 220}, {400, 400}})
    EXPECT_EQ(R::snap_cell(value), cell) << value;
  for (const auto& [avail, cols] : {std::pair{1000, 4}, {952, 4}, {951, 3}, {100, 1}})
    EXPECT_EQ(R::grid_columns(avail, 232, 8), cols) << avail;

  R::RevirAzoDialog& d = make();
  add_cards(d, {"hero34", "frontal", "detail", "context", "aerial", "street", "alt0"});
  d.stack->resize(1000, 600);  // hidden grid page: the stack's width counts
  d._relayout_grid();
  const auto at = [](QGridLayout* g, QWidget* w) {
    int row, col, rs, cs;
    g->getItemPosition(g->indexOf(w), &row, &col, &rs, &cs);
    return std::pair{row, col};
  };
  EXPECT_EQ(at(d.grid_main, d.cards["detail"]), (std::pair{0, 2}));
  EXPECT_EQ(at(d.grid_main, d.cards["aerial"]), (std::pair{1, 0}));
  EXPECT_EQ(at(d.grid_main, d.cards["street"]), (std::pair{1, 1}));
  EXPECT_EQ(at(d.grid_alts, d.cards["alt0"]), (std::pair{0, 0}));
  EXPECT_EQ(d.grid_main->columnStretch(4), 1);
  EXPECT_EQ(d.grid_main->columnStretch(3), 0);

  // The slider snaps quietly; the width changes every card and is saved only on release.
  d.sl_cell->setValue(150);
  EXPECT_EQ(d.sl_cell->value(), 160);
  EXPECT_EQ(d.prefs.cell, 160);
  EXPECT_EQ(d.cards["hero34"]->image->width(), 160);
  EXPECT_FALSE(stored(R::KEY_CELL));
  Q_EMIT d.sl_cell->sliderReleased();
  EXPECT_EQ(R::RevirAzoDialog::_read_prefs().cell, 160);
  std::filesystem::remove(d.tmp);
}

TEST_F(SmartDialog, view_modes_and_follow) {
  R::RevirAzoDialog& d = make();
  d.pg_view->setCurrentIndex(1);
  EXPECT_EQ(d.stack->currentIndex(), 1);
  EXPECT_FALSE(d._shortcuts[0]->isEnabled());
  EXPECT_EQ(R::RevirAzoDialog::_read_prefs().view, "grid");
  d._on_view_mode(-1);
  EXPECT_EQ(d.prefs.view, "big");
  EXPECT_TRUE(d._shortcuts[1]->isEnabled());

  add_cards(d, {"hero34"});
  auto miss = R::error_shot();
  d.items.emplace_back("frontal", miss);
  d.current = "hero34";
  d.phase = "previews";
  d.sw_follow->setChecked(false);
  EXPECT_FALSE(R::RevirAzoDialog::_read_prefs().follow);
  d.sw_follow->setChecked(true);  // capturing: only remembered for the end of the run
  EXPECT_EQ(d.want_view, std::optional<std::string>("hero34"));
  d.sw_follow->setChecked(false);
  EXPECT_FALSE(d.want_view);
  d.current = "frontal";  // a shot without a camera position is never shown
  d.sw_follow->setChecked(true);
  EXPECT_FALSE(d.want_view);
  std::filesystem::remove(d.tmp);
}

TEST_F(SmartDialog, head_row_folds_the_view_pills) {
  R::RevirAzoDialog& d = make();
  d.setMinimumSize(0, 0);
  d.resize(2000, 700);
  d._reflow_head();
  EXPECT_FALSE(d.pg_view->is_icon_only());
  d.resize(200, 700);
  d._reflow_head();
  EXPECT_TRUE(d.pg_view->is_icon_only());
  EXPECT_EQ(d.pg_view->minimumWidth(), d.pg_view->sizeHint().width());
  d.resize(2000, 700);
  d._reflow_head();
  EXPECT_FALSE(d.pg_view->is_icon_only());
  std::filesystem::remove(d.tmp);
}

TEST_F(SmartDialog, entry_and_escape) {
  // Nothing selected: a warning, no window.
  R::host_side().selected_targets = [] { return std::vector<R::HostValue>{}; };
  QString title, text;
  {
    orx_modal::ScopedAnswers answers({[&](QWidget& modal) {
      auto& box = static_cast<QMessageBox&>(modal);
      title = box.windowTitle();
      text = box.text();
      box.accept();
    }});
    EXPECT_EQ(R::open_for_host(host), nullptr);
  }
  EXPECT_EQ(title, QStringLiteral("Camera suggestions"));
  EXPECT_EQ(text, orvex_i18n::tq("sc_err_no_selection"));
  EXPECT_FALSE(host._revirazo_dialog);

  R::host_side().selected_targets = [] { return std::vector<R::HostValue>{R::HostValue(1)}; };
  R::RevirAzoDialog* d = R::open_for_host(host);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(host._revirazo_dialog.data(), d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->targets.size(), 1u);
  EXPECT_EQ(R::open_for_host(host), d);  // reused

  // Esc closes through close(), so the close handling runs.
  CountCloses closes;
  d->installEventFilter(&closes);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(d, &esc);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(closes.closes, 1);
  // Cancel takes the same way.
  EXPECT_EQ(R::open_for_host(host), d);
  d->btn_cancel->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(closes.closes, 2);
  std::filesystem::remove(d->tmp);
  delete d;
}
