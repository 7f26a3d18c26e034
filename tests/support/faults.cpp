/*
 * Causes real file system faults through Linux calls and takes them back in destructors. The mount
 * helpers share one path: check for root, enter a private mount namespace once, make the folder,
 * mount, and remember the target for the unmount. A mount or flag call that the machine refuses
 * leaves a reason, and only what was done is undone. Beside them, a forked child runs a body and
 * reports through a pipe, and a folder can be compared with the files expected in it.
 */
#include "faults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Enters a mount namespace of this process's own, once; mounts made after it end with
// the process. False (with the reason) where the machine does not allow it.
bool ownMountNamespace(std::string& reason) {
  // The static keeps the first result, good or bad, so later mounts neither enter a second
  // namespace nor try again after a refusal.
  static int err = [] {
    if (unshare(CLONE_NEWNS) != 0) return errno;
    // A new namespace starts with the propagation of the old one, which is often shared; without
    // this step the mounts made here could appear on the machine too.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    return 0;
  }();
  if (err != 0) reason = std::string("no mount namespace of its own: ") + std::strerror(err);
  return err == 0;
}

}  // namespace

MountFault::~MountFault() {
  // Detaching works even while a file below the mount is still open, where a plain unmount would
  // fail as busy.
  if (m_mounted) umount2(m_target.c_str(), MNT_DETACH);
}

bool MountFault::mountAt(const char* source, const std::string& target, const char* type, unsigned long flags,
                         const char* data) {
  if (geteuid() != 0) {
    m_reason = "mounting needs root";
    return false;
  }
  if (!ownMountNamespace(m_reason)) return false;
  fs::create_directories(target);
  if (mount(source, target.c_str(), type, flags, data) != 0) {
    m_reason = std::string("mount failed: ") + std::strerror(errno);
    return false;
  }
  // Set only after the mount succeeded, so the destructor cannot unmount something that stood
  // there before.
  m_target = target;
  m_mounted = true;
  return true;
}

SmallDisk::SmallDisk(const std::string& folder, std::size_t bytes) : m_folder(folder) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mountAt("tmpfs", folder, "tmpfs", 0, options.c_str());
}

bool SmallDisk::fillLeaving(const std::string& path, std::size_t room) const {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string chunk(65536, 'f');
  for (;;) {
    // The write that reaches the limit may store only a part and return its count; the next one
    // then fails and ends the loop.
    if (write(fd, chunk.data(), chunk.size()) < 0) break;
  }
  // Read before fstat, which could change errno. An end for another reason than a full disk gives
  // false.
  const bool full = errno == ENOSPC;
  struct stat st {};
  fstat(fd, &st);
  // With blocks of 4096, a file of 1048576 bytes and a room of 10000 is cut to 1038576; it still
  // needs 254 of its 256 blocks, so 8192 bytes become free. A room larger than the file gives a
  // negative size and false.
  const off_t size = st.st_size - static_cast<off_t>(room);
  const bool cut = full && size >= 0 && ftruncate(fd, size) == 0;
  close(fd);
  return cut;
}

unsigned long long SmallDisk::freeBytes() const {
  struct statvfs st {};
  if (statvfs(m_folder.c_str(), &st) != 0) return 0;
  return static_cast<unsigned long long>(st.f_bfree) * st.f_frsize;
}

TestFolder::TestFolder(bool smallDisk, std::size_t bytes) : m_root(m_dir.path()) {
  if (!smallDisk) return;
  m_root += "/fs";
  // m_disk is declared after m_dir and so goes first: the disk is unmounted before the temporary
  // folder is removed.
  m_disk.emplace(m_root, bytes);
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) {
  if (!mountAt(folder.c_str(), folder, nullptr, MS_BIND, nullptr)) return;
  // Linux ignores the read-only flag in the call that makes a bind mount, so a second call sets
  // it. If that fails, the mount is still undone by the destructor.
  if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    failed(std::string("cannot make the bind mount read-only: ") + std::strerror(errno));
}

FileFlags::FileFlags(const std::string& path, int flags) : m_path(path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &m_old) != 0) {
    m_reason = std::string("cannot read the file's flags: ") + std::strerror(errno);
  } else {
    // Adds to the flags the file already has; m_old keeps them for the destructor.
    int now = m_old | flags;
    if (ioctl(fd, FS_IOC_SETFLAGS, &now) != 0)
      m_reason = std::string("cannot set the file's flags: ") + std::strerror(errno);
    else
      m_set = true;
  }
  if (fd >= 0) close(fd);
}

FileFlags::~FileFlags() {
  if (!m_set) return;
  // Opened for reading only, because an immutable file cannot be opened for writing.
  const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ioctl(fd, FS_IOC_SETFLAGS, &m_old);
  close(fd);
}

ChildEnd RunInChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  ChildEnd end;
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return end;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return end;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    int code = 0;
    std::string report;
    try {
      report = body();
    } catch (...) {
      code = 1;
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t n = write(pipeFds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Leaves without running exit handlers or flushing the output buffers copied from the parent,
    // which would print their text twice.
    _exit(code);
  }
  // While the parent holds this end open, its read would never see the end of the data.
  close(pipeFds[1]);
  char buffer[4096];
  // Reads before it waits: a report larger than the pipe would block the child, and both would
  // wait for each other.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    end.report.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  end.exited = WIFEXITED(status);
  end.code = end.exited ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

std::string FolderDifference(const std::string& folder, const std::map<std::string, std::string>& files) {
  std::string top = folder;
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  std::set<std::string> folders;
  // A file "a/b/c.txt" makes "a" and "a/b" expected folders, and the name "x/" makes "x" one.
  for (const auto& [name, bytes] : files) {
    if (name.ends_with('/')) folders.insert(name.substr(0, name.size() - 1));
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      folders.insert(name.substr(0, slash));
  }
  std::string out;
  std::set<std::string> seen;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().lexically_relative(top).string();
    seen.insert(name);
    const auto file = files.find(name);
    // is_directory follows links, so a link to a folder needs the second check to be reported as
    // an entry of its own.
    if (it->is_directory() && !it->is_symlink()) {
      if (!folders.count(name)) out += "unexpected folder " + name + "\n";
      continue;
    }
    if (file == files.end()) {
      out += "unexpected " + name + "\n";
      continue;
    }
    if (!it->is_regular_file() || it->is_symlink()) {
      out += name + " is not a regular file\n";
      continue;
    }
    const std::string bytes = readBytes(it->path().string());
    if (bytes == file->second) continue;
    // Stops at the end of the shorter text: "abc" against "abcd" gives 3.
    const auto diff = std::mismatch(bytes.begin(), bytes.end(), file->second.begin(), file->second.end());
    out += name + ": " + std::to_string(bytes.size()) + " bytes, expected " +
           std::to_string(file->second.size()) + ", first difference at " +
           std::to_string(diff.first - bytes.begin()) + "\n";
  }
  if (ec) out += "cannot list " + top + ": " + ec.message() + "\n";
  for (const auto& [name, bytes] : files) {
    const bool folder = name.ends_with('/');
    if (!seen.count(folder ? name.substr(0, name.size() - 1) : name)) out += "missing " + name + "\n";
  }
  return out;
}

// Stops at the first full line that reaches the size, so 10 gives 12 bytes.
std::string Lines(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "a-\r\n";
  return text;
}

std::string Replaced(std::string_view text, std::string_view with) {
  std::string out;
  // The text put in is not searched again, so a replacement may itself contain "a".
  for (char c : text) out += c == 'a' ? with : std::string_view(&c, 1);
  return out;
}
