#pragma once
// Test servers on 127.0.0.1, each on a port of its own, so that tests may run in
// parallel.
#include <string>
#include <string_view>

// The site server program (ZOQ_SITE_SERVER) on an ephemeral port, serving the pages
// folder given, or the project's own pages (ZOQ_SITE_PAGES). Stopped when the object
// goes.
class SiteServer final {
 public:
  explicit SiteServer(const std::string& pagesDir = "");
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  // 0 when the server did not start.
  int port() const { return m_port; }
  // "http://127.0.0.1:PORT"
  std::string base() const;
  // base() + path
  std::string url(std::string_view path) const;

 private:
  int m_pid = -1;
  int m_port = 0;
};

// A server that accepts connections and never answers them.
class SilentServer final {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int port() const { return m_port; }
  std::string base() const;

 private:
  int m_fd = -1;
  int m_port = 0;
};

// A port of 127.0.0.1 on which nothing listens (taken and released at once).
int UnusedPort();

// The whole answer (status line, headers, body) to one GET of path from 127.0.0.1:port,
// sent with the Host header given; "" when there was no answer.
std::string HttpGet(int port, std::string_view path, std::string_view host);
