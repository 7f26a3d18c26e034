/*
 * Runs the servers and clients that tests need on the loopback address: the site program as a
 * child process, an HTTP server inside the test process, a socket that never answers, and
 * connections held open. The child is started by spawnSite and read through pipes; SiteServer
 * learns the port from the first line that the child prints. Starting up is bounded by deadlines
 * on the steady clock, which msLeft turns into poll timeouts. PageServer and HeldConnections each
 * run a thread that reaches its state through a plain pointer to Impl, so their destructors join
 * that thread before Impl is freed.
 */
#include "siteserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

// POSIX leaves this declaration to the program; posix_spawnp needs it to hand the environment on.
extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;

std::string envOr(const char* name, const std::string& fallback) {
  // A variable that is set but empty counts as not set.
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

int msLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
          .count();
  // Never negative, because poll takes a negative timeout as a wait without end. Less than one
  // millisecond left counts as 0.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads the first line that the child writes, within the time limit.
std::string readFirstLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (line.find('\n') == std::string::npos && msLeft(deadline) > 0) {
    pollfd p{fd, POLLIN, 0};
    // Both a timeout (0) and an error (-1) end the reading with what has come so far.
    if (poll(&p, 1, msLeft(deadline)) <= 0) break;
    char buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    // 0 means that the child has ended or closed its output, so no line end will come.
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  // Bytes read past the line end are dropped: "8080\nready" gives "8080". Without a line end find
  // gives npos, and the whole text is returned.
  return line.substr(0, line.find('\n'));
}

std::string siteProgram() { return envOr("ZOQ_SITE_SERVER", "zoq_site"); }

// Starts the site server program with the arguments given, its output and error output
// going to the descriptors given (-1: inherited); -1 when it cannot be started.
pid_t spawnSite(const std::vector<std::string>& args, int outFd, int errFd) {
  const std::string program = siteProgram();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of all, so all must not change from here until the spawn
  // has returned.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 does not have the close-on-exec flag, so it stays open in the child
  // while the pipe's own descriptors close there.
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number instead of setting errno, and pid holds nothing useful
  // when it fails.
  return rc == 0 ? pid : -1;
}

// Tells which port the kernel chose for a socket bound to port 0; 0 when it cannot be told.
int boundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

int loopbackSocket() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which boundPort then reads back.
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SiteServer::SiteServer(const std::string& pagesDir, int port) {
  const std::string pages = pagesDir.empty() ? envOr("ZOQ_SITE_PAGES", "") : pagesDir;
  std::vector<std::string> args = {"--host", "127.0.0.1", "--port", std::to_string(port)};
  if (!pages.empty()) {
    args.push_back("--pages");
    args.push_back(pages);
  }
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  const pid_t pid = spawnSite(args, out[1], -1);
  // The parent's copy of the write end has to go: while it is open, a child that dies gives no end
  // of file, and readFirstLine would wait out its whole time limit.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return;
  }
  m_pid = pid;
  const std::string line = readFirstLine(out[0]);
  close(out[0]);
  // Text that is no number, or no text at all, gives 0, the sign of a failed start. m_pid stays
  // set, so the destructor still ends the child.
  m_port = std::atoi(line.c_str());
}

SiteServer::~SiteServer() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  // Collects the ended child so that no zombie is left. The wait has no time limit of its own; it
  // returns once SIGTERM has ended the child.
  waitpid(m_pid, &status, 0);
}

std::string SiteServer::projectPage(std::string_view name) {
  const std::string dir = envOr("ZOQ_SITE_PAGES", "");
  if (dir.empty()) return {};
  std::ifstream in(dir + "/" + std::string(name), std::ios::binary);
  std::ostringstream bytes;
  // A file that did not open adds no characters here, so the result is "".
  bytes << in.rdbuf();
  return bytes.str();
}

std::string SiteServer::base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string SiteServer::url(std::string_view path) const { return base() + std::string(path); }

SilentServer::SilentServer() {
  m_fd = loopbackSocket();
  if (m_fd < 0) return;
  // Connections complete in the backlog; nothing ever reads or answers them.
  if (listen(m_fd, 16) != 0) {
    close(m_fd);
    m_fd = -1;
    return;
  }
  // The socket was bound to port 0, so its real number has to be asked for.
  m_port = boundPort(m_fd);
}

SilentServer::~SilentServer() {
  if (m_fd >= 0) close(m_fd);
}

std::string SilentServer::base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

// The socket is bound but never listens, so no connection can be left over to hold the port after
// close.
int UnusedPort() {
  const int fd = loopbackSocket();
  if (fd < 0) return 0;
  const int port = boundPort(fd);
  close(fd);
  return port;
}

std::string HttpGet(int port, std::string_view path, std::string_view host) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // "Connection: close" makes the server end the connection after its answer, and that end is
    // what stops the read loop below.
    const std::string request = "GET " + std::string(path) + " HTTP/1.1\r\nHost: " + std::string(host) +
                                "\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL makes writing to a closed connection an error instead of a SIGPIPE, which would
    // end the test program.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The limit holds for each wait, not for the whole answer. After a timeout, the part
        // received so far is returned.
        if (poll(&p, 1, kStartTimeoutMs) <= 0) break;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  close(fd);
  return answer;
}

SiteRun RunSiteServer(const std::vector<std::string>& args, int waitMs) {
  SiteRun run;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  const pid_t pid = spawnSite(args, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // Both pipes are watched at once. Reading one to its end before the other could hang, as a child
  // blocks once the pipe nobody reads is full.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  // Counts the pipes that have not reached their end; with no child there is nothing to read.
  int open = pid < 0 ? 0 : 2;
  while (open > 0 && msLeft(deadline) > 0) {
    if (poll(fds, 2, msLeft(deadline)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe also sets revents (POLLHUP); the read below then returns 0 and retires the
      // entry.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[512];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        texts[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        // poll skips entries with a negative descriptor. The real descriptor is still in out[0] or
        // err[0], where it is closed after the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  if (pid < 0) return run;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs. This look comes before the deadline test, so a child
    // that ended just in time still counts as ended.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      run.ended = true;
      break;
    }
    if (msLeft(deadline) == 0) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait is short. ended stays false, which tells a stopped
      // child from one that ended by itself.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal of its own has ended set but keeps exitStatus at -1.
  if (run.ended && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

// The mutex guards requested, which the server's threads write and the test reads. port is set
// before the thread starts and does not change afterwards.
struct PageServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::vector<std::string> requested;
};

PageServer::PageServer(Pages pages) : m_impl(std::make_unique<Impl>()) {
  Impl* d = m_impl.get();
  // Nothing else may ever share the port, and no connection outlives its request, so the
  // server stops at once.
  d->server.set_socket_options([](int) {});
  d->server.set_keep_alive_max_count(1);
  // The handler runs on the server's threads. It owns the pages and only reads them, so they need
  // no lock.
  d->server.Get(".*", [d, pages = std::move(pages)](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(d->mutex);
      // Recorded before the lookup, so paths answered with 404 are listed too.
      d->requested.push_back(req.path);
    }
    const auto page = pages.find(req.path);
    if (page == pages.end()) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(page->second, "text/html; charset=utf-8");
  });
  // Binding on this thread makes the port known before the constructor returns; only the listening
  // moves to the other thread.
  d->port = d->server.bind_to_any_port("127.0.0.1");
  if (d->port <= 0) {
    d->port = 0;
    return;
  }
  d->thread = std::thread([d] { d->server.listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (!d->server.is_running() && msLeft(deadline) > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PageServer::~PageServer() {
  // No thread was started when the port could not be bound.
  if (!m_impl->thread.joinable()) return;
  // stop() does nothing to a server that is not listening yet, so wait for it, but no
  // longer than for its start: one that never got to listen has ended its thread itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (!m_impl->server.is_running() && msLeft(deadline) > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_impl->server.stop();
  m_impl->thread.join();
}

int PageServer::port() const { return m_impl->port; }

std::string PageServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_impl->port) + std::string(path);
}

std::vector<std::string> PageServer::requested() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->requested;
}

// The constructor fills idle and slow before the driver starts; from then on only the driver
// touches them. The mutex guards stop, and connected keeps its first count after the connections
// close.
struct HeldConnections::Impl {
  std::vector<int> idle;
  std::vector<int> slow;
  int connected = 0;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread driver;
};

namespace {

// Non-blocking connections to 127.0.0.1:port, all started at once; those that are not
// connected within the time limit are closed and left out.
std::vector<int> connectAll(int port, int count, std::chrono::steady_clock::time_point deadline) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::vector<pollfd> pending;
  std::vector<int> done;
  for (int i = 0; i < count; ++i) {
    // Non-blocking, so connect returns at once with EINPROGRESS and all the handshakes go on side
    // by side.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
      done.push_back(fd);
    else if (errno == EINPROGRESS)
      pending.push_back({fd, POLLOUT, 0});
    else
      close(fd);
  }
  while (!pending.empty() && msLeft(deadline) > 0) {
    if (poll(pending.data(), pending.size(), msLeft(deadline)) <= 0) break;
    std::vector<pollfd> still;
    for (const pollfd& p : pending) {
      if (p.revents == 0) {
        still.push_back({p.fd, POLLOUT, 0});
        continue;
      }
      // poll only tells that the attempt has ended; SO_ERROR tells whether it succeeded.
      int error = 0;
      socklen_t len = sizeof error;
      if (getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
        done.push_back(p.fd);
      else
        close(p.fd);
    }
    pending = std::move(still);
  }
  for (const pollfd& p : pending) close(p.fd);
  return done;
}

void sendText(int fd, std::string_view text) {
  // MSG_DONTWAIT drops text that does not fit the send buffer, so one full connection cannot hold
  // up the rest. The result is ignored, as the server may have closed the connection.
  send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

HeldConnections::HeldConnections(int port, int idle, int slow, int lineEveryMs, int lifetimeMs)
    : m_impl(std::make_unique<Impl>()) {
  Impl* d = m_impl.get();
  const auto start = std::chrono::steady_clock::now();
  const auto connectBy = start + std::chrono::milliseconds(kStartTimeoutMs);
  d->idle = connectAll(port, idle, connectBy);
  // Both groups share one deadline: if the idle ones took 4 of the 10 seconds, the slow ones have
  // 6 left.
  d->slow = connectAll(port, slow, connectBy);
  d->connected = static_cast<int>(d->idle.size() + d->slow.size());
  // The blank line that would end the headers is never sent, so the request stays unfinished.
  for (int fd : d->slow) sendText(fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  const auto end = start + std::chrono::milliseconds(lifetimeMs);
  d->driver = std::thread([d, lineEveryMs, end] {
    std::unique_lock lock(d->mutex);
    for (int line = 0;; ++line) {
      const auto next =
          std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(lineEveryMs));
      // wait_until returns the value of stop, so a chance wake-up does not end the wait, and the
      // lock is free meanwhile for the destructor. With a line every 300 ms and a lifetime of 1000
      // ms, lines go out at about 300, 600 and 900, and at 1000 next equals end.
      if (d->wake.wait_until(lock, next, [d] { return d->stop; }) || next == end) break;
      const std::string header = "X-Slow-" + std::to_string(line) + ": 1\r\n";
      for (int fd : d->slow) sendText(fd, header);
    }
    for (int fd : d->idle) close(fd);
    for (int fd : d->slow) close(fd);
    d->idle.clear();
    d->slow.clear();
  });
}

HeldConnections::~HeldConnections() {
  {
    std::lock_guard lock(m_impl->mutex);
    // Set under the lock, so the driver cannot miss the wake-up between testing stop and going to
    // sleep.
    m_impl->stop = true;
  }
  m_impl->wake.notify_all();
  m_impl->driver.join();
}

int HeldConnections::connected() const { return m_impl->connected; }

long ResidentKib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The 6 skips "VmRSS:"; atol then passes over the blanks and stops at the unit, so "VmRSS:
  // 1234 kB" gives 1234.
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}
