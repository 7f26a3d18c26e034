// The help and about windows with the main window: the help window at start, the help
// and about buttons.
#include <QCheckBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "banner_fixture.h"
#include "web/aboutus.h"
#include "web/helpFrm.h"

namespace {

constexpr std::string_view kHelpOnSettings = "[defualt]\r\nShowHelpDocWhenRun=1\r\n";

template <class T>
int TopLevelCount() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<T*>(w)) ++count;
  return count;
}

}  // namespace

// The three windows of the program, created in its order; the main window is shown
// by the test, maximized as the program shows it.
class MainHelpTest : public BannerTest {
 protected:
  void SetUp() override {
    BannerTest::SetUp();
    Serve();
  }
  void TearDown() override {
    StopAll();
    BannerTest::TearDown();
  }
  void StartAll() {
    StartBanner();
    about = std::make_unique<TFrmVersion>();
    FrmVersion = about.get();
    help = std::make_unique<TFrmHelp>();
    FrmHelp = help.get();
    helpBrowser = help->findChild<WebBrowser*>(QStringLiteral("WebBrowser1"));
    ASSERT_NE(helpBrowser, nullptr);
  }
  // The program's end: the help and about windows go first.
  void StopAll() {
    FrmHelp = nullptr;
    help.reset();
    FrmVersion = nullptr;
    about.reset();
    Stop();
  }
  std::string HelpLocation() const { return helpBrowser->LocationURL().toStdString(); }
  bool MainWindowOnScreen() const { return form->windowHandle() && form->windowHandle()->isVisible(); }
  void Click(const char* button) { QTest::mouseClick(Find<QToolButton>(button), Qt::LeftButton); }

  // What the start showed while the help window was open, one item per line; `inside`
  // runs in the help window before it is closed with its close button.
  std::string StartWithHelp(const std::function<void()>& inside = {}) {
    std::string seen;
    QTimer::singleShot(0, help.get(), [&] {
      const bool modal = QApplication::activeModalWidget() == help.get();
      seen += std::string("help ") + (help->isVisible() ? "shown" : "hidden") + (modal ? " modal" : "") +
              (help->isVisible() && help->isMaximized() ? " maximized" : "") + "\n";
      seen += std::string("box ") + (help->CbAutoRunHelpDoc()->isChecked() ? "checked" : "unchecked") + "\n";
      seen += std::string("main ") + (MainWindowOnScreen() ? "on screen" : "not on screen") + "\n";
      seen += "page " + HelpLocation() + "\n";
      if (inside) inside();
      if (modal)
        QTest::mouseClick(help->findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    });
    form->showMaximized();
    if (!QTest::qWaitForWindowExposed(form.get())) seen += "main never on screen\n";
    return seen;
  }

  std::unique_ptr<TFrmVersion> about;
  std::unique_ptr<TFrmHelp> help;
  WebBrowser* helpBrowser = nullptr;
};

// The banner's timers run in the help window's modal loop: the first banner page comes
// while the help window is open, and the main window stays off the screen until the
// help window closes.
TEST_F(MainHelpTest, SwitchOnShowsTheHelpWindowBeforeTheMainWindow) {
  m_app.write("defualt.ini", kHelpOnSettings);
  StartAll();
  std::string whileOpen;
  const std::string seen = StartWithHelp([&] {
    if (!WaitCompleted(1)) whileOpen += "no banner page\n";
    if (help->isVisible()) whileOpen += "help still open\n";
    whileOpen += "banner " + Location() + (Banner() == Fitted() ? " fitted" : " at " + Banner()) + "\n";
    whileOpen += std::string("main ") + (MainWindowOnScreen() ? "on screen" : "not on screen") + "\n";
  });
  EXPECT_EQ(seen, "help shown modal maximized\nbox checked\nmain not on screen\npage " +
                      site->url("/demo/vuduviduzodo/") + "\n");
  EXPECT_EQ(whileOpen,
            "help still open\nbanner " + site->url("/gg/bp/first/") + " fitted\nmain not on screen\n");
  EXPECT_EQ(Banner(), Fitted()) << "fitted again to the maximized window";
  EXPECT_FALSE(help->isVisible());
  EXPECT_TRUE(form->isMaximized());
  EXPECT_TRUE(ShowHelpDocWhenRun);
}

TEST_F(MainHelpTest, UncheckingTheBoxGivesAStartWithoutTheHelpWindow) {
  m_app.write("defualt.ini", kHelpOnSettings);
  StartAll();
  const std::string seen = StartWithHelp([&] {
    QCheckBox* box = help->CbAutoRunHelpDoc();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  });
  ASSERT_NE(seen.find("help shown modal"), std::string::npos) << seen;
  EXPECT_FALSE(ShowHelpDocWhenRun);

  StopAll();
  ShowHelpDocWhenRun = true;  // a new run starts from the settings file alone
  StartAll();
  EXPECT_EQ(StartWithHelp(), "help hidden\nbox unchecked\nmain on screen\npage \n");
  EXPECT_FALSE(ShowHelpDocWhenRun);
}

TEST_F(MainHelpTest, HelpButtonRaisesAnOpenHelpWindowWithoutReloadingIt) {
  StartAll();
  ASSERT_EQ(StartWithHelp(), "help hidden\nbox unchecked\nmain on screen\npage \n");
  const std::string helpUrl = site->url("/demo/vuduviduzodo/");

  Click("BtnHelpDoc");
  ASSERT_TRUE(help->isVisible());
  EXPECT_FALSE(help->isModal());
  EXPECT_FALSE(help->CbAutoRunHelpDoc()->isChecked());
  EXPECT_EQ(HelpLocation(), helpUrl);

  // Away from the help page, so that a reload would show.
  int loaded = 0;
  QObject::connect(helpBrowser, &WebBrowser::NavigateComplete2, help.get(), [&] { ++loaded; });
  helpBrowser->Navigate(QStringLiteral("about:blank"));
  ASSERT_TRUE(waitUntil([&] { return HelpLocation() == "about:blank" && loaded > 0; }, kPageLoadMs));
  QApplication::setActiveWindow(form.get());
  Click("BtnHelpDoc");
  pumpEvents(200);
  EXPECT_EQ(HelpLocation(), "about:blank");
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(TopLevelCount<TFrmHelp>(), 1);

  QTest::mouseClick(help->findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
  EXPECT_FALSE(help->isVisible());
  Click("BtnHelpDoc");
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(HelpLocation(), helpUrl) << "a new opening loads the page again";
}

TEST_F(MainHelpTest, AboutButtonBringsTheOpenAboutWindowToTheFront) {
  StartAll();
  StartWithHelp();
  Click("BtnAboutus");
  ASSERT_TRUE(about->isVisible());
  EXPECT_FALSE(about->isModal());
  ASSERT_TRUE(QTest::qWaitForWindowActive(about.get()));

  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Click("BtnAboutus");
  EXPECT_TRUE(QTest::qWaitForWindowActive(about.get()));
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(TopLevelCount<TFrmVersion>(), 1);

  // Closed and pressed again: the same window comes back.
  about->close();
  EXPECT_FALSE(about->isVisible());
  Click("BtnAboutus");
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(TopLevelCount<TFrmVersion>(), 1);
}
