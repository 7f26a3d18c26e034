// The main window's controls, the pairs built at start, its bounds, resizing, closing
// and the help window at start.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "mainform_fixture.h"
#include "platform/browser.h"
#include "web/helpFrm.h"
#include "web/rollinglinks.h"

namespace {

// What the user sees of the shown window: every visible control that shows a text or
// takes input, one line each, as "kind "text" tip=...", row by row from the top and
// from the left within a row (a row: the topmost control left and the low ones whose
// middle lies within its height). A hidden control, or one on a tab not shown, is not
// in it.
std::string VisibleControls(const QWidget* window) {
  struct Seen {
    QRect box;
    QString line;
  };
  std::vector<Seen> seen;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || qobject_cast<QTabBar*>(w->parentWidget())) continue;
    QString kind, text;
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      kind = QStringLiteral("check"), text = box->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      kind = QStringLiteral("button"), text = button->text();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty()) continue;  // a picture, or a status with nothing to say
      kind = QStringLiteral("label"), text = label->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      kind = QStringLiteral("box"), text = group->title();
    } else if (qobject_cast<QLineEdit*>(w)) {
      kind = QStringLiteral("field");
    } else if (qobject_cast<QPlainTextEdit*>(w)) {
      kind = QStringLiteral("memo");
    } else if (qobject_cast<QListWidget*>(w)) {
      kind = QStringLiteral("list");
    } else if (qobject_cast<QProgressBar*>(w)) {
      kind = QStringLiteral("bar");
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      kind = QStringLiteral("tabs");
      for (int i = 0; i < tabs->count(); ++i) text += (i ? "|" : "") + tabs->tabText(i);
    } else {
      continue;
    }
    QString line = kind;
    if (!text.isEmpty()) line += QStringLiteral(" \"%1\"").arg(text.replace(QLatin1Char('\n'), "\\n"));
    if (!w->toolTip().isEmpty()) line += QStringLiteral(" tip=") + w->toolTip();
    seen.push_back({QRect(w->mapTo(window, QPoint(0, 0)), w->size()), line});
  }
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
    return std::pair(a.box.y(), a.box.x()) < std::pair(b.box.y(), b.box.x());
  });
  std::string out;
  for (auto row = seen.begin(); row != seen.end();) {
    // A tall control (a list, a memo, a box) is a row of its own.
    const int bottom = row->box.height() > 40 ? row->box.top() : row->box.bottom();
    auto end = std::find_if(std::next(row), seen.end(), [&](const Seen& s) {
      return s.box.height() > 40 || s.box.center().y() > bottom;
    });
    std::stable_sort(row, end, [](const Seen& a, const Seen& b) { return a.box.x() < b.box.x(); });
    for (; row != end; ++row) out += row->line.toStdString() + "\n";
  }
  return out;
}

QString Box(const QWidget* w) {
  const QRect r = w->geometry();
  return QStringLiteral("%1 %2,%3 %4x%5")
      .arg(w->objectName())
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height());
}

}  // namespace

class MainFormLayoutTest : public MainFormTest {
 protected:
  QString Pairs() const {
    QStringList out;
    for (int i = 1; i <= 3; ++i) out << Box(form->FindBox(i)) << Box(form->ReplaceBox(i));
    return out.join('\n');
  }
  // Grows or shrinks the window until the replace pane has the width asked for.
  void SetPaneWidth(int width) {
    auto* pane = Find<QScrollArea>("SbReplaceText");
    for (int tries = 0; tries < 5 && pane->width() != width; ++tries) {
      form->resize(form->width() + width - pane->width(), form->height());
      waitUntil([&] { return pane->width() == width; }, 1000);
    }
    ASSERT_EQ(pane->width(), width);
  }
};

TEST_F(MainFormLayoutTest, EachTabShowsItsControlsTextsAndTips) {
  const std::string above =
      "button \"选择路径\"\n"
      "field tip=直接写入子文件夹名，按回车键，新路径将自动生成\n"
      "label \"输出路径\"\n"
      "field\n"
      "button \"打开输出文件夹\" tip=打开输出路径\n"
      "button \"打开所在文件夹\"\n"
      "label \"备份路径\"\n"
      "field\n"
      "button \"打开备份文件夹\" tip=打开备份路径\n"
      "check \"批量代替时备份\"\n"
      "check \"覆盖原路径\"\n"
      "tabs \"文件内容代替|文件名称代替  \"\n"
      "button \"帮助文档\"\n"
      "button \"关于...\"\n"
      "button \"退 出\" tip=退出软件\n"
      "list tip=鼠标右键有更多功能\n";
  const std::string below =
      "button \"搜索\"\n"
      "box \"输出结果\"\n"
      "memo\n";
  const std::string pair =
      "box \"原来的文本\"\n"
      "box \"代替的文本\"\n"
      "memo\n"
      "memo\n";
  Start();
  Show();
  // The pattern button and the other controls that never act stay hidden.
  EXPECT_EQ(VisibleControls(form.get()),
            above +
                "button \"文本代替\"\n"
                "button \"文本代替文件夹\"\n"
                "button \"操作恢复\" tip=操作恢复\n"
                "label \"文件后缀\"\n"
                "field\n"
                "button \"缺省后缀\"\n"
                "label \"文件格式：多个格式请用逗号分开，例如：htm,html,asp,php\"\n" +
                pair + pair + pair + below);

  QTabBar* bar = Find<QTabWidget>("PageControl1")->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(VisibleControls(form.get()), above +
                                             "label \"要查找的文本\"\n"
                                             "field\n"
                                             "button \"代替所选文件名\"\n"
                                             "label \"要代替的文本\"\n"
                                             "field\n"
                                             "button \"代替整个文件夹\"\n" +
                                             below);

  EXPECT_EQ(Find<QTabWidget>("PageControl1")->tabText(0), QStringLiteral("文件内容代替"));
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->tabText(1), QStringLiteral("文件名称代替  "));
  // The window buttons lie over the tab row, in front of it.
  auto* panel3 = Find<QWidget>("Panel3");
  EXPECT_EQ(panel3->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).last()->objectName(),
            QStringLiteral("Panel6"));
  // Picture buttons never take the keyboard focus, so pressing one leaves no field.
  EXPECT_EQ(Find<QToolButton>("BtnSelectDir")->focusPolicy(), Qt::NoFocus);
}

// A right click on the file list brings up its menu with these commands.
TEST_F(MainFormLayoutTest, FileListMenuShowsItsThreeCommands) {
  Start();
  Show();
  auto* menu = OpenListMenu(Find<QListWidget>("LbDocList")->viewport()->rect().center());
  ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
  QStringList shown;
  for (QAction* action : menu->actions()) {
    if (action->isVisible()) shown << action->text();
  }
  menu->close();
  EXPECT_EQ(shown.join('|').toStdString(), "刷新|默认打开|用记事本打开");
}

// One tick of each timer, sent as its clock would send it, without waiting for it: what
// the tick does, whether the timer goes on, and how often it comes.
TEST_F(MainFormLayoutTest, EachTimerTickDoesItsJob) {
  Start();
  auto* banner = Find<WebBrowser>("WebBrowserTop");
  const auto tick = [](QTimer* timer) {
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
  };
  const std::string base = "http://127.0.0.1:9";

  // The first banner page, about a second after start, once.
  ASSERT_TRUE(form->TimerFirstRun->isActive());
  EXPECT_EQ(form->TimerFirstRun->interval(), 1000);
  tick(form->TimerFirstRun);
  EXPECT_EQ(banner->LocationURL().toStdString(), base + "/gg/bp/first/");
  EXPECT_FALSE(form->TimerFirstRun->isActive());

  // Every three minutes a reload, of the next or the now page when the draw asks for
  // one; the timer goes on.
  ASSERT_TRUE(form->TimerRunAvert->isActive());
  EXPECT_EQ(form->TimerRunAvert->interval(), 180000);
  for (int ticks = 0; ticks < 100 && banner->LocationURL().endsWith(QStringLiteral("/first/")); ++ticks)
    tick(form->TimerRunAvert);
  const std::string reloaded = banner->LocationURL().toStdString();
  EXPECT_TRUE(reloaded == base + "/gg/bp/next/" || reloaded == base + "/gg/bp/now/") << reloaded;
  EXPECT_TRUE(form->TimerRunAvert->isActive());

  // Every five seconds the rolling labels turn to the next links of the list.
  LoadRollingLinks(PageText::of("zoqrollaver_one,1,two,2,three,3,four,4_zoqrollaver"));
  ASSERT_TRUE(form->TimerRoll->isActive());
  EXPECT_EQ(form->TimerRoll->interval(), 5000);
  auto* right = Find<QLabel>("LbRollers");
  auto* left = Find<QLabel>("LbRollers2");
  tick(form->TimerRoll);
  EXPECT_EQ((right->text() + "|" + left->text()).toStdString(), "one|two");
  tick(form->TimerRoll);
  EXPECT_EQ((right->text() + "|" + left->text()).toStdString(), "three|four");
  EXPECT_TRUE(form->TimerRoll->isActive());

  // The browser check never runs.
  EXPECT_FALSE(form->TimerCheckTopBrowser->isActive());
}

TEST_F(MainFormLayoutTest, StartSetsCaptionBoundsBannerAndLabels) {
  Start();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("ZOQ文本批量代替1.5"));
  EXPECT_EQ(QApplication::applicationName(), QStringLiteral("ZOQ批量处理助手"));
  EXPECT_EQ(form->pos(), QPoint(10, 10));
  EXPECT_EQ(form->size(), QSize(960, 680));
  // The banner is parked out of view, and nothing is loaded into it at start.
  auto* banner = Find<WebBrowser>("WebBrowserTop");
  EXPECT_EQ(banner->y(), -2000);
  int completed = 0;
  QObject::connect(banner, &WebBrowser::NavigateComplete2, [&] { ++completed; });
  pumpEvents(300);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(banner->LocationURL(), QString());
  EXPECT_EQ(Find<QLabel>("LbRollers")->text(), QString());
  EXPECT_EQ(Find<QLabel>("LbRollers2")->text(), QString());
  // The output pane starts with one empty line.
  EXPECT_EQ(Find<QPlainTextEdit>("MemoHint")->toPlainText(), QStringLiteral("\n"));

  form->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->normalGeometry().size(), QSize(960, 680));
}

// Shown in its restored state, the window is 960 x 680 with the frame that the window
// system draws around it (the offscreen platform draws one too).
TEST_F(MainFormLayoutTest, RestoredWindowTakesItsOuterSize) {
  Start();
  Show();
  EXPECT_TRUE(waitForOuterSize(form.get(), QSize(960, 680)))
      << form->frameGeometry().width() << "x" << form->frameGeometry().height();
  EXPECT_NE(form->frameGeometry().size(), form->size()) << "the platform draws no frame";
}

// The extension hint wraps to two lines; both must show whole inside its panel, with
// whatever line height the font has.
TEST_F(MainFormLayoutTest, ExtensionHintShowsBothLinesWhole) {
  Start();
  Show();
  auto* hint = Find<QLabel>("Label10");
  const QRect lines = hint->fontMetrics().boundingRect(
      QRect(0, 0, hint->width(), 1000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, hint->text());
  EXPECT_GT(lines.height(), hint->fontMetrics().lineSpacing()) << "the hint wraps";
  EXPECT_GE(hint->height(), lines.height());
  EXPECT_TRUE(hint->parentWidget()->rect().contains(hint->geometry()))
      << hint->y() << "+" << hint->height() << " in " << hint->parentWidget()->height();
  EXPECT_EQ(hint->x(), 456);
  EXPECT_EQ(hint->width(), 247);
}

TEST_F(MainFormLayoutTest, PairsFollowThePaneWidth) {
  Start();
  const QString names[] = {"FindMemo1",    "FindMemo2",    "FindMemo3",
                           "ReplaceMemo1", "ReplaceMemo2", "ReplaceMemo3"};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(form->FindMemo(i)->objectName(), names[i - 1]);
    EXPECT_EQ(form->ReplaceMemo(i)->objectName(), names[i + 2]);
    EXPECT_EQ(form->FindBox(i)->title(), QStringLiteral("原来的文本"));
    EXPECT_EQ(form->ReplaceBox(i)->title(), QStringLiteral("代替的文本"));
    EXPECT_EQ(form->FindMemo(i)->parentWidget(), form->FindBox(i));
    EXPECT_EQ(form->FindBox(i)->parentWidget(), Find<QScrollArea>("SbReplaceText")->widget());
    EXPECT_EQ(form->FindMemo(i)->lineWrapMode(), QPlainTextEdit::NoWrap);
  }
  EXPECT_EQ(form->FindMemo(0), nullptr);
  EXPECT_EQ(form->ReplaceMemo(4), nullptr);

  Show();
  SetPaneWidth(713);
  EXPECT_EQ(Pairs().toStdString(),
            "FindBox1 2,0 336x100\nReplaceBox1 346,0 336x100\n"
            "FindBox2 2,100 336x100\nReplaceBox2 346,100 336x100\n"
            "FindBox3 2,200 336x100\nReplaceBox3 346,200 336x100");
  SetPaneWidth(714);
  EXPECT_EQ(Pairs().toStdString(),
            "FindBox1 2,0 337x100\nReplaceBox1 347,0 337x100\n"
            "FindBox2 2,100 337x100\nReplaceBox2 347,100 337x100\n"
            "FindBox3 2,200 337x100\nReplaceBox3 347,200 337x100");
  SetPaneWidth(301);
  EXPECT_EQ(Pairs().toStdString(),
            "FindBox1 2,0 130x100\nReplaceBox1 140,0 130x100\n"
            "FindBox2 2,100 130x100\nReplaceBox2 140,100 130x100\n"
            "FindBox3 2,200 130x100\nReplaceBox3 140,200 130x100");
  // The memo fills its box.
  const QRect inside = form->FindBox(1)->contentsRect();
  EXPECT_TRUE(inside.contains(form->FindMemo(1)->geometry())) << Box(form->FindMemo(1)).toStdString();
}

TEST_F(MainFormLayoutTest, WindowButtonsKeepTheirPlaceWhenTheWindowGrows) {
  Start();
  Show();
  auto* buttons = Find<QWidget>("Panel6");
  const QPoint before = buttons->pos();
  EXPECT_EQ(before, QPoint(456, -1));
  form->resize(form->width() + 300, form->height() + 100);
  waitUntil([&] { return Find<QWidget>("Panel3")->width() > 800; }, 1000);
  EXPECT_EQ(buttons->pos(), before);
}

TEST_F(MainFormLayoutTest, RollingLabelsTakeTheWidthOfTheirTextAtTheRightOfTheirPanels) {
  Start();
  Show();
  for (const char* name : {"LbRollers", "LbRollers2"}) {
    auto* label = Find<QLabel>(name);
    label->setText(QStringLiteral("ZOQ软件最新下载"));
    EXPECT_TRUE(waitUntil([&] { return label->width() == label->sizeHint().width(); }, 1000)) << name;
    EXPECT_EQ(label->geometry().right(), label->parentWidget()->width() - 1) << name;
    EXPECT_EQ(label->height(), label->parentWidget()->height()) << name;
  }
}

TEST_F(MainFormLayoutTest, TabRowDrawsWithoutMessageAndTabsStillSwitch) {
  Start();
  Show();
  auto* tabs = Find<QTabWidget>("PageControl1");
  tabs->tabBar()->grab();
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  EXPECT_EQ(tabs->currentIndex(), 1);
  tabs->tabBar()->grab();
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(boxes.texts(), QString());
}

TEST_F(MainFormLayoutTest, ClosingIsNeverRefused) {
  Start();
  Show();
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
  Show();
  QTest::mouseClick(Find<QToolButton>("BtnClose"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
}

// The help window, when switched on, comes up modally before the main window is on the
// screen, with its box checked; the main window appears once it is closed.
TEST_F(MainFormLayoutTest, HelpWindowComesFirstWhenSwitchedOn) {
  m_app.write("defualt.ini", "");
  FrmHelp = new TFrmHelp;
  Start();
  EXPECT_TRUE(ShowHelpDocWhenRun);
  bool helpShown = false, mainOnScreen = true, boxChecked = false;
  QTimer::singleShot(0, [&] {
    helpShown = waitUntil([] { return FrmHelp->isVisible(); });
    mainOnScreen = form->windowHandle() && form->windowHandle()->isVisible();
    boxChecked = FrmHelp->CbAutoRunHelpDoc()->isChecked();
    auto* close = FrmHelp->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"));
    if (close) QTest::mouseClick(close, Qt::LeftButton);
  });
  form->show();
  EXPECT_TRUE(helpShown);
  EXPECT_FALSE(mainOnScreen);
  EXPECT_TRUE(boxChecked);
  EXPECT_FALSE(FrmHelp->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  Stop();
  delete FrmHelp;
  FrmHelp = nullptr;
}
