/*
 * Runs the help window against a test site server and checks its layout, when it loads the help
 * page, what closing does and how its check box drives the start-up switch. The fixture gives each
 * test a fresh window, with the server's address passed through an environment variable. To tell a
 * reload from a mere raise, tests first send the browser to about:blank and then look at its
 * location. Modal showings block the caller, so the steps that act on them are queued as timers
 * beforehand.
 */
#include "web/helpFrm.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "platform/browser.h"
#include "support/guitest.h"
#include "support/siteserver.h"

namespace {

// Position first, then size: QRect(612, 2, 57, 26) becomes "612,2 57x26", so a mismatch can be
// read straight from the failure message.
std::string rectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

class HelpWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.port(), 0);
    // Set before the window is built, so the address is in place whenever the window reads it.
    setenv("ZOQ_WEB_SERVER_BASE", server.base().c_str(), 1);
    helpUrl = server.url("/demo/vuduviduzodo/");
    // The switch is a global that outlives a test, and the check box test leaves it false, so it
    // is set again here.
    ShowHelpDocWhenRun = true;
    window = std::make_unique<TFrmHelp>();
    browser = window->findChild<WebBrowser*>(QStringLiteral("WebBrowser1"));
    closeButton = window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(closeButton, nullptr);
    QObject::connect(browser, &WebBrowser::NavigateComplete2, window.get(), [this] { ++completed; });
  }
  void TearDown() override {
    // The window goes first, while the server and the variable still exist.
    window.reset();
    unsetenv("ZOQ_WEB_SERVER_BASE");
  }
  std::string location() const { return browser->LocationURL().toStdString(); }
  // Points the browser elsewhere, so that a later load of the help page shows.
  void leaveHelpPage() {
    // Taken before Navigate, so a completion delivered during the call still counts.
    const int before = completed;
    browser->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(waitUntil([&] { return completed > before; }, 30000));
    ASSERT_EQ(location(), "about:blank");
  }

  SiteServer server;
  std::string helpUrl;
  std::unique_ptr<TFrmHelp> window;
  WebBrowser* browser = nullptr;
  QToolButton* closeButton = nullptr;
  int completed = 0;
};

TEST_F(HelpWindow, StartsHiddenWithItsLayout) {
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(browser->LocationURL().isEmpty());
  EXPECT_EQ(window->windowTitle().toStdString(), std::string("ZOQ批量处理助手-帮助文档"));
  QCheckBox* box = window->CbAutoRunHelpDoc();
  ASSERT_EQ(box, window->findChild<QCheckBox*>(QStringLiteral("CbAutoRunHelpDoc")));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(box->text().toStdString(), std::string("运行时自动打开帮助文档"));
  EXPECT_EQ(box->toolTip().toStdString(), std::string("去掉此选项，下次运行软件时不自动打开帮助文档"));
  EXPECT_EQ(closeButton->text().toStdString(), std::string("关闭"));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(245, 250, 254));
  EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));

  window->Show();
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isMaximized());
  EXPECT_TRUE(drawsButtonFace(closeButton)) << "a picture button, like the main window's";
  auto* panel1 = window->findChild<QWidget*>(QStringLiteral("Panel1"));
  auto* panel2 = window->findChild<QWidget*>(QStringLiteral("Panel2"));
  auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
  ASSERT_TRUE(panel1 && panel2 && scroll);
  // Read after Show, because the maximized size depends on the screen.
  const int w = panel1->width(), h = panel1->height();
  // Placed as text, so that one wrong control shows at once.
  const std::vector<std::string> placed{
      "Panel2 " + rectText(panel2->geometry()),
      "ScrollBox1 " + rectText(scroll->geometry()),
      "WebBrowser1 " + rectText(QRect(browser->mapTo(scroll, QPoint(0, 0)), browser->size())),
      "CbAutoRunHelpDoc " + rectText(box->geometry()),
      "SpeedButton1 " + rectText(closeButton->geometry()),
  };
  // Panel2 keeps 41 pixels at the bottom and the scroll box gets the rest: with h = 700 they meet
  // at y 659. The last two entries do not depend on w or h.
  const std::vector<std::string> expected{
      "Panel2 " + rectText(QRect(0, h - 41, w, 41)),
      "ScrollBox1 " + rectText(QRect(0, 0, w, h - 41)),
      "WebBrowser1 " + rectText(QRect(0, 0, w, h - 41)),
      "CbAutoRunHelpDoc 436,9 173x17",
      "SpeedButton1 612,2 57x26",
  };
  EXPECT_EQ(placed, expected);
  // The places above are derived from w and h, so they would match a small window too; this rules
  // that out.
  EXPECT_GT(w, 900) << "Panel1 fills the maximized window";

  window->showNormal();
  // pos() includes the window frame, size() leaves it out.
  EXPECT_EQ(rectText(QRect(window->pos(), window->size())), "49,7 956x729");
  EXPECT_EQ(rectText(closeButton->geometry()), "612,2 57x26");
}

TEST_F(HelpWindow, EveryOpeningLoadsTheHelpPageAndRaisingDoesNot) {
  window->Show();
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(location(), helpUrl);
  ASSERT_TRUE(waitUntil([&] { return completed == 1; }, 30000));
  ASSERT_TRUE(browser->BodyHtml().has_value());
  EXPECT_TRUE(browser->BodyHtml()->contains(QStringLiteral("帮助")))
      << browser->BodyHtml()->left(300).toStdString();

  leaveHelpPage();
  window->Show();
  pumpEvents(300);
  EXPECT_EQ(location(), "about:blank") << "an open window is only raised";

  QTest::mouseClick(closeButton, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  window->Show();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(location(), helpUrl) << "a new opening loads the page again";
}

TEST_F(HelpWindow, MinimizedWindowComesBackWithoutReload) {
  window->Show();
  leaveHelpPage();
  window->showMinimized();
  pumpEvents(50);
  window->Show();
  pumpEvents(50);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(location(), "about:blank");
}

struct CloseWay {
  const char* name;
  std::function<void(TFrmHelp*, QToolButton*)> close;
};

// GoogleTest finds this by the argument's type and prints the name in place of raw bytes.
void PrintTo(const CloseWay& way, std::ostream* os) { *os << way.name; }

class HelpWindowModal : public HelpWindow, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(HelpWindowModal, ClosingEndsTheModalShowingAndOnlyHides) {
  bool shownModal = false, maximized = false;
  std::string urlWhileOpen;
  // Queued first because ShowModal returns only after the window closes. The timer fires inside
  // its event loop and notes the state before closing, as the flags mean nothing afterwards.
  QTimer::singleShot(0, window.get(), [&] {
    shownModal =
        window->isVisible() && window->isModal() && QApplication::activeModalWidget() == window.get();
    maximized = window->isMaximized();
    urlWhileOpen = location();
    GetParam().close(window.get(), closeButton);
  });
  QPointer<TFrmHelp> alive(window.get());
  window->ShowModal();
  EXPECT_TRUE(shownModal);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(urlWhileOpen, helpUrl);
  EXPECT_FALSE(window->isVisible());
  // Carries out a pending deleteLater now, so a window that deletes itself on closing turns alive
  // null and the test stops before using it again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(alive.isNull());

  // The same window serves the next opening, modal or not.
  leaveHelpPage();
  window->Show();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(location(), helpUrl);
}

const CloseWay kCloseWays[] = {
    {"CloseButton", [](TFrmHelp*, QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }},
    {"TitleBar", [](TFrmHelp* w, QToolButton*) { w->close(); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, HelpWindowModal, ::testing::ValuesIn(kCloseWays),
                         [](const ::testing::TestParamInfo<CloseWay>& info) {
                           // This ends the test's name, where GoogleTest accepts only letters,
                           // digits and underscores.
                           return std::string(info.param.name);
                         });

// At start the help window is shown modally while no other window is visible yet;
// closing it must leave the program running.
TEST_F(HelpWindow, ClosingTheOnlyVisibleWindowKeepsTheProgramRunning) {
  // The outer timer runs once exec() is going; the inner one is queued before ShowModal blocks and
  // closes the window from within. If closing the last visible window quit the program, exec()
  // would return 0 before the 100 ms timer could exit with 7.
  QTimer::singleShot(0, window.get(), [&] {
    QTimer::singleShot(0, window.get(), [&] { QTest::mouseClick(closeButton, Qt::LeftButton); });
    window->ShowModal();
    QTimer::singleShot(100, window.get(), [] { QCoreApplication::exit(7); });
  });
  EXPECT_EQ(QApplication::exec(), 7);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpWindow, CheckBoxSetsTheStartSwitch) {
  window->Show();
  QCheckBox* box = window->CbAutoRunHelpDoc();
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(ShowHelpDocWhenRun);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(ShowHelpDocWhenRun);
  box->click();
  EXPECT_TRUE(ShowHelpDocWhenRun);

  // The start-up sets the box from the switch before the modal showing.
  QTest::mouseClick(closeButton, Qt::LeftButton);
  // The box is still checked here, so setChecked really changes it, and the switch must still be
  // false afterwards.
  ShowHelpDocWhenRun = false;
  box->setChecked(ShowHelpDocWhenRun);
  EXPECT_FALSE(ShowHelpDocWhenRun);
  EXPECT_FALSE(box->isChecked());
}

}  // namespace
