// The source folder field, the file list and the buttons and commands around them,
// driven by keys, clicks and the popup menu; what the shell is asked to open is read
// from the recording stand-ins.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "dialogs/dirselect.h"
#include "mainform_fixture.h"
#include "support/faults.h"
#include "support/tempdir.h"

class MainFormFileListTest : public MainFormTest {
 protected:
  // A source folder with three files, a hidden one and a sub-folder.
  void SetUp() override {
    MainFormTest::SetUp();
    src = m_home.path() + "/src";
    m_home.write("src/b.txt", "text of b");
    m_home.write("src/A.txt", "text of A\r\nsecond line");
    m_home.write("src/c.TXT", std::string("c before NUL\0after", 18));
    m_home.write("src/.hidden", "");
    m_home.write("src/sub/inner.txt", "");
  }

  void StartIn(const std::string& folder, const std::string& more = "") {
    m_app.write("defualt.ini",
                std::string(kHelpOffSettings) + "[default]\r\nRECPath=" + folder + "\r\n" + more);
    Start();
    Show();
  }

  QLineEdit* Path() const { return Find<QLineEdit>("EdtPath"); }
  QListWidget* List() const { return Find<QListWidget>("LbDocList"); }
  QPlainTextEdit* Pane() const { return Find<QPlainTextEdit>("MemoHint"); }
  std::string Caption() const { return Find<QGroupBox>("GbHint")->title().toStdString(); }
  std::string PaneText() const { return Pane()->toPlainText().toStdString(); }

  void SetPath(const std::string& text) const { Path()->setText(QString::fromStdString(text)); }
  // Moves the focus from the field to another control, as a click there does.
  void Leave(QWidget* field) const {
    field->setFocus(Qt::MouseFocusReason);
    Find<QWidget>("EditOldFileName")->setFocus(Qt::MouseFocusReason);
  }
  void Click(const char* button) const { QTest::mouseClick(Find<QToolButton>(button), Qt::LeftButton); }

  std::vector<std::string> Opened(std::size_t count) const {
    std::vector<std::string> lines = stubs.lines(count);
    return lines;
  }

  std::string src;
};

TEST_F(MainFormFileListTest, ListsTheFilesSortedWithoutRegardToCase) {
  StartIn(src);
  // Dot-files are ordinary files; sub-folders are not listed; nothing is selected.
  EXPECT_EQ(ListText(), "> .hidden\n  A.txt\n  b.txt\n  c.TXT\n");
  EXPECT_EQ(form->itemText(1), "A.txt");
  EXPECT_EQ(boxes.texts(), QString());
}

TEST_F(MainFormFileListTest, SavedCaretIndexIsWhereEveryRefillPutsTheCaret) {
  StartIn(src, "curListIndex=1\r\n");
  EXPECT_EQ(ListText(), "  .hidden\n> A.txt\n  b.txt\n  c.TXT\n");
  ClickItem(3);
  QTest::keyClick(List(), Qt::Key_F5);
  EXPECT_EQ(ListText(), "  .hidden\n> A.txt\n  b.txt\n  c.TXT\n");
  ClickItem(2);
  Find<QMenu>("PopupMenu1")->actions().at(0)->trigger();
  EXPECT_EQ(ListText(), "  .hidden\n> A.txt\n  b.txt\n  c.TXT\n");
  // The refill's own caret placement shows no file.
  EXPECT_EQ(Caption(), "当前文件：" + src + "/b.txt");

  Stop();
  m_app.write("defualt.ini",
              std::string(kHelpOffSettings) + "[default]\r\nRECPath=" + src + "\r\ncurListIndex=7\r\n");
  Start();
  EXPECT_EQ(ListText(), "> .hidden\n  A.txt\n  b.txt\n  c.TXT\n");
}

TEST_F(MainFormFileListTest, ClicksAndKeysShowTheCaretFile) {
  StartIn(src);
  ClickItem(1);
  EXPECT_EQ(Caption(), "当前文件：" + src + "/A.txt");
  EXPECT_EQ(PaneText(), "text of A\nsecond line");
  EXPECT_EQ(ListText(), "  .hidden\n>*A.txt\n  b.txt\n  c.TXT\n");

  ClickItem(2, Qt::ControlModifier);
  ClickItem(2, Qt::ControlModifier);
  // The caret stays on the file that the second click took out of the selection.
  EXPECT_EQ(ListText(), "  .hidden\n *A.txt\n> b.txt\n  c.TXT\n");
  EXPECT_EQ(PaneText(), "text of b");

  QTest::keyClick(List(), Qt::Key_Down);
  EXPECT_EQ(Caption(), "当前文件：" + src + "/c.TXT");
  EXPECT_EQ(PaneText(), "c before NUL");

  // A file that cannot be read keeps the pane's text; the caption names it.
  std::filesystem::remove(src + "/A.txt");
  ClickItem(1);
  EXPECT_EQ(Caption(), "当前文件：" + src + "/A.txt");
  EXPECT_EQ(PaneText(), "c before NUL");
  EXPECT_EQ(boxes.texts(), QString());
}

TEST_F(MainFormFileListTest, RightClickMovesNothingAndTheMenuOpensTheCaretFile) {
  StartIn(src);
  ClickItem(1);
  ClickItem(3, {}, Qt::RightButton);
  EXPECT_EQ(ListText(), "  .hidden\n>*A.txt\n  b.txt\n  c.TXT\n");
  auto* menu = OpenListMenu(List()->visualItemRect(List()->item(3)).center());
  ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
  EXPECT_EQ(ListText(), "  .hidden\n>*A.txt\n  b.txt\n  c.TXT\n");
  menu->actions().at(1)->trigger();
  menu->close();
  EXPECT_EQ(Opened(1), std::vector<std::string>{"xdg-open <" + src + "/A.txt>"});
}

// After F5 the current folder ends in "/": the pane's caption joins the normalized field
// and the name, the double-click joins the current folder, a "/" and the name.
TEST_F(MainFormFileListTest, DoubleClickHandsTheShellTheCurrentFolderAndName) {
  StartIn(src);
  // The focus goes to the list first, as it must for F5 to reach it.
  ClickItem(2);
  QTest::keyClick(List(), Qt::Key_F5);
  ClickItem(2);
  EXPECT_EQ(Caption(), "当前文件：" + src + "/b.txt");
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {},
                     List()->visualItemRect(List()->item(2)).center());
  EXPECT_EQ(Opened(1), std::vector<std::string>{"xdg-open <" + src + "//b.txt>"});
}

TEST_F(MainFormFileListTest, TextEditorCommandNeedsACaretFile) {
  StartIn(m_home.path() + "/empty");
  auto* notepad = Find<QMenu>("PopupMenu1")->actions().at(2);
  EXPECT_EQ(notepad->text(), QStringLiteral("用记事本打开"));
  notepad->trigger();
  EXPECT_EQ(boxes.texts(), QStringLiteral("请选择一个文件"));
  EXPECT_EQ(QApplication::focusWidget(), List());
  // Opening with the default program does nothing on an empty list.
  Find<QMenu>("PopupMenu1")->actions().at(1)->trigger();

  SetPath(src);
  QTest::keyClick(Path(), Qt::Key_Return);
  notepad->trigger();
  EXPECT_EQ(Opened(1), std::vector<std::string>{"gedit <" + src + "/.hidden>"});
}

TEST_F(MainFormFileListTest, EnterMakesAMissingSubFolderAndLeavingAsksInstead) {
  StartIn(src);
  const std::string sub = src + "/new";
  SetPath(sub);
  Leave(Path());
  EXPECT_EQ(boxes.texts(), QStringLiteral("请输入一个合法的路径"));
  EXPECT_EQ(QApplication::focusWidget(), Path());
  EXPECT_FALSE(files::folderExists(sub));
  EXPECT_EQ(List()->count(), 4);
  // Every time the field is left.
  Leave(Path());
  EXPECT_EQ(boxes.texts(), QStringLiteral("请输入一个合法的路径\n请输入一个合法的路径"));

  QTest::keyClick(Path(), Qt::Key_Return);
  EXPECT_TRUE(files::folderExists(sub));
  EXPECT_EQ(ListText(), "");

  SetPath(src + "/other");
  QTest::keyClick(List(), Qt::Key_F5);
  EXPECT_TRUE(files::folderExists(src + "/other"));

  // Blanks around the field are trimmed for Enter; an existing folder is left quietly.
  boxes.clear();
  SetPath("  " + src + "  ");
  Leave(Path());
  EXPECT_EQ(List()->count(), 4);
  EXPECT_EQ(boxes.texts(), QString());
}

TEST_F(MainFormFileListTest, EmptyFieldAndEnterLeaveTheListAsItWas) {
  StartIn(src);
  QTest::mouseClick(Find<QCheckBox>("CbCover"), Qt::LeftButton);
  SetPath("");
  QTest::keyClick(Path(), Qt::Key_Return);
  EXPECT_EQ(List()->count(), 4);
  EXPECT_EQ(Find<QLineEdit>("EdtOutput")->text(), QString());
  EXPECT_EQ(boxes.texts(), QString());
}

TEST_F(MainFormFileListTest, CoverFollowsTheSourceFieldUntilTheOutputFieldIsLeft) {
  StartIn(src);
  auto* cover = Find<QCheckBox>("CbCover");
  auto* output = Find<QLineEdit>("EdtOutput");
  QTest::mouseClick(cover, Qt::LeftButton);
  EXPECT_EQ(output->text().toStdString(), src + "/");
  // Enter copies the field as it stands, without the "/" that checking the box adds.
  QTest::keyClick(Path(), Qt::Key_Return);
  EXPECT_EQ(output->text().toStdString(), src);
  SetPath(src + "/sub");
  Leave(Path());
  EXPECT_EQ(output->text().toStdString(), src + "/sub");

  // Leaving the output field, changed or not, unchecks the box.
  Leave(output);
  EXPECT_FALSE(cover->isChecked());
  SetPath(src);
  QTest::keyClick(Path(), Qt::Key_Return);
  EXPECT_EQ(output->text().toStdString(), src + "/sub");
  QTest::mouseClick(cover, Qt::LeftButton);
  QTest::keyClick(output, Qt::Key_Return);
  EXPECT_FALSE(cover->isChecked());
}

TEST_F(MainFormFileListTest, FolderButtonsOpenOnlyExistingFolders) {
  StartIn(src,
          "OutputPath=" + m_home.path() + "/missing-out\r\nBackupPath=" + m_home.path() + "/missing-bak\r\n");
  Click("BtnOpenFocusPath");
  Click("BtnOpenBakPath");
  Find<QLineEdit>("EdtBackupPath")->setText(QString::fromStdString(src));
  Click("BtnOpenBakPath");
  EXPECT_EQ(Opened(1), std::vector<std::string>{"xdg-open <" + src + "/>"});
  pumpEvents(200);
  EXPECT_EQ(stubs.lines().size(), 1u);

  stubs.clear();
  Find<QLineEdit>("EdtOutput")->setText(QString::fromStdString(src));
  Click("BtnOpenFocusPath");
  EXPECT_EQ(Opened(1), std::vector<std::string>{"xdg-open <" + src + ">"});
}

TEST_F(MainFormFileListTest, OpenFolderButtonChecksTheDriveAndMakesTheFolder) {
  StartIn(src);
  SetPath("relative/folder");
  Click("BtnOpenDir");
  EXPECT_EQ(boxes.texts(), QStringLiteral("磁盘不存在，请重选择一个路径。"));
  EXPECT_EQ(QApplication::focusWidget(), Path());

  boxes.clear();
  const std::string made = src + "/made";
  SetPath(made);
  Click("BtnOpenDir");
  EXPECT_TRUE(files::folderExists(made));
  EXPECT_EQ(Opened(1), std::vector<std::string>{"xdg-open <" + made + "/>"});
  // The list is not refilled.
  EXPECT_EQ(List()->count(), 4);
  EXPECT_EQ(boxes.texts(), QString());
}

class MainFormPickerTest : public MainFormFileListTest {
 protected:
  // Clicks the source-folder button and, once the picker is up, runs `answer` on it.
  void Pick(const std::function<void(TFrmDirSelect*)>& answer) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      TFrmDirSelect* picker = nullptr;
      seen = waitUntil([&] {
        picker = form->findChild<TFrmDirSelect*>();
        return picker && picker->isVisible();
      });
      if (seen) answer(picker);
    });
    Click("BtnSelectDir");
    EXPECT_TRUE(seen);
  }
  static void Press(TFrmDirSelect* picker, const char* button) {
    QTest::mouseClick(picker->findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
};

TEST_F(MainFormPickerTest, CancellingChangesNothingAndConfirmingTakesTheFolder) {
  StartIn(src);
  Pick([](TFrmDirSelect* picker) { Press(picker, "BtnCancel"); });
  EXPECT_EQ(Path()->text().toStdString(), src);
  EXPECT_EQ(List()->count(), 4);

  const std::string other = m_home.path() + "/picked";
  m_home.write("picked/only.txt", "");
  std::string startedAt;
  Pick([&](TFrmDirSelect* picker) {
    startedAt = picker->Path();
    picker->SetPath(other);
    waitUntil([&] { return picker->Path() == other; });
    Press(picker, "BtnConfirm");
  });
  EXPECT_EQ(startedAt, src);
  EXPECT_EQ(Path()->text().toStdString(), other);
  EXPECT_EQ(ListText(), "> only.txt\n");

  // A later cancel still changes nothing.
  Pick([](TFrmDirSelect* picker) { Press(picker, "BtnCancel"); });
  EXPECT_EQ(Path()->text().toStdString(), other);
  EXPECT_EQ(boxes.texts(), QString());
}

// A right click on the list while the source field has the focus opens the menu and
// leaves the focus in the field, so the field's exit does not run: no message for a
// missing folder, and "刷新" lists the current folder, not the one typed.
TEST_F(MainFormFileListTest, RightClickLeavesTheFocusInTheSourceField) {
  m_home.write("other/o.txt", "");
  const struct {
    const char* name;
    std::string typed;
  } cases[] = {
      {"missing folder typed", m_home.path() + "/missing"},
      {"other folder typed", m_home.path() + "/other"},
  };
  StartIn(src);
  ClickItem(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Path()->setFocus(Qt::MouseFocusReason);
    SetPath(c.typed);
    ClickItem(3, {}, Qt::RightButton);
    auto* menu = OpenListMenu(List()->visualItemRect(List()->item(3)).center());
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    menu->actions().at(0)->trigger();
    menu->close();
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == Path(); }));
    // The refill of the current folder puts the caret on its first file.
    EXPECT_EQ(ListText(), "> .hidden\n  A.txt\n  b.txt\n  c.TXT\n");
    EXPECT_EQ(Path()->text().toStdString(), c.typed);
    EXPECT_EQ(boxes.texts(), QString());
    EXPECT_FALSE(files::folderExists(m_home.path() + "/missing"));
  }
  // A left click still takes the focus, and the field's exit runs.
  SetPath(src);
  ClickItem(2);
  EXPECT_EQ(QApplication::focusWidget(), List());
}

// Shift extends from the anchor, the item last clicked with or without Ctrl, and
// selects that range alone; Ctrl+Shift adds the range to what is selected.
TEST_F(MainFormFileListTest, ShiftSelectsOnlyTheRangeFromTheAnchor) {
  // A click on a row, or with row -1 the Down key, with the modifiers.
  struct Step {
    int row;
    Qt::KeyboardModifiers modifiers;
  };
  const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::string list;
  } cases[] = {
      {"shift click after ctrl click",
       {{0, none}, {3, ctrl}, {1, shift}},
       "  .hidden\n>*A.txt\n *b.txt\n *c.TXT\n"},
      {"shift click after plain click", {{1, none}, {3, shift}}, "  .hidden\n *A.txt\n *b.txt\n>*c.TXT\n"},
      {"ctrl click that deselects is the anchor",
       {{0, none}, {2, ctrl}, {2, ctrl}, {3, shift}},
       "  .hidden\n  A.txt\n *b.txt\n>*c.TXT\n"},
      {"shift arrow after ctrl click",
       {{0, none}, {2, ctrl}, {-1, shift}},
       "  .hidden\n  A.txt\n *b.txt\n>*c.TXT\n"},
      {"ctrl shift click keeps the earlier items",
       {{0, none}, {2, ctrl}, {3, ctrl | shift}},
       " *.hidden\n  A.txt\n *b.txt\n>*c.TXT\n"},
  };
  StartIn(src);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step& step : c.steps) {
      if (step.row >= 0) {
        ClickItem(step.row, step.modifiers);
      } else {
        QTest::keyClick(List(), Qt::Key_Down, step.modifiers);
      }
    }
    EXPECT_EQ(ListText(), c.list);
  }
}

// A folder field without the focus shows the start of a long path: after the program
// sets it and after the user leaves it.
TEST_F(MainFormFileListTest, FolderFieldsShowTheirStartWithoutTheFocus) {
  const std::string deep = src + "/" + std::string(120, 'd');
  std::filesystem::create_directories(deep);
  StartIn(deep, "OutputPath=" + deep + "\r\nBackupPath=" + deep + "\r\n");
  for (const char* name : {"EdtPath", "EdtOutput", "EdtBackupPath"}) {
    SCOPED_TRACE(name);
    auto* field = Find<QLineEdit>(name);
    EXPECT_EQ(field->cursorPosition(), 0);
    field->setFocus(Qt::MouseFocusReason);
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "d");
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    Find<QWidget>("EditOldFileName")->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(field->text().toStdString(), deep);
  }
  QTest::mouseClick(Find<QCheckBox>("CbCover"), Qt::LeftButton);
  EXPECT_EQ(Find<QLineEdit>("EdtOutput")->text().toStdString(), deep + "/");
  EXPECT_EQ(Find<QLineEdit>("EdtOutput")->cursorPosition(), 0);
  EXPECT_EQ(boxes.texts(), QString());
}

// A relative text in the source field names no folder: nothing of the working folder
// is listed and no folder is made there, at start, by Enter, by leaving the field, by a
// refresh or by F5.
TEST_F(MainFormFileListTest, RelativeSourceTextNamesNoFolder) {
  m_home.write("cwd/docs/in-cwd.txt", "");
  const WorkingFolder cwd(m_home.file("cwd"));
  StartIn("docs");
  EXPECT_EQ(ListText(), "");
  for (const char* text : {"new", "docs"}) {
    SetPath(text);
    QTest::keyClick(Path(), Qt::Key_Return);
  }
  EXPECT_EQ(ListText(), "");
  Leave(Path());
  EXPECT_EQ(boxes.texts(), QStringLiteral("请输入一个合法的路径"));
  form->N1->trigger();
  SetPath("made");
  QTest::keyClick(List(), Qt::Key_F5);
  EXPECT_EQ(ListText(), "");
  EXPECT_EQ(FolderDifference(m_home.file("cwd"), {{"docs/in-cwd.txt", ""}}), "");
}
