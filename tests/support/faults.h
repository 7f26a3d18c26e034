#pragma once
// Real faults for the tests of saves and batches: a small file system of its own, a
// read-only mount, file flags, a file-size limit, a child process to kill. Each helper
// undoes itself when it goes, also when the test failed; what the machine does not
// allow is told by ok() false and reason(), so that the test can skip with it.
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tempdir.h"

// Mounts are made in a mount namespace of the test program's own (entered at the
// first one), so that a test program that dies leaves none behind on the machine.
class MountFault {
 public:
  bool ok() const { return m_mounted && m_reason.empty(); }
  const std::string& reason() const { return m_reason; }

 protected:
  MountFault() = default;
  ~MountFault();
  MountFault(const MountFault&) = delete;
  MountFault& operator=(const MountFault&) = delete;
  // Calls mount(2); on failure records the reason.
  bool mountAt(const char* source, const std::string& target, const char* type, unsigned long flags,
               const char* data);
  // The mount stands but is not the fault asked for.
  void failed(std::string reason) { m_reason = std::move(reason); }

 private:
  std::string m_target;
  bool m_mounted = false;
  std::string m_reason;
};

// A tmpfs of the given size on the folder (created when missing).
class SmallDisk final : public MountFault {
 public:
  SmallDisk(const std::string& folder, std::size_t bytes);
  // Fills the file system with the file at path so that only `room` bytes stay free
  // (rounded down to whole blocks). False when it cannot.
  bool fillLeaving(const std::string& path, std::size_t room) const;
  // Free bytes now.
  unsigned long long freeBytes() const;

 private:
  std::string m_folder;
};

// A fresh folder for a test's files: in the temporary folder, or the root of a small
// disk mounted in one.
class TestFolder final {
 public:
  TestFolder(bool smallDisk, std::size_t bytes);
  // Where the files go, without a trailing "/".
  const std::string& root() const { return m_root; }
  // The temporary folder that holds it.
  const std::string& temp() const { return m_dir.path(); }
  bool ok() const { return !m_disk || m_disk->ok(); }
  std::string reason() const { return m_disk ? m_disk->reason() : std::string(); }

 private:
  TempDir m_dir;
  std::optional<SmallDisk> m_disk;
  std::string m_root;
};

// The folder mounted over itself read-only.
class ReadOnlyFolder final : public MountFault {
 public:
  explicit ReadOnlyFolder(const std::string& folder);
};

// File attribute flags (FS_IMMUTABLE_FL, FS_APPEND_FL) set on a file for the life of
// the object.
class FileFlags final {
 public:
  FileFlags(const std::string& path, int flags);
  ~FileFlags();
  FileFlags(const FileFlags&) = delete;
  FileFlags& operator=(const FileFlags&) = delete;
  bool ok() const { return m_set; }
  const std::string& reason() const { return m_reason; }

 private:
  std::string m_path;
  int m_old = 0;
  bool m_set = false;
  std::string m_reason;
};

// How a child process ended and what it wrote back.
struct ChildEnd {
  bool exited = false;  // ended by exit, with code
  int code = -1;
  int signal = 0;  // else the signal that ended it
  std::string report;
};

// Runs body in a forked child and waits for it; the child's return text comes back as
// report and it ends with exit code 0. A body that throws ends the child with code 1.
ChildEnd RunInChild(const std::function<std::string()>& body);

// "" when the folder holds exactly these files (path below it -> bytes), the folders on
// their way and nothing else; else one line for each difference. A path ending in "/"
// names a folder that may be empty. Hidden entries count
// like any other, so a temporary file left behind shows.
std::string FolderDifference(const std::string& top, const std::map<std::string, std::string>& files);

// A text of full lines ("a-" CR LF) of about the size, already as the batch writes it,
// so that replacing "a" by one letter keeps its size.
std::string Lines(std::size_t bytes);
// The text with every "a" replaced by `with`, as the batch "a" -> with leaves it.
std::string Replaced(std::string_view text, std::string_view with);
