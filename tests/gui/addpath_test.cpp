// The new-folder prompt on its real window: the name it hands back, the empty-name
// message, and what it keeps between openings.
#include "dialogs/addPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "dialogtest.h"
#include "support/guitest.h"

namespace {

class AddPathTest : public ::testing::Test {
 protected:
  QLineEdit* edtName() { return prompt.findChild<QLineEdit*>("EdtName"); }
  void click(const char* name) { QTest::mouseClick(prompt.findChild<QToolButton*>(name), Qt::LeftButton); }
  // Tabs and Chinese cannot be typed through key clicks; the field takes them as text.
  void type(const QString& text) { edtName()->setText(text); }

  MessageRecorder messages;
  TFormAddPath prompt{nullptr};
};

// The controls keep their places in the window inside the frame; the content takes
// what the outer size leaves inside the window system's frame and the tool's own.
TEST_F(AddPathTest, ControlsSitAtTheirPlacesInsideTheFrame) {
  prompt.show();
  ASSERT_TRUE(waitForOuterSize(&prompt, QSize(303, 146)));
  QApplication::sendPostedEvents();
  const std::string content =
      std::to_string(prompt.width() - 10 - 14) + "x" + std::to_string(prompt.height() - 15 - 11);
  EXPECT_EQ(placesOf(prompt, {"PnlContent", "Label1", "EdtName", "BtnConfirm", "BtnClose"}),
            "PnlContent 10,15 " + content +
                "\nLabel1 19,40 80x17\nEdtName 100,38 171x19\n"
                "BtnConfirm 103,67 57x26\nBtnClose 166,67 57x26\n");
  prompt.hide();
}

TEST_F(AddPathTest, ConfirmHandsBackTheNameWithoutOuterBlanks) {
  const struct {
    const char* name;
    QString typed;
    std::string folderName;
  } cases[] = {
      {"plain", "new", "new"},
      {"blanks around", "  new  ", "new"},
      {"tab before", "\tnew", "new"},
      {"inner blank kept", " my folder ", "my folder"},
      {"chinese", QStringLiteral(" 新建 "), "新建"},
      {"slashes kept", "a/b/c", "a/b/c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool byEnter : {false, true}) {
      SCOPED_TRACE(byEnter ? "enter" : "button");
      bool closed = false;
      const int result = runModal(prompt, [&] {
        type(c.typed);
        if (byEnter)
          QTest::keyClick(edtName(), Qt::Key_Return);
        else
          click("BtnConfirm");
        closed = !prompt.isVisible();
      });
      EXPECT_TRUE(closed);
      EXPECT_EQ(result, QDialog::Accepted);
      EXPECT_TRUE(prompt.Confirmed);
      EXPECT_EQ(prompt.FolderName, c.folderName);
    }
  }
  EXPECT_EQ(messages.texts(), "");
}

TEST_F(AddPathTest, EmptyNameAsksForAFolderEachTimeAndKeepsThePromptOpen) {
  for (const QString& typed : {QString(), QStringLiteral("   "), QStringLiteral("\t ")}) {
    SCOPED_TRACE(typed.toStdString());
    messages.clear();
    std::string trace;
    runModal(prompt, [&] {
      type(typed);
      QTest::keyClick(edtName(), Qt::Key_Return);
      trace += "enter: open " + std::to_string(prompt.isVisible()) + ", confirmed " +
               std::to_string(prompt.Confirmed) + ", focus in name " + std::to_string(edtName()->hasFocus()) +
               "\n";
      click("BtnConfirm");
      trace += "button: open " + std::to_string(prompt.isVisible()) + ", confirmed " +
               std::to_string(prompt.Confirmed) + ", focus in name " + std::to_string(edtName()->hasFocus()) +
               "\n";
    });
    EXPECT_EQ(trace,
              "enter: open 1, confirmed 0, focus in name 1\n"
              "button: open 1, confirmed 0, focus in name 1\n");
    EXPECT_EQ(messages.texts(), "请输入一个文件夹\n请输入一个文件夹");
    EXPECT_FALSE(prompt.Confirmed);
  }
}

// After a confirmed opening, an opening ended any other way reports no confirm.
TEST_F(AddPathTest, EndingWithoutConfirmAfterAConfirmedOpeningIsNotConfirmed) {
  const struct {
    const char* name;
    std::function<void(TFormAddPath&)> end;
  } endings[] = {
      {"close button",
       [](TFormAddPath& p) { QTest::mouseClick(p.findChild<QToolButton*>("BtnClose"), Qt::LeftButton); }},
      {"title bar close", [](TFormAddPath& p) { p.close(); }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    runModal(prompt, [&] {
      type("first");
      click("BtnConfirm");
    });
    ASSERT_TRUE(prompt.Confirmed);

    bool closed = false;
    const int result = runModal(prompt, [&] {
      ending.end(prompt);
      closed = !prompt.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(prompt.Confirmed);
  }
}

TEST_F(AddPathTest, ReopenedPromptShowsTheLastNameAndEnterConfirmsItAgain) {
  runModal(prompt, [&] {
    type("  kept  ");
    click("BtnClose");
  });
  QString shown;
  bool focused = false;
  runModal(prompt, [&] {
    shown = edtName()->text();
    focused = edtName()->hasFocus();
    QTest::keyClick(edtName(), Qt::Key_Return);
  });
  EXPECT_EQ(shown, "  kept  ");
  EXPECT_TRUE(focused);
  EXPECT_TRUE(prompt.Confirmed);
  EXPECT_EQ(prompt.FolderName, "kept");
}

}  // namespace
