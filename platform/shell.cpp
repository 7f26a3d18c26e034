#include "shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "codepage.h"
#include "files.h"

extern char** environ;

namespace shell {

namespace {

constexpr std::array<std::string_view, 9> TextEditors = {
    "gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed", "pluma", "featherpad", "leafpad",
};

bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(program);
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

// Collects the child's exit status in the background so that it leaves no zombie.
void reapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // Without a thread the child stays a zombie until the tool ends; it still runs.
  }
}

}  // namespace

bool startDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  // The child starts with no signal blocked and the usual actions for the signals a
  // desktop program may have set aside, in a session of its own so that it outlives
  // a terminal the tool was started from.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  reapLater(pid);
  return true;
}

void openWithDefault(const std::string& target) { startDetached({"xdg-open", safeArgument(target)}); }

void openAddress(const std::string& address) {
  openWithDefault(address.find("://") == std::string::npos ? "http://" + address : address);
}

bool looksLocal(std::string_view text) {
  return text.find(':') != std::string_view::npos || text.starts_with('/');
}

void openPathOrAddress(const std::string& target) {
  // The scheme is looked for anywhere and in any case, so "HTTP://X" opens unchanged.
  const std::string lower = codepage::asciiLowerBytes(target);
  const bool web = lower.find("http:") != std::string::npos || lower.find("https:") != std::string::npos;
  const bool local = looksLocal(target);
  if (web || !local || files::folderExists(target) || files::fileExists(target))
    openWithDefault(local ? target : "http://" + target);
}

void openInTextEditor(const std::string& file) {
  for (std::string_view editor : TextEditors) {
    if (onPath(editor)) {
      startDetached({std::string(editor), safeArgument(file)});
      return;
    }
  }
  openWithDefault(file);
}

std::string safeArgument(const std::string& arg) {
  if (!arg.empty() && arg[0] == '-') return "./" + arg;
  return arg;
}

}  // namespace shell
