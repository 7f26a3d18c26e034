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

#include "mainform_fixture.h"
#include "platform/browser.h"
#include "web/helpFrm.h"

namespace {

QString TextOf(const QWidget* w) {
  for (const char* property : {"text", "title", "plainText"}) {
    const QVariant v = w->property(property);
    if (v.isValid()) return v.toString();
  }
  return {};
}

bool ExplicitlyHidden(const QWidget* w) {
  return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
}

// "Name Kind align=... "text" tip=... hidden" for one control.
QString Describe(const QWidget* w) {
  QString out = w->objectName() + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
  const QString align = w->property("align").toString();
  if (!align.isEmpty()) out += QStringLiteral(" align=") + align;
  // The fields' texts come from the settings.
  const bool textFromSettings = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QProgressBar*>(w);
  const QString text = textFromSettings ? QString() : TextOf(w);
  if (!text.isEmpty()) out += QStringLiteral(" \"%1\"").arg(QString(text).replace(QLatin1Char('\n'), "\\n"));
  if (!w->toolTip().isEmpty()) out += QStringLiteral(" tip=") + w->toolTip();
  // The tab widget itself hides the pages that are not current.
  const bool page = qobject_cast<const QStackedWidget*>(w->parentWidget());
  if (ExplicitlyHidden(w) && !page) out += QStringLiteral(" hidden");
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

TEST_F(MainFormLayoutTest, EveryControlHasItsKindTextTooltipAndState) {
  Start();
  const char* expected[] = {
      "Panel1 QFrame align=client",
      "SbAvert QFrame align=top",
      "Image48 QLabel align=client",
      "WebBrowserTop WebBrowser",
      "SbFileSelect QFrame align=top",
      "BtnSelectDir QToolButton \"选择路径\"",
      "ImgTopBG QLabel",
      "EdtPath QLineEdit tip=直接写入子文件夹名，按回车键，新路径将自动生成",
      "Label8 QLabel \"输出路径\"",
      "Image1 QLabel",
      "EdtOutput QLineEdit",
      "BtnOpenFocusPath QToolButton \"打开输出文件夹\" tip=打开输出路径",
      "BtnOpenDir QToolButton \"打开所在文件夹\"",
      "Label9 QLabel \"备份路径\"",
      "Image2 QLabel",
      "EdtBackupPath QLineEdit",
      "BtnOpenBakPath QToolButton \"打开备份文件夹\" tip=打开备份路径",
      "cbBackupWhenTransfter QCheckBox \"批量代替时备份\"",
      "CbCover QCheckBox \"覆盖原路径\"",
      "SbVideoLeft QFrame align=left",
      "Image9 QLabel align=top",
      "Panel7 QFrame align=top",
      "Image17 QLabel align=left",
      "Image19 QLabel align=client",
      "Image18 QLabel align=right",
      "Panel8 QFrame align=bottom",
      "Image20 QLabel align=left",
      "Image21 QLabel align=client",
      "Image22 QLabel align=right",
      "Image16 QLabel align=left",
      "Image7 QLabel align=right",
      "LbDocList QListWidget align=client tip=鼠标右键有更多功能",
      "Panel3 QFrame align=client",
      "Splitter1 QFrame align=top",
      "PageControl1 QTabWidget align=client",
      "TabSheet1 QWidget",
      "Panel5 QFrame align=top",
      "BtnDavaVozevor QToolButton \"文本代替\"",
      "BtnDirDavaVozevor QToolButton \"文本代替文件夹\"",
      "BtnBatchReturn QToolButton \"操作恢复\" tip=操作恢复",
      "BtnPiPeiDir QToolButton \"匹配操作文件夹\" hidden",
      "Label7 QLabel \"文件后缀\"",
      "Image6 QLabel",
      "EdtEXT QLineEdit",
      "BtnDefaultExt QToolButton \"缺省后缀\"",
      "Label10 QLabel \"文件格式：多个格式请用逗号分开，例如：htm,html,asp,php\"",
      "CbCaseSens QCheckBox hidden",
      "ListBox1 QListWidget hidden",
      "BtnPipeiReplace QToolButton hidden",
      "SbReplaceText QScrollArea align=client",
      "TabSheet2 QWidget",
      "Label1 QLabel \"要查找的文本\"",
      "Image3 QLabel",
      "EditOldFileName QLineEdit",
      "BtnReplaceFileName QToolButton \"代替所选文件名\"",
      "Label2 QLabel \"要代替的文本\"",
      "Image5 QLabel",
      "EditNewFileName QLineEdit",
      "BtnRplaceNameOfDIR QToolButton \"代替整个文件夹\"",
      "CbCharSen QCheckBox hidden",
      "LbReplaceType QLabel hidden",
      "Button1 QPushButton hidden",
      "Button4 QPushButton hidden",
      "GbHint QGroupBox align=bottom \"输出结果\"",
      "MemoHint QPlainTextEdit align=client \"\\n\"",
      "SpeedButton1 QToolButton \"搜索\"",
      "Panel4 QFrame align=bottom",
      "ProgressBar1 QProgressBar align=left hidden",
      "LbHint QLabel align=client",
      "Panel12 QFrame align=right",
      "LbRollers2 QLabel align=right",
      "Panel11 QFrame align=right",
      "LbRollers QLabel align=right",
      "Panel9 QFrame align=right",
      "Panel6 QFrame",
      "BtnHelpDoc QToolButton \"帮助文档\"",
      "BtnAboutus QToolButton \"关于...\"",
      "BtnClose QToolButton \"退 出\" tip=退出软件",
  };
  QStringList want, got;
  for (const char* line : expected) {
    const QString text = QString::fromUtf8(line);
    const QString name = text.section(QLatin1Char(' '), 0, 0);
    auto* w = form->findChild<QWidget*>(name);
    want << text;
    got << (w ? Describe(w) : name + QStringLiteral(" missing"));
  }
  EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString());

  EXPECT_EQ(Find<QTabWidget>("PageControl1")->tabText(0), QStringLiteral("文件内容代替"));
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->tabText(1), QStringLiteral("文件名称代替  "));
  // The window buttons lie over the tab row, in front of it.
  auto* panel3 = Find<QWidget>("Panel3");
  EXPECT_EQ(panel3->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).last()->objectName(),
            QStringLiteral("Panel6"));
  // Picture buttons never take the keyboard focus, so pressing one leaves no field.
  EXPECT_EQ(Find<QToolButton>("BtnSelectDir")->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainFormLayoutTest, ComponentsBesideTheControls) {
  Start();
  QStringList got;
  for (const char* name : {"TimerFirstRun", "TimerRoll", "TimerRunAvert", "TimerCheckTopBrowser"}) {
    auto* timer = form->findChild<QTimer*>(QString::fromLatin1(name));
    ASSERT_NE(timer, nullptr) << name;
    got << QStringLiteral("%1 %2 %3").arg(name).arg(timer->interval()).arg(timer->isActive() ? "on" : "off");
  }
  auto* menu = Find<QMenu>("PopupMenu1");
  for (QAction* action : menu->actions()) got << action->objectName() + QLatin1Char(' ') + action->text();
  got << (form->findChild<QWidget*>(QStringLiteral("FindDialog1")) ? "FindDialog1" : "no FindDialog1");
  EXPECT_EQ(got.join('\n').toStdString(),
            "TimerFirstRun 1000 on\n"
            "TimerRoll 5000 on\n"
            "TimerRunAvert 180000 on\n"
            "TimerCheckTopBrowser 2000 off\n"
            "N1 刷新\n"
            "N3 默认打开\n"
            "N2 用记事本打开\n"
            "FindDialog1");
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
  EXPECT_TRUE(waitUntil([&] { return form->frameGeometry().size() == QSize(960, 680); }))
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
