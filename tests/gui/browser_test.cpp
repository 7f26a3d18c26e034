#include "platform/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <memory>
#include <string>
#include <vector>

#include "common/globalparam.h"
#include "platform/codepage.h"
#include "support/guitest.h"
#include "support/siteserver.h"
#include "support/stubpath.h"
#include "support/tempdir.h"
#include "web/bannerbrowser.h"
#include "web/rollinglinks.h"
#include "web/webserver.h"

namespace {

constexpr int kPanelWidth = 900;
constexpr int kPanelHeight = 62;
constexpr int kLoadWaitMs = 30000;

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string bounds(const QWidget& w) {
  return std::to_string(w.x()) + "," + std::to_string(w.y()) + " " + std::to_string(w.width()) + "x" +
         std::to_string(w.height());
}

// Every window that shows beside the given one while the object lives, by class and
// title; each is closed at once, so a modal box cannot hold the test.
class WindowWatch final {
 public:
  explicit WindowWatch(const QWidget* own) : m_own(own) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_timer.start(20);
  }
  std::vector<std::string> seen() {
    look();
    return m_seen;
  }

 private:
  void look() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == m_own || !w->isVisible()) continue;
      m_seen.push_back(std::string(w->metaObject()->className()) + " " + w->windowTitle().toStdString());
      w->close();
    }
  }
  const QWidget* m_own;
  QTimer m_timer;
  std::vector<std::string> m_seen;
};

// A banner panel with its browser inside, placed as the main window places it at start.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = std::make_unique<QWidget>();
    panel->resize(kPanelWidth, kPanelHeight);
    browser = new WebBrowser(panel.get());
    browser->setGeometry(592, -2000, 369, 62);
    panel->show();
    spy = std::make_unique<QSignalSpy>(browser, &WebBrowser::NavigateComplete2);
  }
  void TearDown() override {
    spy.reset();
    panel.reset();
    FreeRollingLinkList();
    AvertNextShown = false;
    unsetenv("ZOQ_WEB_SERVER_BASE");
  }

  // Navigates and waits for the completion that follows.
  bool load(const std::string& url, int waitMs = kLoadWaitMs) {
    const qsizetype before = spy->count();
    browser->Navigate(q(url));
    return waitUntil([&] { return spy->count() > before; }, waitMs);
  }

  // A user's click near the page's top-left corner, with the browser in view.
  bool clickInPage() {
    browser->setGeometry(0, 0, 369, 62);
    QWidget* surface = browser->findChild<QWebEngineView*>()->focusProxy();
    if (!surface) return false;
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    return true;
  }

  std::string body() const {
    const std::optional<QString> html = browser->BodyHtml();
    return html ? html->toStdString() : "<unreadable>";
  }

  std::unique_ptr<QWidget> panel;
  WebBrowser* browser = nullptr;
  std::unique_ptr<QSignalSpy> spy;
};

TEST_F(BrowserTest, NothingNavigatedIsNoPageAndKeepsTheBanner) {
  EXPECT_EQ(browser->LocationURL(), QString());
  EXPECT_FALSE(browser->BodyHtml());
  EXPECT_EQ(ReadPageHtml(*browser, false).kind, PageText::Kind::NoPage);
  CheckBannerPage(*browser, kPanelWidth, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "592,-2000 369x62");
}

TEST_F(BrowserTest, BannerPageCompletesWithItsAddressAndBody) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  const std::string url = site.url("/gg/bp/first/");
  ASSERT_TRUE(load(url));
  EXPECT_EQ(spy->count(), 1);
  EXPECT_EQ(browser->LocationURL().toStdString(), url);
  const std::string html = body();
  EXPECT_EQ(html.rfind("<body", 0), 0u) << html;
  EXPECT_NE(html.find("zoqrollaver_"), std::string::npos);
  EXPECT_NE(html.find("_zoqrollaver"), std::string::npos);
  EXPECT_NE(html.find("zoqexitpop_" + site.base()), std::string::npos);
}

// Every banner page the site serves fits, names links that a press may open on the
// same server, and names an exit page there.
TEST_F(BrowserTest, SiteBannerPagesFitAndCarryLinksAndExitPage) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  RecordingStubs stubs;
  for (const char* path : {"/gg/bp/first/", "/gg/bp/now/", "/gg/bp/next/"}) {
    SCOPED_TRACE(path);
    browser->move(592, -2000);
    ASSERT_TRUE(load(site.url(path)));
    CheckBannerPage(*browser, kPanelWidth, kPanelHeight);
    EXPECT_EQ(bounds(*browser), "-4,-4 908x70");

    FreeRollingLinkList();
    LoadRollingLinks(*browser);
    ASSERT_TRUE(RollingLinks);
    ASSERT_GE(RollingLinks->size(), 4u);
    EXPECT_EQ(RollingLinks->size() % 2, 0u);
    for (std::size_t i = 0; i < RollingLinks->size(); i += 2) {
      const std::string& caption = (*RollingLinks)[i];
      const std::string& target = (*RollingLinks)[i + 1];
      EXPECT_FALSE(caption.empty());
      EXPECT_EQ(target.rfind(site.base() + "/", 0), 0u) << target;
      EXPECT_TRUE(IsOpenableRollingTarget(target)) << target;
    }

    stubs.clear();
    ExitPageUrl.clear();
    OpenExitPage(*browser, "http://default.invalid/");
    EXPECT_EQ(ExitPageUrl.rfind(site.base() + "/", 0), 0u) << ExitPageUrl;
    EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{"xdg-open <" + ExitPageUrl + ">"}));
  }
}

TEST_F(BrowserTest, ServerPagesLoad) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  struct Case {
    const char* path;
    const char* holds;
  };
  const Case cases[] = {
      {"/demo/vuduviduzodo/", "使用帮助"}, {"/tr/", "网站维护"}, {"/", "ZOQ软件"}, {"/tr", "网站维护"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(load(site.url(c.path)));
    EXPECT_NE(body().find(c.holds), std::string::npos) << body();
  }
}

TEST_F(BrowserTest, MissingPageCompletesReadableAndIsParked) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  ASSERT_TRUE(load(site.url("/gg/bp/nothing-here/")));
  EXPECT_NE(body().find("404"), std::string::npos) << body();
  CheckBannerPage(*browser, kPanelWidth, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "-2000,-2000 369x62");
}

TEST_F(BrowserTest, UnreachableServerShowsChineseErrorPageWhichIsParked) {
  const std::string url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/gg/bp/first/";
  ASSERT_TRUE(load(url));
  EXPECT_EQ(browser->LocationURL().toStdString(), url);
  const PageText page = ReadPageHtml(*browser, true);
  ASSERT_EQ(page.kind, PageText::Kind::Html);
  const std::optional<std::string> word = FindBannerFailureWord(page.html);
  ASSERT_TRUE(word) << page.html;
  EXPECT_EQ(*word, codepage::fromUtf8("无法"));
  CheckBannerPage(*browser, kPanelWidth, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "-2000,-2000 369x62");
}

TEST_F(BrowserTest, ServerThatNeverAnswersCompletesAfterTheTimeOut) {
  SilentServer silent;
  ASSERT_GT(silent.port(), 0);
  browser->setLoadTimeoutMs(1500);
  ASSERT_TRUE(load(silent.base() + "/gg/bp/first/"));
  EXPECT_EQ(spy->count(), 1);
  // The window went on running while it waited; a later load works as usual.
  SiteServer site;
  ASSERT_TRUE(load(site.url("/gg/bp/now/")));
  EXPECT_NE(body().find("zoqrollaver_"), std::string::npos);
}

TEST_F(BrowserTest, DocumentWithoutBodyIsUnreadableAndKeepsTheBanner) {
  ASSERT_TRUE(load("data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'/>"));
  EXPECT_FALSE(browser->BodyHtml());
  EXPECT_EQ(ReadPageHtml(*browser, false).kind, PageText::Kind::Unreadable);
  CheckBannerPage(*browser, kPanelWidth, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "592,-2000 369x62");
}

TEST_F(BrowserTest, PageCheckFitsParksAndRefits) {
  TempDir pages;
  pages.write("banner-first.html", "<!DOCTYPE html><meta charset=utf-8><body><p>好的横幅</p></body>");
  pages.write("banner-now.html", "<!DOCTYPE html><meta charset=utf-8><body><p>该网页无法显示</p></body>");
  pages.write("banner-next.html",
              "<!DOCTYPE html><meta charset=utf-8><body><p>ok</p><script>var s='NOT FOUND';</script></body>");
  pages.write("help.html", "<!DOCTYPE html><meta charset=utf-8><title>无法</title><body>head only</body>");
  SiteServer site(pages.path());
  ASSERT_GT(site.port(), 0);

  // A read that fails before anything else leaves the start position, which a resize
  // fits since it does not lie parked.
  RefitBannerBrowser(*browser, false, kPanelWidth, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "592,-2000 369x62");
  RefitBannerBrowser(*browser, true, 800, 62);
  EXPECT_EQ(bounds(*browser), "-4,-4 808x70");

  ASSERT_TRUE(load(site.url("/gg/bp/first/")));
  CheckBannerPage(*browser, kPanelWidth, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "-4,-4 908x70");

  ASSERT_TRUE(load(site.url("/gg/bp/now/")));
  CheckBannerPage(*browser, kPanelWidth, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "-2000,-2000 908x70");
  RefitBannerBrowser(*browser, true, 1000, 62);
  EXPECT_EQ(bounds(*browser), "-2000,-2000 908x70");

  ASSERT_TRUE(load(site.url("/gg/bp/first/")));
  CheckBannerPage(*browser, 1000, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "-4,-4 1008x70");

  ASSERT_TRUE(load(site.url("/gg/bp/next/")));
  CheckBannerPage(*browser, 1000, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "-2000,-2000 1008x70");

  // A failure word in the head is not in the body, so the page fits.
  ASSERT_TRUE(load(site.url("/demo/vuduviduzodo/")));
  CheckBannerPage(*browser, 1000, kPanelHeight);
  EXPECT_EQ(bounds(*browser), "-4,-4 1008x70");
}

TEST_F(BrowserTest, BannerNavigationUsesTheServerBase) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  setenv("ZOQ_WEB_SERVER_BASE", site.base().c_str(), 1);
  AvertNextShown = false;
  NavigateBannerForTick(*browser, 18);
  pumpEvents(100);
  EXPECT_EQ(spy->count(), 0);
  EXPECT_EQ(browser->LocationURL(), QString());

  NavigateBannerForTick(*browser, 19);
  ASSERT_TRUE(waitUntil([&] { return spy->count() > 0; }, kLoadWaitMs));
  EXPECT_EQ(browser->LocationURL().toStdString(), site.url("/gg/bp/next/"));
  EXPECT_TRUE(AvertNextShown);

  NavigateBannerForTick(*browser, 19);
  ASSERT_TRUE(waitUntil([&] { return spy->count() > 1; }, kLoadWaitMs));
  EXPECT_EQ(browser->LocationURL().toStdString(), site.url("/gg/bp/now/"));
}

TEST_F(BrowserTest, RenderProcessThatDiesCompletesAsFailedAndTheNextLoadWorks) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  ASSERT_TRUE(load(site.url("/gg/bp/first/")));
  ASSERT_TRUE(load("chrome://crash"));
  EXPECT_FALSE(browser->BodyHtml());
  ASSERT_TRUE(load(site.url("/gg/bp/now/")));
  EXPECT_NE(body().find("zoqrollaver_"), std::string::npos);
}

TEST_F(BrowserTest, GoingAwayWhileTheBodyReadIsPendingIsSafe) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  for (int delayMs : {0, 1, 5, 20}) {
    SCOPED_TRACE(delayMs);
    auto* doomed = new WebBrowser(panel.get());
    doomed->show();
    auto* view = doomed->findChild<QWebEngineView*>();
    ASSERT_TRUE(view);
    bool finished = false;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [&finished] { finished = true; });
    doomed->Navigate(q(site.url("/gg/bp/first/")));
    ASSERT_TRUE(waitUntil([&] { return finished; }, kLoadWaitMs));
    QTimer::singleShot(delayMs, panel.get(), [doomed] { delete doomed; });
    pumpEvents(200);
  }
}

// What a page's scripts get back; none of them shows anything or holds the load.
const char kDialogsPage[] = R"(<!DOCTYPE html><meta charset=utf-8><body><p id=out></p><script>
var out = [];
out.push('alert:' + alert('banner says hello'));
out.push('confirm:' + confirm('go on?'));
out.push('prompt:' + prompt('your name?', 'x'));
out.push('open:' + window.open('/popup/', '_blank'));
var frame = document.createElement('iframe');
document.body.appendChild(frame);
out.push('frameAlert:' + frame.contentWindow.alert('from a frame'));
document.getElementById('out').textContent = out.join(' ');
</script></body>)";

TEST_F(BrowserTest, PageScriptsOpenNoDialogOrWindowAndTheLoadCompletes) {
  PageServer server(PageServer::Pages{{"/dialogs/", kDialogsPage}});
  ASSERT_GT(server.port(), 0);
  WindowWatch watch(panel.get());
  ASSERT_TRUE(load(server.url("/dialogs/")));
  EXPECT_EQ(spy->count(), 1);
  EXPECT_NE(body().find("alert:undefined confirm:false prompt:null open:null frameAlert:undefined"),
            std::string::npos)
      << body();
  pumpEvents(200);
  EXPECT_EQ(watch.seen(), std::vector<std::string>{});
  EXPECT_EQ(server.requested(), std::vector<std::string>{"/dialogs/"});
}

// A link to a new window, clicked by the user, opens none either.
TEST_F(BrowserTest, ClickedLinkToANewWindowOpensNone) {
  PageServer server(
      PageServer::Pages{{"/links/",
                         "<!DOCTYPE html><body style='margin:0'><a href='/popup/' target='_blank' "
                         "style='display:block;width:300px;height:60px'>new window</a></body>"}});
  ASSERT_GT(server.port(), 0);
  ASSERT_TRUE(load(server.url("/links/")));
  WindowWatch watch(panel.get());
  ASSERT_TRUE(clickInPage());
  pumpEvents(500);
  EXPECT_EQ(watch.seen(), std::vector<std::string>{});
  EXPECT_EQ(server.requested(), std::vector<std::string>{"/links/"});
  EXPECT_EQ(browser->LocationURL().toStdString(), server.url("/links/"));
}

// A page that asks before it is left, after the user has clicked in it: the next
// navigation goes ahead without a question.
TEST_F(BrowserTest, PageThatAsksBeforeItIsLeftIsLeft) {
  PageServer server(PageServer::Pages{
      {"/stay/",
       "<!DOCTYPE html><body style='margin:0;height:62px'>stay<script>"
       "window.onbeforeunload=function(e){e.preventDefault();e.returnValue='stay';return 'stay';};"
       "</script></body>"},
      {"/next/", "<!DOCTYPE html><body>next</body>"}});
  ASSERT_GT(server.port(), 0);
  ASSERT_TRUE(load(server.url("/stay/")));
  WindowWatch watch(panel.get());
  ASSERT_TRUE(clickInPage());
  pumpEvents(200);
  ASSERT_TRUE(load(server.url("/next/")));
  EXPECT_EQ(browser->LocationURL().toStdString(), server.url("/next/"));
  EXPECT_NE(body().find("next"), std::string::npos) << body();
  EXPECT_EQ(watch.seen(), std::vector<std::string>{});
}

// Page icons are never asked for: neither the site's default one nor one a page names.
TEST_F(BrowserTest, NoPageIconIsRequested) {
  const std::string banner = SiteServer::projectPage("banner-first.html");
  ASSERT_FALSE(banner.empty());
  PageServer server(PageServer::Pages{{"/gg/bp/first/", banner},
                                      {"/named/",
                                       "<!DOCTYPE html><link rel=icon href='/icon.png'>"
                                       "<link rel=apple-touch-icon href='/touch.png'><body>named</body>"},
                                      {"/last/", "<!DOCTYPE html><body>last</body>"}});
  ASSERT_GT(server.port(), 0);
  ASSERT_TRUE(load(server.url("/gg/bp/first/")));
  ASSERT_TRUE(load(server.url("/named/")));
  pumpEvents(300);
  // A page's icon is asked for once its load has stopped; a later load runs after it.
  ASSERT_TRUE(load(server.url("/last/")));
  pumpEvents(300);
  EXPECT_EQ(server.requested(), (std::vector<std::string>{"/gg/bp/first/", "/named/", "/last/"}));
}

}  // namespace
