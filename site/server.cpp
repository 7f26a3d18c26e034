// The maker's web server: the banner pages, the help page, the product page and the
// home page, each served from one HTML file of the pages folder.
//
//   zoq_site [--host ADDR] [--port N] [--pages DIR]
//
// It prints the port it listens on as the first line of its output (useful with
// --port 0, which takes any free port) and serves until it is stopped; when the address
// is taken it says why and ends with status 1. In a page file, "{{site}}" stands for
// this server's own address (the host and port it listens on), so the links of a page
// lead back to the server that gave it out, whatever its port.
#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

struct Page {
  const char* path;
  const char* file;
};

// Every address the tool reaches, and the file in the pages folder that answers it.
constexpr Page kPages[] = {
    {"/", "index.html"},
    {"/gg/bp/first/", "banner-first.html"},
    {"/gg/bp/now/", "banner-now.html"},
    {"/gg/bp/next/", "banner-next.html"},
    {"/demo/vuduviduzodo/", "help.html"},
    {"/tr/", "product.html"},
};

constexpr int kDefaultPort = 8160;

struct Options {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  std::string pages = ZOQ_SITE_PAGES_DEFAULT;
};

void usage() { std::cerr << "usage: zoq_site [--host ADDR] [--port N] [--pages DIR]\n"; }

bool parsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

bool parseOptions(int argc, char** argv, Options& opts) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
    if (arg == "--host")
      opts.host = value;
    else if (arg == "--pages")
      opts.pages = value;
    else if (arg == "--port") {
      if (!parsePort(value, opts.port)) return false;
    } else
      return false;
  }
  return !opts.host.empty() && !opts.pages.empty();
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Each connection gets a worker of its own at once. The library's own pool has a fixed
// few threads and a connection keeps its thread for as long as the client holds it open
// (an idle keep-alive, a request sent a line at a time), so a handful of such clients
// kept every other request waiting. Workers are started on demand up to kMaxWorkers,
// and one that has had nothing to do for kIdleWorkerSeconds ends, so the server's
// memory follows the connections it holds and returns after a burst.
class ConnectionWorkers final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> job) override {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (m_jobs.size() > m_idle && m_workers < kMaxWorkers) {
      try {
        std::thread([this] { work(); }).detach();
        ++m_workers;
        return;
      } catch (const std::system_error&) {
        // No thread to be had: the connection waits for a worker that is running.
      }
    }
    m_wake.notify_one();
  }

  void shutdown() override {
    std::unique_lock lock(m_mutex);
    m_shutdown = true;
    m_wake.notify_all();
    m_gone.wait(lock, [this] { return m_workers == 0; });
  }

 private:
  static constexpr std::size_t kMaxWorkers = 512;
  static constexpr int kIdleWorkerSeconds = 30;

  void work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      ++m_idle;
      const bool woken = m_wake.wait_for(lock, std::chrono::seconds(kIdleWorkerSeconds),
                                         [this] { return !m_jobs.empty() || m_shutdown; });
      --m_idle;
      if (!woken || m_jobs.empty()) break;
      std::function<void()> job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
    --m_workers;
    m_gone.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_gone;
  std::deque<std::function<void()>> m_jobs;
  std::size_t m_workers = 0;
  std::size_t m_idle = 0;
  bool m_shutdown = false;
};

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  if (!parseOptions(argc, argv, opts)) {
    usage();
    return 2;
  }

  httplib::Server server;
  server.new_task_queue = [] { return new ConnectionWorkers; };
  // The listening socket takes SO_REUSEADDR alone, so a restart does not wait for the
  // old connections' TIME_WAIT. The library's default also sets SO_REUSEPORT, with which
  // a second server on a taken port starts anyway and the kernel shares the requests
  // between the two.
  int listener = -1;
  server.set_socket_options([&listener](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listener = sock;
  });
  std::string site;
  for (const Page& page : kPages) {
    // The file is read at every request, so an edited page shows without a restart.
    const std::string file = opts.pages + "/" + page.file;
    // The request's Host header is the client's text: a page's links never come from it.
    server.Get(page.path, [file, &site](const httplib::Request&, httplib::Response& res) {
      std::string body;
      if (!readFile(file, body)) {
        // Answered like an unknown address, so a banner strip showing it is put away.
        res.status = 404;
        return;
      }
      replaceAll(body, "{{site}}", site);
      res.set_header("Cache-Control", "no-store");
      res.set_content(body, "text/html; charset=utf-8");
    });
    // The same address written without its closing "/" leads to it.
    const std::string bare(page.path, std::string_view(page.path).size() - 1);
    if (!bare.empty())
      server.Get(bare, [target = std::string(page.path)](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target, 301);
      });
  }
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 404)
      res.set_content(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title></head>"
          "<body><h1>404 Not Found</h1></body></html>",
          "text/html; charset=utf-8");
  });

  int port = opts.port;
  errno = 0;
  if (port == 0) {
    port = server.bind_to_any_port(opts.host);
    if (port < 0) port = 0;
  } else if (!server.bind_to_port(opts.host, port)) {
    port = 0;
  }
  if (port == 0) {
    const int error = errno;
    std::cerr << "zoq_site: cannot listen on " << opts.host << ":" << opts.port;
    if (error != 0) std::cerr << ": " << std::strerror(error);
    std::cerr << "\n";
    return 1;
  }
  // The library listens with a backlog of a few connections; a client beyond them waits
  // for the kernel to retry its connection, a second or more.
  if (listener >= 0) listen(listener, SOMAXCONN);
  const bool bracketed = opts.host.find(':') != std::string::npos;
  site = "http://" + (bracketed ? "[" + opts.host + "]" : opts.host) + ":" + std::to_string(port);
  std::cout << port << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
