#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace files {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
  throw Error(what, path, std::strerror(err), err);
}

// Writes all bytes; false with errno set when the file takes fewer.
bool writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

Stamp stampOf(const struct stat& st) {
  Stamp s;
  s.device = static_cast<unsigned long long>(st.st_dev);
  s.inode = static_cast<unsigned long long>(st.st_ino);
  s.size = static_cast<long long>(st.st_size);
  s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return s;
}

// Renames without replacing an existing name. Where the file system cannot (EINVAL,
// ENOSYS: NFS among others) a hard link, which fails on an existing name just the same,
// takes its place, and the old name is removed. False with errno set.
bool renameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;
  if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (::linkat(fromDir, from, toDir, to, 0) != 0) return false;
  if (::unlinkat(fromDir, from, 0) == 0) return true;
  const int err = errno;
  ::unlinkat(toDir, to, 0);
  errno = err;
  return false;
}

std::atomic<SaveStepHook> g_saveStepHook{nullptr};

void reached(SaveStep step) {
  if (SaveStepHook hook = g_saveStepHook.load()) hook(step);
}

// A write beyond the file-size limit must fail as EFBIG, not end the program.
void ignoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGXFSZ, SIG_IGN); });
}

// Reads a value whose size is asked for first: call(nullptr, 0) gives the size and
// call(buffer, size) the bytes, asked again when the value grew in between. nullopt,
// with errno set, when a call fails.
template <class Call>
std::optional<std::string> readSized(Call&& call) {
  for (;;) {
    ssize_t size = call(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size == 0) return bytes;
    size = call(bytes.data(), bytes.size());
    if (size < 0 && errno == ERANGE) continue;
    if (size < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
  }
}

// The names of a file's extended attributes (of the open file when fd is one),
// "\0"-separated; an empty list where the file system has none.
std::string attributeNames(const std::string& path, int fd) {
  const std::optional<std::string> names = readSized([&](char* buffer, std::size_t size) {
    return fd >= 0 ? ::flistxattr(fd, buffer, size) : ::listxattr(path.c_str(), buffer, size);
  });
  if (names) return *names;
  if (errno == ENOTSUP || errno == ENOSYS) return {};
  fail("cannot read the extended attributes of", path, errno);
}

// The attribute's value; nullopt when the file has no such attribute.
std::optional<std::string> attributeValue(const std::string& path, int fd, const char* name) {
  const std::optional<std::string> value = readSized([&](char* buffer, std::size_t size) {
    return fd >= 0 ? ::fgetxattr(fd, name, buffer, size) : ::getxattr(path.c_str(), name, buffer, size);
  });
  if (value || errno == ENODATA) return value;
  fail(std::string("cannot read the attribute ") + name + " of", path, errno);
}

std::vector<std::string> splitNames(const std::string& names) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    out.emplace_back(names, at, (end == std::string::npos ? names.size() : end) - at);
    at = end == std::string::npos ? names.size() : end + 1;
  }
  return out;
}

// Gives the new file exactly the original's extended attributes: each one copied, and,
// where the folder gives new files attributes of their own (a default ACL), those
// removed.
void copyAttributes(const std::string& original, int fd, const std::string& path, bool inherits) {
  const std::vector<std::string> wanted = splitNames(attributeNames(original, -1));
  for (const std::string& name :
       inherits ? splitNames(attributeNames(original, fd)) : std::vector<std::string>()) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA)
      fail("cannot keep the extended attributes (" + name + ") of", path, errno);
  }
  for (const std::string& name : wanted) {
    const std::optional<std::string> value = attributeValue(original, -1, name.c_str());
    if (!value) continue;  // removed meanwhile
    if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) == 0) continue;
    const int err = errno;
    // The system may set some attributes itself (a security label) and refuse to have
    // them set: that is fine when the value is already the original's.
    if (attributeValue(original, fd, name.c_str()) == value) continue;
    fail("cannot keep the extended attribute " + name + " of", path, err);
  }
}

}  // namespace

// What a save needs of the folder it writes in, kept for the next save there.
struct Saver::Folder {
  std::string path;
  OpenFile fd;            // O_PATH handle of the folder
  bool inherits = false;  // new files get attributes of their own there (a default ACL)
  bool ownGroup = true;   // new files take the process's group there
};

namespace {

// The new file of a save, in the folder of the file it replaces. Unnamed where the file
// system can make one, so that a kill of the program leaves nothing behind; a named
// hidden file where it cannot. Removed unless it took the place of the file.
class NewFile final {
 public:
  NewFile(int dir, const std::string& path, mode_t mode) : m_path(path), m_dir(dir) {
    m_fd.adopt(::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (m_fd.get() >= 0) {
      m_self = "/proc/self/fd/" + std::to_string(m_fd.get());
      return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
      fail("cannot create a new file beside", path, errno);
    m_fd.adopt(openNamed());
    if (m_fd.get() < 0) fail("cannot create a new file beside", path, errno);
    m_named = true;
  }
  ~NewFile() {
    m_fd.close();
    if (!m_name.empty()) ::unlinkat(m_dir, m_name.c_str(), 0);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return m_fd.get(); }
  // A named file is made with mode 0600 while it is written: its mode is always set.
  bool named() const { return m_named; }

  // Puts the new file at the name: over the file there, or only where there is none.
  void takePlace(const std::string& name, bool replace) {
    if (m_name.empty()) {
      if (!replace) {
        if (!linkAs(name)) fail("cannot create", m_path, errno);
        closeChecked();
        return;
      }
      // An unnamed file cannot replace another: it gets a hidden name, and the rename
      // follows at once, so that a kill finds that name only while the link itself runs.
      // The close comes after: a file system with unnamed files reports no error there.
      if (!claimHiddenName([&](const std::string& temp) { return linkAs(temp); }))
        fail("cannot name the new file of", m_path, errno);
      if (::renameat(m_dir, m_name.c_str(), m_dir, name.c_str()) != 0) fail("cannot replace", m_path, errno);
      m_name.clear();
      m_fd.close();
      return;
    }
    closeChecked();
    const bool renamed = replace ? ::renameat(m_dir, m_name.c_str(), m_dir, name.c_str()) == 0
                                 : renameNoReplace(m_dir, m_name.c_str(), m_dir, name.c_str());
    if (!renamed) fail("cannot replace", m_path, errno);
    m_name.clear();
  }

 private:
  bool linkAs(const std::string& name) {
    if (::linkat(AT_FDCWD, m_self.c_str(), m_dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc the descriptor itself can be linked, where the process may.
    return errno == ENOENT && ::linkat(m_fd.get(), "", m_dir, name.c_str(), AT_EMPTY_PATH) == 0;
  }

  static std::string temporaryName() {
    static std::mt19937_64 random(std::random_device{}());
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    char name[32];
    std::snprintf(name, sizeof name, ".zoqsave-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFULL));
    return name;
  }

  // Gives the new file a hidden name of its own: claim(name) makes it, failing with
  // EEXIST where another file has that name. False with errno set.
  template <class Claim>
  bool claimHiddenName(Claim&& claim) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = temporaryName();
      if (claim(temp)) {
        m_name = std::move(temp);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  int openNamed() {
    int fd = -1;
    claimHiddenName([&](const std::string& temp) {
      fd = ::openat(m_dir, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
      return fd >= 0;
    });
    return fd;
  }

  void closeChecked() {
    if (m_fd.closeChecked() != 0) fail("cannot write", m_path, errno);
  }

  std::string m_path;  // the file it stands in for, for messages
  int m_dir;
  OpenFile m_fd;
  bool m_named = false;
  std::string m_name;  // its name while it has one that is not the file's
  std::string m_self;  // the unnamed file's path through /proc
};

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

void OpenFile::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

int OpenFile::closeChecked() { return ::close(std::exchange(m_fd, -1)); }

std::string readFile(const std::string& path, Stamp* stamp, OpenFile* keepOpen) {
  // Non-blocking so that a FIFO without a writer cannot hang the caller; only regular
  // files are read.
  OpenFile fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) fail("cannot open", path, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail("cannot read", path, errno);
  if (!S_ISREG(st.st_mode)) fail("cannot read", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  // The size that fstat gave is read; a file that grows meanwhile shows in its stamp
  // when it is saved, so its end need not be looked for. Without a stamp the read goes
  // on to the end.
  std::string bytes(static_cast<std::size_t>(st.st_size) + (stamp ? 0 : 1), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", path, errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    if (!stamp && done == bytes.size()) bytes.resize(bytes.size() + 65536);
  }
  bytes.resize(done);
  if (stamp) {
    reached(SaveStep::Read);
    *stamp = stampOf(st);
    // A file that shrank, grew or was written while it was read gives bytes of no state
    // of it: a copy made of them would replace a good one.
    struct stat after;
    if (done != static_cast<std::size_t>(st.st_size) || ::fstat(fd.get(), &after) != 0 ||
        !stamp->sameFileAs(stampOf(after)))
      throw Changed(path, false);
  }
  if (keepOpen) *keepOpen = std::move(fd);
  return bytes;
}

std::optional<std::string> readFileIfAny(const std::string& path, Stamp* stamp, OpenFile* keepOpen) {
  try {
    return readFile(path, stamp, keepOpen);
  } catch (const Error& error) {
    if (!error.noFile()) throw;
    return std::nullopt;
  }
}

Saver::Saver() : m_uid(::geteuid()), m_gid(::getegid()) {}
Saver::~Saver() = default;

// The folder open for saves: one of those kept, or opened now in place of the oldest.
Saver::Folder& Saver::folder(const std::string& folder, const std::string& path) {
  for (std::size_t i = 0; i < m_folders.size(); ++i) {
    if (m_folders[i]->path != folder) continue;
    std::rotate(m_folders.begin(), m_folders.begin() + static_cast<std::ptrdiff_t>(i),
                m_folders.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return *m_folders.front();
  }
  auto opened = std::make_unique<Folder>();
  opened->fd.adopt(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (opened->fd.get() < 0) fail("cannot open the folder of", path, errno);
  struct stat st;
  if (::fstat(opened->fd.get(), &st) != 0) fail("cannot open the folder of", path, errno);
  // Whatever rule the folder or its mount follows, a folder of the process's own group
  // gives new files that group.
  opened->ownGroup = st.st_gid == m_gid;
  const std::string self = "/proc/self/fd/" + std::to_string(opened->fd.get());
  const ssize_t acl = ::getxattr(self.c_str(), "system.posix_acl_default", nullptr, 0);
  // Where that cannot be told, the new file is checked for attributes of its own.
  opened->inherits = acl > 0 || (acl < 0 && errno != ENODATA && errno != ENOTSUP);
  opened->path = folder;
  constexpr std::size_t kept = 4;
  if (m_folders.size() == kept) m_folders.pop_back();
  m_folders.insert(m_folders.begin(), std::move(opened));
  return *m_folders.front();
}

Saved saveFile(const std::string& path, std::string_view bytes, const Stamp* readStamp,
               const std::string_view* onDisk) {
  Saver saver;
  return saver.save(path, bytes, readStamp, onDisk);
}

Saved Saver::save(const std::string& path, std::string_view bytes, const Stamp* readStamp,
                  const std::string_view* onDisk) {
  if (path.empty()) fail("cannot save", path, ENOENT);
  ignoreFileSizeSignal();
  struct stat st;
  bool exists = true;
  std::string target = path;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) fail("cannot save", path, errno);
    exists = false;
  } else if (S_ISLNK(st.st_mode)) {
    // A link is saved at its target and stays a link; a dangling one is not followed.
    target = resolvedTarget(path);
    if (::stat(target.c_str(), &st) != 0) fail("cannot save", path, errno);
  }
  if (!exists && readStamp) throw Changed(path, true);
  Stamp seen;
  if (exists) {
    if (!S_ISREG(st.st_mode)) fail("cannot save", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // The owner write bit decides, also for root, who could write the file anyway.
    if ((st.st_mode & S_IWUSR) == 0) throw Error("cannot save", path, "the file is read-only", EACCES);
    seen = stampOf(st);
    if (readStamp && !readStamp->sameFileAs(seen)) throw Changed(path, false);
    if (static_cast<std::size_t>(st.st_size) == bytes.size()) {
      if (readStamp && onDisk) {
        // The work text unchanged since its read is often the very bytes read.
        if ((onDisk->data() == bytes.data() && onDisk->size() == bytes.size()) || *onDisk == bytes)
          return Saved::Unchanged;
      } else {
        OpenFile fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() >= 0 && sameBytes(fd.get(), bytes)) return Saved::Unchanged;
      }
    }
  }

  Folder& folder = this->folder(folderOf(target), path);
  if (m_umask < 0) m_umask = static_cast<int>(currentUmask());
  const auto umask = static_cast<mode_t>(m_umask);
  const mode_t mode = exists ? st.st_mode & 07777 : 0666 & ~umask;
  // A file new at its name is made as any program makes one, so that the umask or the
  // folder's default ACL gives its mode. A replacement is made with the mode it must
  // have where the umask and the folder leave that mode alone; otherwise the mode is
  // set once the owner is.
  const mode_t openMode = !exists ? 0666 : !folder.inherits && (mode & ~umask & 0777) == mode ? mode : 0600;
  NewFile file(folder.fd.get(), path, openMode);
  reached(SaveStep::Opened);
  if (!writeAll(file.fd(), bytes)) fail("cannot write", path, errno);
  reached(SaveStep::Written);
  if (exists) {
    // fchown before fchmod: changing the owner clears the set-id bits.
    const bool ownerKept = st.st_uid == m_uid && st.st_gid == m_gid && folder.ownGroup;
    if (!ownerKept && ::fchown(file.fd(), st.st_uid, st.st_gid) != 0)
      fail("cannot keep the owner of", path, errno);
  }
  const bool modeGiven = !file.named() && (!exists || openMode == mode);
  if (!modeGiven && ::fchmod(file.fd(), mode) != 0) fail("cannot keep the mode of", path, errno);
  if (exists) copyAttributes(target, file.fd(), path, folder.inherits);

  reached(SaveStep::BeforeRename);
  const std::string name = nameOf(target);
  if (exists) {
    // The last look before the rename: another program's change since the read (or
    // since this save began) is never overwritten.
    struct stat now;
    if (::fstatat(folder.fd.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) throw Changed(path, true);
      fail("cannot save", path, errno);
    }
    if (!seen.sameFileAs(stampOf(now))) throw Changed(path, false);
  }
  file.takePlace(name, exists);
  reached(SaveStep::Renamed);
  return exists && st.st_nlink > 1 ? Saved::ThisNameOnly : Saved::Written;
}

void moveNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) fail("cannot move", from, ENOENT);
  if (!renameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str())) fail("cannot move", from, errno);
}

void setSaveStepHook(SaveStepHook hook) { g_saveStepHook.store(hook); }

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
