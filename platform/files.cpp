#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

namespace files {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
  throw Error(what + " " + path + ": " + std::strerror(err));
}

class Fd final {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  void reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  // Closes and reports the error of the close, which is where some file systems tell
  // of a write that did not reach the disk.
  int close() {
    int rc = ::close(m_fd);
    m_fd = -1;
    return rc;
  }

 private:
  int m_fd;
};

// Writes all bytes; false with errno set when the file takes fewer.
bool writeAll(int fd, std::string_view bytes, off_t offset = -1) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = offset < 0 ? ::write(fd, bytes.data() + done, bytes.size() - done)
                           : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                      offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// True when the open file holds exactly the bytes (its size is known to be equal).
bool sameBytes(int fd, std::string_view bytes) {
  char buffer[65536];
  std::size_t pos = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return pos == bytes.size();
    if (pos + static_cast<std::size_t>(n) > bytes.size()) return false;
    if (std::memcmp(buffer, bytes.data() + pos, static_cast<std::size_t>(n)) != 0) return false;
    pos += static_cast<std::size_t>(n);
  }
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// A temporary file beside the file it stands in for, removed unless it was renamed.
class TempFile final {
 public:
  explicit TempFile(const std::string& folder)
      : m_path(folder + (folder.back() == '/' ? "" : "/") + ".zoqsave-XXXXXX"),
        m_fd(::mkostemp(m_path.data(), O_CLOEXEC)) {
    if (m_fd.get() < 0) {
      int err = errno;
      m_path.clear();
      fail("cannot create a temporary file in", folder, err);
    }
  }
  ~TempFile() {
    m_fd.reset();
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return m_fd.get(); }
  const std::string& path() const { return m_path; }
  int close() { return m_fd.close(); }
  void released() { m_path.clear(); }

 private:
  std::string m_path;
  Fd m_fd;
};

enum class InPlace { Written, Untouched, Damaged };

InPlace rewriteInPlace(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return InPlace::Untouched;
  if (!writeAll(fd.get(), bytes, 0)) return InPlace::Damaged;
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return InPlace::Damaged;
  if (fd.close() != 0) return InPlace::Damaged;
  return InPlace::Written;
}

std::string resolvedTarget(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) fail("cannot resolve the link", path, errno);
  std::string target(real);
  std::free(real);
  return target;
}

std::mutex g_programFolderMutex;
std::string g_programFolder;

}  // namespace

std::vector<Entry> listFolder(const std::string& folder) {
  std::vector<Entry> entries;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return entries;
  const int dirFd = ::dirfd(dir.get());
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (!e) break;  // the end, or an error that ends the listing with what it has
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    Entry entry;
    entry.name = name;
    if (e->d_type == DT_DIR) {
      entry.isFolder = true;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      entry.isFolder = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createFolders(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    if (path[pos - 1] == '/') continue;  // "//" inside, or the root
    std::string prefix = path.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      // A parent may exist but be unreadable to us; the last step decides.
      if (pos == path.size()) break;
    }
  }
  return folderExists(path);
}

std::string readFile(const std::string& path) {
  // Non-blocking so that a FIFO without a writer cannot hang the caller; only regular
  // files are read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) fail("cannot open", path, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail("cannot read", path, errno);
  if (!S_ISREG(st.st_mode)) fail("cannot read", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", path, errno);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void saveFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) fail("cannot save", path, ENOENT);
  struct stat lst, st;
  bool exists = true;
  std::string target = path;
  if (::lstat(path.c_str(), &lst) != 0) {
    if (errno != ENOENT) fail("cannot save", path, errno);
    exists = false;
  } else if (S_ISLNK(lst.st_mode)) {
    // A link is saved at its target and stays a link; a dangling one is not followed.
    target = resolvedTarget(path);
  }
  if (exists) {
    if (::stat(target.c_str(), &st) != 0) fail("cannot save", path, errno);
    if (!S_ISREG(st.st_mode)) fail("cannot save", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // The owner write bit decides, also for root, who could write the file anyway.
    if ((st.st_mode & S_IWUSR) == 0) fail("cannot save the read-only file", path, EACCES);
    if (static_cast<std::size_t>(st.st_size) == bytes.size()) {
      Fd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
      if (fd.get() >= 0 && sameBytes(fd.get(), bytes)) return;
    }
  }

  TempFile temp(folderOf(target));
  if (!writeAll(temp.fd(), bytes)) fail("cannot write", temp.path(), errno);
  const bool hardLinked = exists && st.st_nlink > 1;
  if (exists) {
    struct stat tst;
    if (::fstat(temp.fd(), &tst) != 0) fail("cannot write", temp.path(), errno);
    // fchown before fchmod: changing the owner clears the set-id bits.
    if ((tst.st_uid != st.st_uid || tst.st_gid != st.st_gid) &&
        ::fchown(temp.fd(), st.st_uid, st.st_gid) != 0 && !hardLinked)
      fail("cannot keep the owner of", path, errno);
    if (::fchmod(temp.fd(), st.st_mode & 07777) != 0 && !hardLinked)
      fail("cannot keep the mode of", path, errno);
  } else if (::fchmod(temp.fd(), 0666 & ~currentUmask()) != 0) {
    fail("cannot set the mode of", path, errno);
  }
  if (temp.close() != 0) fail("cannot write", temp.path(), errno);

  if (hardLinked) {
    // Rewriting in place keeps every link; the complete copy made above shows that
    // the bytes can be written before the file itself is touched.
    switch (rewriteInPlace(target, bytes)) {
      case InPlace::Written:
        return;
      case InPlace::Untouched:
        fail("cannot open for writing", path, errno);
      case InPlace::Damaged: {
        int err = errno;
        // Give up the link rather than leave the file with only part of its bytes.
        if (::rename(temp.path().c_str(), target.c_str()) == 0) temp.released();
        fail("cannot rewrite the hard-linked file", path, err);
      }
    }
  }
  if (::rename(temp.path().c_str(), target.c_str()) != 0) fail("cannot replace", path, errno);
  temp.released();
}

bool moveNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing: a hard link fails on an existing
  // path just the same.
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

std::string programFolder() {
  {
    std::lock_guard<std::mutex> lock(g_programFolderMutex);
    if (!g_programFolder.empty()) return g_programFolder;
  }
  std::string exe(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return "./";
  exe.resize(static_cast<std::size_t>(n));
  std::string folder = folderOf(exe);
  if (folder.back() != '/') folder += '/';
  return folder;
}

void setProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_programFolderMutex);
  g_programFolder = folder;
  if (!g_programFolder.empty() && g_programFolder.back() != '/') g_programFolder += '/';
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  std::string folder = (home && *home) ? home : "/";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace files
