// Camera notes in the main dialog, host-less (a save counts as stored): the debounced inline
// editor, the one-line label, the cleaning and cutting of the text and the note dialog.
#include "main_fixture.h"

#include "core/orx_text.h"
#include "widgets/orvex_widgets.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace main_test {
namespace {

class NoteTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    editor = w<orvex_widgets::NoteEdit>("txt_note");
    line = w<QLabel>("lbl_note_line");
    ASSERT_TRUE(editor && line);
    // The list's first fill (three simulated cameras) has run and said so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->_camera_cards.size() == 3 && status().startsWith("Found"); }, 5000));
    ASSERT_GE(d->_all_cameras.size(), 2u);
    with_note(d->_all_cameras[0], "old hall");
    with_note(d->_all_cameras[1], "stair note");
    for (int i : {0, 1}) {
      QPointer<orvex_host::CameraCard>* card = d->_camera_cards.find(1001 + i);
      ASSERT_TRUE(card && *card);
      (*card)->_payload = d->_all_cameras[i];
    }
    d->_selected_cam_handle = 1001;
    d->_show_camera_note(d->_all_cameras[0]);
    d->show_status("-");
  }
  static void with_note(orx::Json& c, const std::string& note) {
    c["note"] = note;
    c["_appdata"]["note"] = note;
  }
  std::string card_note(Handle h) { return (*d->_camera_cards.find(h))->_payload["note"].get<std::string>(); }
  std::string stored(std::size_t i) const { return d->_all_cameras[i]["note"].get<std::string>(); }
  std::string stored_app(std::size_t i) const { return d->_all_cameras[i]["_appdata"]["note"].get<std::string>(); }
  void type(const QString& s) {
    QTextCursor c = editor->textCursor();
    c.movePosition(QTextCursor::End);
    editor->setTextCursor(c);
    editor->insertPlainText(s);
  }

  orvex_widgets::NoteEdit* editor = nullptr;
  QLabel* line = nullptr;
};

TEST_F(NoteTest, TypingSavesOnceAfterTheLastChange) {
  EXPECT_EQ(editor->toPlainText(), "old hall");
  type("!");
  ASSERT_TRUE(d->_note_timer && d->_note_timer->isActive());
  EXPECT_EQ(d->_note_timer->interval(), 800);
  QTest::qWait(300);
  type("?");
  // Each change starts the wait anew; nothing is stored meanwhile.
  EXPECT_GT(d->_note_timer->remainingTime(), 600);
  EXPECT_EQ(stored(0), "old hall");
  EXPECT_TRUE(d->_note_dirty);

  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(0) == "old hall!?"; }, 3000));
  EXPECT_EQ(stored_app(0), "old hall!?");
  EXPECT_EQ(card_note(1001), "old hall!?");
  EXPECT_EQ(status(), "Note of Virtual_Camera_01 saved");
  EXPECT_FALSE(d->_note_dirty);
  EXPECT_EQ(line->text(), "Note: old hall!?");
}

TEST_F(NoteTest, FocusOutSavesAtOnceAndTheTimerDoesNotSaveAgain) {
  type(" and more");
  Q_EMIT editor->editingFinished();
  EXPECT_EQ(stored(0), "old hall and more");
  EXPECT_FALSE(d->_note_timer->isActive());
  d->show_status("-");
  QTest::qWait(900);
  EXPECT_EQ(status(), "-");
}

TEST_F(NoteTest, ShowingAnotherCameraSavesTypedTextForTheCameraItBelongedTo) {
  type(" edited");
  d->_show_camera_note(d->_all_cameras[1]);
  EXPECT_EQ(stored(0), "old hall edited");
  EXPECT_EQ(stored(1), "stair note");
  EXPECT_EQ(editor->toPlainText(), "stair note");
  EXPECT_EQ(d->_note_handle, 1002);
  EXPECT_FALSE(d->_note_dirty);
  EXPECT_FALSE(d->_note_timer->isActive());  // showing the new note started no save
  d->show_status("-");
  QTest::qWait(900);
  EXPECT_EQ(status(), "-");
  EXPECT_EQ(stored(1), "stair note");
}

TEST_F(NoteTest, NoCameraEmptiesAndDisablesTheEditorAndTypingThereIsNeverSaved) {
  d->_show_camera_note(std::nullopt);
  EXPECT_TRUE(editor->toPlainText().isEmpty());
  EXPECT_FALSE(editor->isEnabled());
  EXPECT_EQ(d->_note_handle, std::nullopt);
  EXPECT_TRUE(d->_note_handle_set);
  EXPECT_EQ(line->text(), "+ Add a note");
  EXPECT_TRUE(line->styleSheet().contains(orvex_data::COLORS["text_muted"]));
  editor->setPlainText("stray");
  EXPECT_FALSE(d->_note_dirty);
  EXPECT_TRUE(d->CenterViewMixin::_flush_camera_note());
  EXPECT_EQ(stored(0), "old hall");
}

TEST_F(NoteTest, SavedTextIsCleanedAndCutByCharacters) {
  const std::string a1999(1999, 'a');
  const std::string smile = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  struct Case {
    const char* what;
    std::string raw, stored;
    QString status;
  };
  const Case cases[] = {
      {"CR LF and lone CR", "one\r\ntwo\rthree  \n", "one\ntwo\nthree", "Note of Virtual_Camera_01 saved"},
      {"leading blanks stay", "  lead", "  lead", "Note of Virtual_Camera_01 saved"},
      {"blank only", "  \n \r\n\t", "", "Note of Virtual_Camera_01 removed"},
      {"2001 characters", std::string(2001, 'x'), std::string(2000, 'x'), "The note was longer than 2000 characters and was cut"},
      {"2000 then blanks", std::string(2000, 'y') + "   \n", std::string(2000, 'y'), "Note of Virtual_Camera_01 saved"},
      {"cut after a whole pair", a1999 + smile + smile, a1999 + smile,
       "The note was longer than 2000 characters and was cut"},
      {"CR LF breaks are not counted twice", [] {
         std::string s;
         for (int i = 0; i < 1000; ++i) s += "a\r\n";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 1000; ++i) s += "a\n";
         return s.substr(0, s.size() - 1);
       }(),
       "Note of Virtual_Camera_01 saved"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(d->_save_camera_note(1001, QString::fromStdString(c.raw))) << c.what;
    EXPECT_EQ(stored(0), c.stored) << c.what;
    EXPECT_EQ(stored_app(0), c.stored) << c.what;
    EXPECT_TRUE(orx::is_valid_utf8(stored(0))) << c.what;
    EXPECT_EQ(status(), c.status) << c.what;
    EXPECT_EQ(editor->toPlainText().toStdString(), c.stored) << c.what;  // not typed: the editor follows
  }
  EXPECT_EQ(stored(1), "stair note");
}

TEST_F(NoteTest, TypedTextStaysAsTypedWhileLabelAndStoreShowTheCleanNote) {
  editor->setPlainText(QString(2005, 'z') + "  ");
  EXPECT_TRUE(d->CenterViewMixin::_flush_camera_note());
  EXPECT_EQ(stored(0), std::string(2000, 'z'));
  EXPECT_EQ(editor->toPlainText().size(), 2007);
  EXPECT_EQ(status(), "The note was longer than 2000 characters and was cut");
}

TEST_F(NoteTest, LabelShowsTheFirstLineAndATooltipCutByCharacters) {
  d->_render_note_line("   first words  \nsecond line   ");
  EXPECT_EQ(line->text(), "Note: first words  ");
  EXPECT_EQ(line->toolTip(), "Click to edit the camera's note\n   first words  \nsecond line   ");
  EXPECT_TRUE(line->styleSheet().contains(orvex_data::COLORS["text_secondary"]));
  EXPECT_EQ(line->accessibleName(), line->text());

  // 599 characters, then a character of two UTF-16 units: the cut keeps it whole.
  const QString long_note = QString(599, 'n') + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
  d->_render_note_line(long_note);
  const QString tip = line->toolTip().section('\n', 1);
  EXPECT_EQ(tip.size(), 601);
  EXPECT_TRUE(tip.endsWith(QString::fromUtf8("\xF0\x9F\x98\x80")));

  d->_render_note_line(" \n\t ");
  EXPECT_EQ(line->text(), "+ Add a note");
  EXPECT_EQ(line->toolTip(), "Click to edit the camera's note");
}

TEST_F(NoteTest, NoteDialogCancelKeepsAndSaveStoresAndUpdatesTheEditorSilently) {
  auto answer = [](const QString& text, bool save) {
    return [text, save](QWidget& modal) {
      auto* box_editor = modal.findChild<orvex_widgets::NoteEdit*>(QStringLiteral("OrxNoteEdit"));
      ASSERT_TRUE(box_editor);
      EXPECT_EQ(box_editor->toPlainText(), "old hall");
      box_editor->setPlainText(text);
      for (auto* b : modal.findChildren<QPushButton*>())
        if (b->text() == (save ? "Save" : "Cancel")) b->click();
    };
  };
  {
    orx_modal::ScopedAnswers answers({answer("ignored", false)});
    EXPECT_FALSE(d->_edit_camera_note(d->_all_cameras[0]));
    EXPECT_EQ(answers.taken(), 1);
  }
  EXPECT_EQ(stored(0), "old hall");
  {
    orx_modal::ScopedAnswers answers({answer("from the box\r\n", true)});
    Q_EMIT w<orvex_widgets::NoteLine>("lbl_note_line")->clicked();  // the selected camera's note
    EXPECT_EQ(answers.taken(), 1);
  }
  EXPECT_EQ(stored(0), "from the box");
  EXPECT_EQ(editor->toPlainText(), "from the box");
  EXPECT_FALSE(d->_note_dirty);
  EXPECT_FALSE(d->_note_timer && d->_note_timer->isActive());

  // No selected camera, or one without a record: nothing opens.
  orx_modal::ScopedAnswers none;
  d->_selected_cam_handle = 99;  // no record
  Q_EMIT w<orvex_widgets::NoteLine>("lbl_note_line")->clicked();
  d->_selected_cam_handle.reset();
  Q_EMIT w<orvex_widgets::NoteLine>("lbl_note_line")->clicked();
  EXPECT_EQ(none.taken() + none.unanswered(), 0);
}

}  // namespace
}  // namespace main_test
