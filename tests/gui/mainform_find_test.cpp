// The output pane and its find dialog, driven as the user does: the search button,
// the find text typed into the dialog, presses of Find Next.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

#include "mainform_fixture.h"
#include "platform/codepage.h"
#include "platform/finddialog.h"
#include "platform/memotext.h"
#include "support/codepagescope.h"

class MainFormFindTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    Start();
    Show();
    memo = Find<QPlainTextEdit>("MemoHint");
    dialog = Find<FindDialog>("FindDialog1");
  }

  void OpenSearch() { QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton); }
  void Type(const QString& text) {
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("FindWhat"));
    field->clear();
    QTest::keyClicks(field, text);
  }
  // One press of Find Next: the selection it leaves as "start+length", or the box.
  std::string Press() {
    boxes.clear();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("FindNextButton")), Qt::LeftButton);
    if (!boxes.boxes().empty()) {
      EXPECT_EQ(boxes.boxes().front().kind, msgbox::Kind::Error);
      return boxes.texts().toStdString();
    }
    const QTextCursor c = memo->textCursor();
    return std::to_string(c.selectionStart()) + "+" + std::to_string(c.selectionEnd() - c.selectionStart());
  }

  QPlainTextEdit* memo = nullptr;
  FindDialog* dialog = nullptr;
};

TEST_F(MainFormFindTest, PressesWalkThroughTheHitsAndStartOver) {
  memo->setPlainText(QStringLiteral("abcabc"));
  OpenSearch();
  EXPECT_TRUE(dialog->isVisible());
  Type(QStringLiteral("bc"));
  EXPECT_EQ(Press(), "1+2");
  EXPECT_EQ(Press(), "4+2");
  EXPECT_EQ(Press(), "There are no further occurences of \"bc\" in Memo1.");
  EXPECT_EQ(memo->textCursor().selectionStart(), 4) << "the selection stays";
  EXPECT_EQ(Press(), "1+2");
  // The dialog stays open and keeps its text; the search button starts over.
  EXPECT_TRUE(dialog->isVisible());
  OpenSearch();
  EXPECT_EQ(dialog->FindText(), QStringLiteral("bc"));
  EXPECT_EQ(Press(), "1+2");
}

TEST_F(MainFormFindTest, NothingFoundFromTheStart) {
  memo->setPlainText(QStringLiteral("abc"));
  OpenSearch();
  Type(QStringLiteral("BC"));
  EXPECT_EQ(Press(), "Could not find \"BC\" in Memo1.");
  EXPECT_EQ(Press(), "Could not find \"BC\" in Memo1.");
}

TEST_F(MainFormFindTest, ChoicesOfTheDialogChangeNothing) {
  memo->setPlainText(QStringLiteral("Word word"));
  OpenSearch();
  for (const char* name : {"MatchCase", "WholeWord", "DirectionUp"})
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  EXPECT_TRUE(dialog->options().testFlag(FindDialog::MatchCase));
  Type(QStringLiteral("or"));
  EXPECT_EQ(Press(), "1+2");
  EXPECT_EQ(Press(), "6+2");
}

// Lines are joined by CR LF in the searched text, two bytes each; the selection is in
// the memo's own characters.
TEST_F(MainFormFindTest, LineEndsCountTwiceAndTheSelectionLandsOnTheCharacters) {
  memo->setPlainText(QStringLiteral("中文\nab\nab"));
  OpenSearch();
  Type(QStringLiteral("ab"));
  EXPECT_EQ(Press(), "3+2");
  EXPECT_EQ(Press(), "6+2");
  EXPECT_EQ(Press(), "There are no further occurences of \"ab\" in Memo1.");
}

// In GBK a one-letter find text matches the trail byte of a double-byte character; the
// selection then covers that character.
TEST_F(MainFormFindTest, HitInsideADoubleByteCharacterSelectsThatCharacter) {
  CodePageScope gbk(codepage::CodePage::Gbk);
  memo->setPlainText(QStringLiteral("x丄yA"));
  OpenSearch();
  Type(QStringLiteral("A"));
  EXPECT_EQ(Press(), "1+1");
  EXPECT_EQ(Press(), "3+1");
}

TEST_F(MainFormFindTest, LinesAddedToThePaneFollowItsFirstEmptyLine) {
  // The rule by which the batches' lines reach the pane.
  AddMemoLines(*memo, {"one", "two"});
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("\none\ntwo\n"));
  form->clearOutput();
  AddMemoLines(*memo, {"three"});
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("three\n"));
  memo->setPlainText(QStringLiteral("no line end"));
  AddMemoLines(*memo, {"four"});
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("no line end\nfour"));
}

// The hit is shown where the user types on: the main window is active again and the
// pane has the keyboard focus, while the dialog stays open; a miss leaves the focus.
TEST_F(MainFormFindTest, HitMovesTheFocusToThePaneInTheActiveMainWindow) {
  memo->setPlainText(QStringLiteral("one two"));
  OpenSearch();
  QApplication::setActiveWindow(dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  Type(QStringLiteral("two"));
  EXPECT_EQ(Press(), "4+3");
  EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == form.get(); }));
  EXPECT_EQ(QApplication::focusWidget(), memo);
  EXPECT_TRUE(dialog->isVisible());

  QApplication::setActiveWindow(dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  Type(QStringLiteral("three"));
  EXPECT_EQ(Press(), "There are no further occurences of \"three\" in Memo1.");
  EXPECT_EQ(QApplication::activeWindow(), dialog);
}
