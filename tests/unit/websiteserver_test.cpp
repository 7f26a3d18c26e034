#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/siteserver.h"
#include "support/tempdir.h"

namespace {

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string header(const std::string& answer, const std::string& name) {
  const std::size_t at = answer.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const std::size_t from = at + 4 + name.size();
  return answer.substr(from, answer.find("\r\n", from) - from);
}

std::string body(const std::string& answer) {
  const std::size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

class SiteServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pages.write("index.html", "home {{site}}/");
    pages.write("banner-first.html", "first <a>{{site}}/tr/</a> {{site}}");
    pages.write("banner-now.html", "now");
    pages.write("banner-next.html", "next");
    pages.write("help.html", "help");
    pages.write("product.html", "product");
    server = std::make_unique<SiteServer>(pages.path());
    ASSERT_GT(server->port(), 0);
    host = "127.0.0.1:" + std::to_string(server->port());
  }
  TempDir pages;
  std::unique_ptr<SiteServer> server;
  std::string host;
};

TEST_F(SiteServerTest, ServesEachAddressFromItsPageFile) {
  struct Case {
    const char* path;
    const char* body;
  };
  const Case cases[] = {
      {"/", "home http://HOST/"},      {"/gg/bp/first/", "first <a>http://HOST/tr/</a> http://HOST"},
      {"/gg/bp/now/", "now"},          {"/gg/bp/next/", "next"},
      {"/demo/vuduviduzodo/", "help"}, {"/tr/", "product"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string answer = HttpGet(server->port(), c.path, host);
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(header(answer, "Content-Type"), "text/html; charset=utf-8");
    std::string expected = c.body;
    for (std::size_t at; (at = expected.find("HOST")) != std::string::npos;) expected.replace(at, 4, host);
    EXPECT_EQ(body(answer), expected);
  }
}

TEST_F(SiteServerTest, OtherAddressesAreMissingOrLeadToTheirPage) {
  struct Case {
    const char* path;
    const char* status;
    const char* location;
  };
  const Case cases[] = {
      {"/nope", "HTTP/1.1 404 Not Found", ""},
      {"/gg/bp/", "HTTP/1.1 404 Not Found", ""},
      {"/gg/bp/first/x", "HTTP/1.1 404 Not Found", ""},
      {"/help.html", "HTTP/1.1 404 Not Found", ""},
      {"/../index.html", "HTTP/1.1 404 Not Found", ""},
      {"/tr", "HTTP/1.1 301 Moved Permanently", "/tr/"},
      {"/gg/bp/now", "HTTP/1.1 301 Moved Permanently", "/gg/bp/now/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string answer = HttpGet(server->port(), c.path, host);
    EXPECT_EQ(statusLine(answer), c.status);
    EXPECT_EQ(header(answer, "Location"), c.location);
  }
}

// The Host header is the client's text; a page's links lead to the server that gave it
// out whatever it says.
const char* const kForgedHosts[] = {"evil.example.com", "localhost:8160", "127.0.0.1:1",
                                    "x\"><script>alert(1)</script>", ""};

TEST_F(SiteServerTest, ForgedHostChangesNoLink) {
  for (const char* forged : kForgedHosts) {
    SCOPED_TRACE(forged);
    EXPECT_EQ(body(HttpGet(server->port(), "/", forged)), "home http://" + host + "/");
    EXPECT_EQ(body(HttpGet(server->port(), "/gg/bp/first/", forged)),
              "first <a>http://" + host + "/tr/</a> http://" + host);
  }
}

TEST(SiteServerPages, ForgedHostChangesNoLinkInAnyPage) {
  SiteServer site;
  ASSERT_GT(site.port(), 0);
  const std::string host = "127.0.0.1:" + std::to_string(site.port());
  struct Case {
    const char* path;
    bool linksToItsServer;
  };
  const Case cases[] = {{"/gg/bp/first/", true},        {"/gg/bp/now/", true},
                        {"/gg/bp/next/", true},         {"/", false},
                        {"/demo/vuduviduzodo/", false}, {"/tr/", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string page = body(HttpGet(site.port(), c.path, host));
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.find("http://" + host + "/") != std::string::npos, c.linksToItsServer);
    for (const char* forged : kForgedHosts) {
      SCOPED_TRACE(forged);
      EXPECT_EQ(body(HttpGet(site.port(), c.path, forged)), page);
    }
  }
}

TEST_F(SiteServerTest, MissingPageFileIsNotFoundWithAFailureWord) {
  std::remove(pages.file("help.html").c_str());
  const std::string answer = HttpGet(server->port(), "/demo/vuduviduzodo/", host);
  EXPECT_EQ(statusLine(answer), "HTTP/1.1 404 Not Found");
  EXPECT_NE(body(answer).find("404 Not Found"), std::string::npos);
}

TEST_F(SiteServerTest, SecondServerOnATakenPortEndsAndTheFirstKeepsServing) {
  const SiteRun second = RunSiteServer(
      {"--host", "127.0.0.1", "--port", std::to_string(server->port()), "--pages", pages.path()}, 5000);
  EXPECT_TRUE(second.ended) << "the second server kept running; said " << second.out;
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "zoq_site: cannot listen on " + host + ": Address already in use\n");
  // The second one has ended by now, so these requests cannot catch it sharing the port
  // (its exit status and message do): they show that its failed start left the first one
  // answering every request.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(body(HttpGet(server->port(), "/", host)), "home http://" + host + "/");
  }
}

TEST_F(SiteServerTest, PortTakenByAnotherProgramEndsTheServer) {
  SilentServer other;
  ASSERT_GT(other.port(), 0);
  const SiteRun run = RunSiteServer({"--host", "127.0.0.1", "--port", std::to_string(other.port())}, 5000);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "zoq_site: cannot listen on 127.0.0.1:" + std::to_string(other.port()) +
                         ": Address already in use\n");
}

// Connections that the server closed wait in TIME_WAIT for a while; they must not keep
// a restarted server from its port.
TEST_F(SiteServerTest, RestartOnTheSamePortRightAfterServing) {
  const int port = server->port();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(body(HttpGet(port, "/", host)), "home http://" + host + "/");
  server.reset();
  SiteServer again(pages.path(), port);
  ASSERT_EQ(again.port(), port);
  EXPECT_EQ(body(HttpGet(port, "/", host)), "home http://" + host + "/");
}

// Clients that hold connections open without finishing a request: a normal request is
// still answered at once, and the server's memory does not grow with them.
TEST_F(SiteServerTest, NormalRequestIsAnsweredWhileManyConnectionsAreHeld) {
  constexpr int kIdle = 100;
  constexpr int kSlow = 100;
  constexpr int kLineEveryMs = 2000;
  const long before = ResidentKib(server->pid());
  ASSERT_GT(before, 0);
  HeldConnections held(server->port(), kIdle, kSlow, kLineEveryMs, 20000);
  ASSERT_EQ(held.connected(), kIdle + kSlow);

  // Requests before and after the slow clients' next lines. Each gets a second try: a
  // loaded machine may hold one up, a server that queues it behind the held
  // connections holds up both.
  long worst = 0;
  std::vector<long> resident;
  for (int delayMs : {200, 2300, 2300}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    long best = 1L << 30;
    for (int attempt = 0; attempt < 2 && best >= 1000; ++attempt) {
      const auto start = std::chrono::steady_clock::now();
      const std::string answer = HttpGet(server->port(), "/gg/bp/now/", host);
      const long ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
              .count();
      EXPECT_EQ(body(answer), "now");
      best = std::min(best, ms);
    }
    worst = std::max(worst, best);
    resident.push_back(ResidentKib(server->pid()));
  }
  EXPECT_LT(worst, 1000) << "ms for a normal request";
  // A worker per connection costs some memory (a few MB for all of them, several times
  // that in a sanitizer build); what the held connections send must not add to it.
  EXPECT_LT(resident.front() - before, 64 * 1024) << "KiB more with the connections open, from " << before;
  EXPECT_LT(resident.back() - resident.front(), 2 * 1024) << "KiB more while they were held";
}

}  // namespace
