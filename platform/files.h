#pragma once
// File services. Paths are byte strings; "/" separates folders and two in a row are
// accepted as one. Nothing here shows a message.
#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace files {

// A file operation that failed: what was tried, on which path, and the system's reason.
class Error : public std::runtime_error {
 public:
  Error(const std::string& action, const std::string& path, const std::string& reason, int code = 0)
      : std::runtime_error(action + " " + path + ": " + reason), m_reason(reason), m_code(code) {}
  const std::string& reason() const { return m_reason; }
  // No file is at the path: nothing there, or a folder, or a link that leads nowhere.
  bool noFile() const { return m_code == ENOENT || m_code == ENOTDIR || m_code == EISDIR || m_code == ELOOP; }

 private:
  std::string m_reason;
  int m_code;
};

// The file was changed, replaced or deleted by another program after it was read; it is
// left as that program left it.
class Changed final : public Error {
 public:
  Changed(const std::string& path, bool gone)
      : Error("not saved", path, gone ? "deleted since it was read" : "changed since it was read"),
        m_gone(gone) {}
  bool gone() const { return m_gone; }

 private:
  bool m_gone;
};

// What a read saw of a file: enough to tell, before a save, whether another program
// changed, replaced or deleted it since.
struct Stamp {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = -1;  // -1: no file was read
  long long modifiedNs = 0;
  long long changedNs = 0;
  bool sameFileAs(const Stamp& other) const {
    return size >= 0 && device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
  }
};

struct Entry {
  std::string name;  // as the file system gives it
  bool isFolder = false;
};

// The entries of one folder in the file system's order, without "." and "..".
// A folder that is missing or cannot be read gives no entries.
std::vector<Entry> listFolder(const std::string& folder);

bool fileExists(const std::string& path);    // an existing file (following links), not a folder
bool folderExists(const std::string& path);  // an existing folder (following links)
// Creates the folder with every missing parent; true when the folder exists afterwards.
bool createFolders(const std::string& path);

// An open file descriptor, closed when the object goes.
class OpenFile final {
 public:
  OpenFile() = default;
  explicit OpenFile(int fd) : m_fd(fd) {}
  ~OpenFile() { close(); }
  OpenFile(OpenFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) adopt(std::exchange(other.m_fd, -1));
    return *this;
  }
  int get() const { return m_fd; }
  // Closes the file held and holds fd instead.
  void adopt(int fd) {
    close();
    m_fd = fd;
  }
  void close();
  // Closes and gives the close's result, which is where some file systems tell of a
  // write that did not reach the disk.
  int closeChecked();

 private:
  int m_fd = -1;
};

// The whole file, and when asked its stamp as the read saw it. Only regular files are
// read. Throws Error when it cannot be opened or read, and, when a stamp is asked for,
// Changed when another program wrote the file while it was read: such bytes are no
// state of the file, and nothing should be copied or saved from them. keepOpen, when given, holds the
// file open: a save that replaces it then only renames, and the old file's room is
// given back when keepOpen closes, after the save.
std::string readFile(const std::string& path, Stamp* stamp = nullptr, OpenFile* keepOpen = nullptr);
// The same, nullopt where no file is at the path (Error::noFile).
std::optional<std::string> readFileIfAny(const std::string& path, Stamp* stamp = nullptr,
                                         OpenFile* keepOpen = nullptr);

// What a save did.
enum class Saved {
  Unchanged,  // the bytes on disk were the new bytes: nothing was written
  Written,
  ThisNameOnly,  // written, and the file's other hard links keep the old bytes
};

// Saves the whole file so that it holds either all its old bytes or all the new ones,
// whatever happens to the program or the disk:
// - a read-only file (owner write bit clear) or anything but a regular file is refused
//   before anything is written; a symbolic link is saved at its target;
// - equal bytes write nothing (onDisk, when given, are the bytes read with readStamp);
// - otherwise a new file in the same folder (unnamed where the file system allows, so a
//   kill leaves nothing behind) takes the bytes, the owner and group, the mode and the
//   extended attributes (POSIX ACLs among them), and is renamed over the path;
// - just before the rename the file must still be what readStamp saw (or, without one,
//   what the save itself saw at its start): else Changed is thrown and nothing is
//   written. A missing file is created as any program creates one (its mode from the
//   umask or the folder's default ACL), unless readStamp says it existed.
// Throws Error on any failure, leaving the file and its folder as they were.
Saved saveFile(const std::string& path, std::string_view bytes, const Stamp* readStamp = nullptr,
               const std::string_view* onDisk = nullptr);

// Saves like saveFile, keeping what it learns of a folder (an open handle, whether new
// files there inherit an ACL or a group) for the next save in the same folder: a batch
// saves many files of one folder after another. One per thread.
class Saver final {
 public:
  Saver();
  ~Saver();
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  Saved save(const std::string& path, std::string_view bytes, const Stamp* readStamp = nullptr,
             const std::string_view* onDisk = nullptr);

  struct Folder;

 private:
  Folder& folder(const std::string& folder, const std::string& path);

  // The folders saved in last, the most recent first: a batch with backups alternates
  // between a file's folder and the backup folder.
  std::vector<std::unique_ptr<Folder>> m_folders;
  int m_umask = -1;  // read at the first save
  unsigned m_uid;    // the process's owner and group
  unsigned m_gid;
};

// Moves a file; never overwrites an existing path. Throws Error when the move fails.
void moveNoReplace(const std::string& from, const std::string& to);

// Steps of a save at which a test can stop the program or change the file; Read is a
// stamped read's, once it has the bytes.
enum class SaveStep { Read, Opened, Written, BeforeRename, Renamed };
using SaveStepHook = void (*)(SaveStep);
void setSaveStepHook(SaveStepHook hook);

// The folder of the running program, with its trailing "/". setProgramFolder is a
// seam for tests.
std::string programFolder();
void setProgramFolder(const std::string& folder);

// $HOME with a trailing "/" ("/" when unset).
std::string homeFolder();

}  // namespace files
