#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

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

TEST_F(SiteServerTest, HostHeaderThatIsNoPlainHostIsNotPutIntoPages) {
  const std::string answer = HttpGet(server->port(), "/", "x\"><script>alert(1)</script>");
  EXPECT_EQ(body(answer), "home http://" + host + "/");
  EXPECT_EQ(body(HttpGet(server->port(), "/", "localhost:8160")), "home http://localhost:8160/");
}

TEST_F(SiteServerTest, MissingPageFileIsNotFoundWithAFailureWord) {
  std::remove(pages.file("help.html").c_str());
  const std::string answer = HttpGet(server->port(), "/demo/vuduviduzodo/", host);
  EXPECT_EQ(statusLine(answer), "HTTP/1.1 404 Not Found");
  EXPECT_NE(body(answer).find("404 Not Found"), std::string::npos);
}

}  // namespace
