// The rolling labels of the status strip: the links read once from the first banner
// page, turned two at a time, opened on a press only when they are web addresses.
#include <QEnterEvent>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "banner_fixture.h"

namespace {

std::string LabelText(const QLabel& label) {
  return label.text().toStdString() + " tip=" + label.toolTip().toStdString() +
         " tag=" + label.property("Tag").toString().toStdString();
}

std::string LookText(const QLabel& label) {
  const QColor c = label.palette().color(QPalette::WindowText);
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) +
         (label.font().underline() ? " underline" : "");
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

class RollingTest : public BannerTest {
 protected:
  // Starts with the first page given and waits until it has come; the rolling timer is
  // stopped so that the test turns the labels itself.
  void StartWithFirstPage(std::string_view body) {
    WritePage("banner-first.html", body);
    Serve(true);
    StartBanner();
    form->TimerRoll->stop();
    Show();
    ASSERT_TRUE(WaitCompleted(1));
    right = Find<QLabel>("LbRollers");
    left = Find<QLabel>("LbRollers2");
  }
  std::string Labels() const { return "right: " + LabelText(*right) + "\nleft: " + LabelText(*left) + "\n"; }
  void Press(QLabel* label, Qt::MouseButton button = Qt::LeftButton) const {
    QTest::mousePress(label, button, {}, QPoint(1, 1));
    QTest::mouseRelease(label, button, {}, QPoint(1, 1));
  }
  // What the presses opened, once `count` openings have been logged and a little
  // longer, so that an opening that should not be there shows too.
  std::vector<std::string> Opened(std::size_t count) const {
    stubs.lines(count);
    pumpEvents(300);
    return Sorted(stubs.lines());
  }

  QLabel* right = nullptr;
  QLabel* left = nullptr;
};

TEST_F(RollingTest, LinksAreReadOnceAndTurnedTwoAtATime) {
  WritePage("banner-now.html",
            "<i hidden>zoqrollaver_其他,http://other.example/,再一个,http://x.example/_zoqrollaver</i>");
  StartWithFirstPage(
      "<div hidden>zoqrollaver_\"使用 帮助\",http://h.example/help,产品,http://h.example/tr,"
      "主页,home.example,改名,http://h.example/rename_zoqrollaver</div>");
  ASSERT_TRUE(RollingLinksLoaded);
  ASSERT_TRUE(RollingLinks);
  const std::vector<std::string> links{
      "使用 帮助", "http://h.example/help", "产品", "http://h.example/tr",
      "主页",      "home.example",          "改名", "http://h.example/rename"};
  EXPECT_EQ(*RollingLinks, links);
  ASSERT_TRUE(LoadBanner("/gg/bp/now/"));
  EXPECT_EQ(*RollingLinks, links) << "the links are read at the first completed navigation only";

  EXPECT_EQ(Labels(), "right:  tip= tag=\nleft:  tip= tag=\n");
  const std::string first = "right: 使用 帮助 tip=使用 帮助 tag=1\nleft: 产品 tip=产品 tag=3\n";
  const std::string second = "right: 主页 tip=主页 tag=5\nleft: 改名 tip=改名 tag=7\n";
  const std::string ticks[] = {first, second, second, first, second};
  for (const std::string& expected : ticks) {
    form->TimerRollTimer();
    EXPECT_EQ(Labels(), expected);
  }
  // The labels fit their captions and keep to the right end of their panels.
  pumpEvents(50);
  for (QLabel* label : {right, left}) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_EQ(label->geometry().right(), label->parentWidget()->width() - 1);
  }

  Press(left);
  Press(right, Qt::MiddleButton);
  form->TimerRollTimer();
  form->TimerRollTimer();
  Press(right, Qt::RightButton);
  EXPECT_EQ(Opened(3), Sorted({"xdg-open <http://h.example/rename>", "xdg-open <http://home.example>",
                               "xdg-open <http://h.example/help>"}));
}

// Targets that name something on this computer never open; web addresses and texts
// without a colon open in the browser.
TEST_F(RollingTest, PressOpensOnlyWebAddresses) {
  struct Link {
    const char* caption;
    const char* target;
    const char* opened;  // null: nothing opens
  };
  const Link links[] = {
      {"本地文件", "/etc/passwd", nullptr},
      {"文件地址", "file:///etc/passwd", nullptr},
      {"程序", "/bin/sh", nullptr},
      {"脚本", "javascript:alert(1)", nullptr},
      {"盘符", "C:\\Windows\\notepad.exe", nullptr},
      {"网址", "HTTPS://example.org/a", "xdg-open <HTTPS://example.org/a>"},
      {"主机", "example.org/b", "xdg-open <http://example.org/b>"},
      {"<b>粗体</b>", "http://example.org/c", "xdg-open <http://example.org/c>"},
  };
  std::string text;
  std::vector<std::string> expected;
  for (const Link& link : links) {
    text += std::string(text.empty() ? "" : ",") + link.caption + "," + link.target;
    if (link.opened) expected.push_back(link.opened);
  }
  StartWithFirstPage("<div hidden>zoqrollaver_" + text + "_zoqrollaver</div>");
  ASSERT_TRUE(RollingLinks);
  ASSERT_EQ(RollingLinks->size(), 2 * std::size(links));

  std::string shown;
  for (std::size_t i = 0; i < std::size(links); i += 2) {
    form->TimerRollTimer();
    shown += right->text().toStdString() + "|" + left->text().toStdString() + "\n";
    Press(right);
    Press(left);
  }
  EXPECT_EQ(shown, "本地文件|文件地址\n程序|脚本\n盘符|网址\n主机|<b>粗体</b>\n");
  EXPECT_EQ(Opened(expected.size()), Sorted(expected));

  form->TimerRollTimer();  // starts over: the labels keep what they show

  // A caption is text, never markup: the label and its tooltip show it as it stands.
  EXPECT_EQ(left->textFormat(), Qt::PlainText);
  // A tooltip is shown as markup whenever it looks like markup.
  const QString tipText = left->toolTip();
  QTextDocument tip;
  tip.setHtml(tipText);
  EXPECT_EQ((Qt::mightBeRichText(tipText) ? tip.toPlainText() : tipText).toStdString(), "<b>粗体</b>");
}

// A page naming no links leaves the built-in link alone in the list, which the labels
// never show; a press on an empty label takes item 0, the built-in caption.
TEST_F(RollingTest, PageWithoutLinksLeavesTheLabelsEmpty) {
  StartWithFirstPage("<p>ZOQ</p>");
  ASSERT_TRUE(RollingLinks);
  EXPECT_EQ(*RollingLinks, (std::vector<std::string>{"ZOQ软件最新下载", site->base() + "/"}));
  for (int tick = 0; tick < 3; ++tick) form->TimerRollTimer();
  EXPECT_EQ(Labels(), "right:  tip= tag=\nleft:  tip= tag=\n");
  Press(right);
  EXPECT_EQ(Opened(1), (std::vector<std::string>{"xdg-open <http://ZOQ软件最新下载>"}));
}

TEST_F(RollingTest, PointerOverALabelShowsItAsALink) {
  StartWithFirstPage("<div hidden>zoqrollaver_甲,http://a.example/,乙,http://b.example/_zoqrollaver</div>");
  form->TimerRollTimer();
  for (int round = 0; round < 2; ++round) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(right, &enter);
    EXPECT_EQ(LookText(*right) + " / " + LookText(*left), "0,0,255 underline / 0,0,0");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(right, &leave);
    EXPECT_EQ(LookText(*right) + " / " + LookText(*left), "0,0,0 / 0,0,0");
  }
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(left, &enter);
  EXPECT_EQ(LookText(*right) + " / " + LookText(*left), "0,0,0 / 0,0,255 underline");
}
