#pragma once
// Test servers on 127.0.0.1, each on a port of its own, so that tests may run in
// parallel.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The site server program (ZOQ_SITE_SERVER) on an ephemeral port, serving the pages
// folder given, or the project's own pages (ZOQ_SITE_PAGES). Stopped when the object
// goes.
class SiteServer final {
 public:
  // port 0 takes any free port.
  explicit SiteServer(const std::string& pagesDir = "", int port = 0);
  // Reads the project's page file name ("banner-first.html") from ZOQ_SITE_PAGES; ""
  // when it cannot be read.
  static std::string projectPage(std::string_view name);
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  // 0 when the server did not start.
  int port() const { return m_port; }
  // "http://127.0.0.1:PORT"
  std::string base() const;
  // base() + path
  std::string url(std::string_view path) const;
  int pid() const { return m_pid; }

 private:
  int m_pid = -1;
  int m_port = 0;
};

// One run of the site server program with the arguments given (after the program's
// name), for at most waitMs; a server that is still running then is stopped.
struct SiteRun {
  bool ended = false;  // false: it was still running and was stopped
  int exitStatus = -1;
  std::string out;
  std::string err;
};
SiteRun RunSiteServer(const std::vector<std::string>& args, int waitMs);

// A server inside the test process on an ephemeral port of 127.0.0.1: each path given
// is answered with its HTML, any other with 404, and every path asked for is recorded.
class PageServer final {
 public:
  // Path to HTML.
  using Pages = std::map<std::string, std::string>;
  explicit PageServer(Pages pages);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  int port() const;
  std::string url(std::string_view path) const;
  // Every path asked for so far, in the order the requests came.
  std::vector<std::string> requested() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Connections to 127.0.0.1:port that take a server's time without ever finishing a
// request: idle ones send nothing; slow ones send a request line, then one header line
// every lineEveryMs. All of them close when the object goes, and by themselves after
// lifetimeMs, so a test that fails early leaves none behind.
class HeldConnections final {
 public:
  HeldConnections(int port, int idle, int slow, int lineEveryMs, int lifetimeMs);
  ~HeldConnections();
  HeldConnections(const HeldConnections&) = delete;
  HeldConnections& operator=(const HeldConnections&) = delete;

  // How many of them connected.
  int connected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The resident memory of a process in KiB, from /proc; 0 when it cannot be read.
long ResidentKib(int pid);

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
