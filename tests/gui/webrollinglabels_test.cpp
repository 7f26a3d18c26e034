/*
 * Checks two labels that roll through a list of links: a turn takes the next two caption and
 * target pairs for the right and the left label, and a press opens the target that the label's tag
 * points to. The list and the position in it are globals, so the fixture renews them around each
 * test, and a test fills the list before its first turn. Opened targets are read back from
 * recorded commands.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>
#include <string>
#include <vector>

#include "common/globalparam.h"
#include "support/stubpath.h"
#include "web/rollinglabels.h"

namespace {

// Puts all that a test compares into one string, so a failed comparison shows the label's whole
// state at once.
std::string look(const QLabel& label) {
  const QColor c = label.palette().color(QPalette::WindowText);
  const QFont f = label.font();
  return label.text().toStdString() + " tip=" + label.toolTip().toStdString() +
         " tag=" + std::to_string(RollingLabelTag(label)) + " rgb=" + std::to_string(c.red()) + "," +
         std::to_string(c.green()) + "," + std::to_string(c.blue()) + (f.underline() ? " underline" : "") +
         (f.bold() ? " bold" : "") + (f.italic() ? " italic" : "");
}

class RollingLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Frees first, so that a list left by earlier code is not kept beside the new one.
    FreeRollingLinkList();
    CreateRollingLinkList();
    RollingIndex = 0;
  }
  void TearDown() override {
    FreeRollingLinkList();
    RollingIndex = 0;
  }
  QLabel right;
  QLabel left;
};

TEST_F(RollingLabelsTest, TurnShowsCaptionsAsTooltipsAndKeepsTargetIndexes) {
  *RollingLinks = {"链接一", "http://a/", "链接二", "http://b/", "三", "http://c/", "四", "http://d/"};
  // Captions stand at even indexes and targets at odd ones, so the tag 0 of a fresh label points
  // to no target. The third link has its caption at 4 and its target at 5.
  EXPECT_EQ(RollingLabelTag(right), 0);
  TurnRollingLabels(right, left);
  EXPECT_EQ(look(right), "链接一 tip=链接一 tag=1 rgb=0,0,0");
  EXPECT_EQ(look(left), "链接二 tip=链接二 tag=3 rgb=0,0,0");
  TurnRollingLabels(right, left);
  EXPECT_EQ(look(right), "三 tip=三 tag=5 rgb=0,0,0");
  EXPECT_EQ(look(left), "四 tip=四 tag=7 rgb=0,0,0");
  // Too few links left: the labels stay, the next turn starts over.
  TurnRollingLabels(right, left);
  EXPECT_EQ(look(right), "三 tip=三 tag=5 rgb=0,0,0");
  TurnRollingLabels(right, left);
  EXPECT_EQ(look(right), "链接一 tip=链接一 tag=1 rgb=0,0,0");
}

// A caption that looks like markup shows its characters, on the label and in the
// tooltip, which a plain tooltip would draw as markup.
TEST_F(RollingLabelsTest, MarkupCaptionShowsAsItStands) {
  *RollingLinks = {"<b>粗体</b> & <img src=x>", "http://a/", "a < b", "http://b/"};
  TurnRollingLabels(right, left);
  for (const QLabel* label : {&right, &left}) {
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    QTextDocument tip;
    tip.setHtml(label->toolTip());
    // Decides as Qt does for a tooltip: text that might be markup is drawn as rich text, the rest
    // as it is.
    const QString shown = Qt::mightBeRichText(label->toolTip()) ? tip.toPlainText() : label->toolTip();
    EXPECT_EQ(shown, label->text());
  }
  EXPECT_EQ(right.text().toStdString(), "<b>粗体</b> & <img src=x>");
  EXPECT_EQ(left.text().toStdString(), "a < b");
}

TEST_F(RollingLabelsTest, PointerTogglesTheLookOfOneLabelOnly) {
  // The label starts bold, and both looks must take that away; the second round shows that
  // switching back and forth leaves nothing behind.
  QFont bold = right.font();
  bold.setBold(true);
  right.setFont(bold);
  for (int i = 0; i < 2; ++i) {
    SetRollingLabelLook(right, true);
    EXPECT_EQ(look(right), " tip= tag=0 rgb=0,0,255 underline");
    EXPECT_EQ(look(left), " tip= tag=0 rgb=0,0,0");
    SetRollingLabelLook(right, false);
    EXPECT_EQ(look(right), " tip= tag=0 rgb=0,0,0");
  }
}

TEST_F(RollingLabelsTest, PressOpensTheTargetOfTheLinkShown) {
  RecordingStubs stubs;
  *RollingLinks = {"A", "C:\\Windows\\x.exe", "B", "example.org/b"};
  TurnRollingLabels(right, left);
  OpenRollingLabelTarget(right);
  OpenRollingLabelTarget(left);
  EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{"xdg-open <http://example.org/b>"}));
}

}  // namespace
