// The banner across the top of the main window: the first page a second after start,
// the check at every completed navigation, the refit at a resize and the reload tick.
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "banner_fixture.h"
#include "web/aboutus.h"

namespace {

constexpr char kStartBounds[] = "592,-2000 369x62";
constexpr char kParked[] = "-2000,-2000";

// The parked banner keeps its size; only where it lies counts.
std::string Where(const std::string& bounds) { return bounds.substr(0, bounds.find(' ')); }

}  // namespace

TEST_F(BannerTest, FirstPageComesOnceAndCoversThePanel) {
  Serve();
  StartBanner();
  Show();
  EXPECT_EQ(Banner(), kStartBounds) << "out of view until a page has come";
  form->resize(1000, 700);
  EXPECT_EQ(Banner(), kStartBounds) << "a resize before the first page changes nothing";

  EXPECT_TRUE(form->TimerFirstRun->isActive());
  ASSERT_TRUE(WaitCompleted(1));
  EXPECT_FALSE(form->TimerFirstRun->isActive());
  EXPECT_EQ(Location(), site->url("/gg/bp/first/"));
  EXPECT_EQ(Banner(), Fitted());

  const int narrow = panel->width();
  form->resize(1200, 700);
  ASSERT_GT(panel->width(), narrow);
  EXPECT_EQ(Banner(), Fitted()) << "the resize fits the banner over the wider panel";
}

// Pages are judged one by one: a rejected page parks the banner, a resize leaves it
// parked, the next good page fits it again.
TEST_F(BannerTest, RejectedPageStaysParkedUntilAGoodOne) {
  WritePage("banner-first.html", "<div>无法显示此页</div>");
  WritePage("banner-now.html", "<div>ZOQ</div>");
  WritePage("banner-next.html", "<script>var s = 'Page NOT Found';</script><p>ok</p>");
  Serve(true);
  StartBanner();
  Show();
  ASSERT_TRUE(WaitCompleted(1));
  EXPECT_EQ(Where(Banner()), kParked);
  form->resize(1100, 720);
  EXPECT_EQ(Where(Banner()), kParked) << "a resize never brings a parked banner back";

  ASSERT_TRUE(LoadBanner("/gg/bp/now/"));
  EXPECT_EQ(Banner(), Fitted());
  form->resize(1000, 700);
  EXPECT_EQ(Banner(), Fitted());

  ASSERT_TRUE(LoadBanner("/gg/bp/next/"));
  EXPECT_EQ(Where(Banner()), kParked) << "the words count in any case, also inside a script";
  form->resize(1150, 700);
  EXPECT_EQ(Where(Banner()), kParked);
}

// With the maker's server down the browser shows its own error page, which names the
// failure in Chinese: the banner is parked and the picture behind it shows.
TEST_F(BannerTest, ServerDownParksTheBanner) {
  const std::string base = "http://127.0.0.1:" + std::to_string(UnusedPort());
  setenv("ZOQ_WEB_SERVER_BASE", base.c_str(), 1);
  StartBanner();
  Show();
  ASSERT_TRUE(WaitCompleted(1));
  EXPECT_EQ(Location(), base + "/gg/bp/first/");
  EXPECT_EQ(Where(Banner()), kParked);
}

// Each reload tick draws afresh: sooner or later the next page is requested, once, and
// from then on only the now page. The banner is pointed at a blank page before every
// tick, so that a tick that requests nothing shows.
TEST_F(BannerTest, ReloadTicksRequestTheNextPageOnceThenOnlyTheNowPage) {
  Serve();
  StartBanner();
  form->TimerFirstRun->stop();
  const std::string now = site->url("/gg/bp/now/"), next = site->url("/gg/bp/next/");
  std::vector<std::string> requested;
  int idle = 0;
  for (int tick = 0; tick < 120; ++tick) {
    browser->Navigate(QStringLiteral("about:blank"));
    form->TimerRunAvertTimer();
    if (Location() == "about:blank")
      ++idle;
    else
      requested.push_back(Location());
  }
  EXPECT_EQ(std::count(requested.begin(), requested.end(), next), 1);
  EXPECT_EQ(std::count(requested.begin(), requested.end(), now) + 1, std::ssize(requested));
  EXPECT_GT(idle, 0);
  EXPECT_TRUE(AvertNextShown);
  EXPECT_TRUE(form->TimerRunAvert->isActive());
}

// A server that takes the connection and never answers: the window goes on working,
// the banner stays out of view, and the close is not held up.
TEST_F(BannerTest, ServerThatNeverAnswersLeavesTheWindowWorking) {
  SilentServer silent;
  ASSERT_GT(silent.port(), 0);
  setenv("ZOQ_WEB_SERVER_BASE", silent.base().c_str(), 1);
  StartBanner();
  Show();
  ASSERT_TRUE(waitUntil([&] { return Location() == silent.base() + "/gg/bp/first/"; }));

  TFrmVersion about;
  FrmVersion = &about;
  QTest::mouseClick(Find<QToolButton>("BtnAboutus"), Qt::LeftButton);
  EXPECT_TRUE(about.isVisible());
  form->resize(1000, 700);
  pumpEvents(200);
  EXPECT_EQ(Banner(), kStartBounds);

  Stop();
  FrmVersion = nullptr;
  EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{"xdg-open <" + silent.base() + "/>"}));
}
