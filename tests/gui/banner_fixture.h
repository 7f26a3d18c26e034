#pragma once
// The main window started against a site server of its own on a free port: the
// project's pages, or the pages a test writes into a folder of its own. The banner's
// globals start as at a fresh start of the program.
#include <stdlib.h>

#include <QLabel>
#include <QObject>
#include <memory>
#include <string>

#include "common/globalparam.h"
#include "mainform_fixture.h"
#include "platform/browser.h"
#include "support/siteserver.h"
#include "web/bannercheck.h"

inline constexpr int kPageLoadMs = 40000;

// A minimal page whose body holds the text given.
inline std::string BannerPageHtml(std::string_view body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>banner</title></head><body>" +
         std::string(body) + "</body></html>";
}

inline std::string BoundsText(const QWidget& w) {
  return std::to_string(w.x()) + "," + std::to_string(w.y()) + " " + std::to_string(w.width()) + "x" +
         std::to_string(w.height());
}

class BannerTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    RollingLinksLoaded = false;
    AvertNextShown = false;
    RollingIndex = 0;
    ExitPageUrl.clear();
  }

  // Serves the project's pages, or those written with WritePage when `own` is set.
  void Serve(bool own = false) {
    site = std::make_unique<SiteServer>(own ? pages.path() : std::string());
    ASSERT_GT(site->port(), 0);
    setenv("ZOQ_WEB_SERVER_BASE", site->base().c_str(), 1);
  }
  // The file of the test's own pages folder that answers one address of the site.
  void WritePage(const char* file, std::string_view body) const { pages.write(file, BannerPageHtml(body)); }

  // Creates the window and counts the banner's completed navigations. The window's own
  // handler was connected first, so it has run whenever the count moves.
  void StartBanner() {
    Start();
    browser = Find<WebBrowser>("WebBrowserTop");
    panel = Find<QWidget>("SbAvert");
    QObject::connect(browser, &WebBrowser::NavigateComplete2, form.get(), [this] { ++completed; });
  }
  bool WaitCompleted(int count) {
    return waitUntil([&] { return completed >= count; }, kPageLoadMs);
  }
  // Loads an address of the site in the banner and waits for its completion.
  bool LoadBanner(std::string_view path) {
    const int before = completed;
    browser->Navigate(QString::fromStdString(site->url(path)));
    return WaitCompleted(before + 1);
  }

  std::string Banner() const { return BoundsText(*browser); }
  // Where a fitted banner lies over the panel as it is now.
  std::string Fitted() const {
    return "-4,-4 " + std::to_string(panel->width() + 8) + "x" + std::to_string(panel->height() + 8);
  }
  std::string Location() const { return browser->LocationURL().toStdString(); }

  TempDir pages;
  std::unique_ptr<SiteServer> site;
  WebBrowser* browser = nullptr;
  QWidget* panel = nullptr;
  int completed = 0;
};
