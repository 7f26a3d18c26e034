/*
 * Runs the file layer against real temporary folders: listing, existence checks, folder creation,
 * whole-file reads, saves, moves that refuse to overwrite, and the program and home folders. The
 * save and move tests compare bytes, lstat data and a sorted listing afterwards, so a leftover
 * temporary file shows as well as wrong contents. Some tests change state of the whole process,
 * namely the umask, the file size limit, the program folder and HOME, and put it back before they
 * end. The system call filter cannot be taken back, so it is set in a child process only.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/faults.h"
#include "support/tempdir.h"

namespace {

// The folder's entries sorted, folders marked with a trailing "/": "a b/ c".
std::string listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const files::Entry& e : files::listFolder(folder)) names.push_back(e.name + (e.isFolder ? "/" : ""));
  // The file system gives entries in no fixed order. Sorting goes by unsigned byte, so ".hidden"
  // comes before the letters and a name starting with 0xB1 comes last.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// Looks at the path itself and not at what a link points to, which lets the tests tell a kept link
// from one replaced by a file. If lstat fails, the test is marked failed but goes on with a zeroed
// struct.
struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Sets the file's modification time far into the past, so that a rewrite shows.
void ageFile(const std::string& path) {
  // Access and modification time both become second 1000000000, in September 2001, which no write
  // made during the test can produce by chance.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(FilesList, EntriesInTheFolder) {
  TempDir dir;
  dir.write("plain.txt", "x");
  dir.write(".hidden", "x");
  dir.write("name with blanks.tar.gz", "x");
  dir.write("\xB1\xED\xFF.txt", "x");  // not valid in UTF-8
  dir.write("dir.with.dot/inner.txt", "x");
  mkdir(dir.file(".hiddendir").c_str(), 0755);
  symlink("dir.with.dot", dir.file("link-to-folder").c_str());
  symlink("plain.txt", dir.file("link-to-file").c_str());
  symlink("nowhere", dir.file("dangling").c_str());
  // A link to a folder is listed as a folder and carries the slash, while a link to a file and a
  // dangling link are listed as plain entries. The dangling one is still listed, although nothing
  // stands behind it.
  EXPECT_EQ(listing(dir.path()),
            ".hidden .hiddendir/ dangling dir.with.dot/ link-to-file link-to-folder/ name with blanks.tar.gz "
            "plain.txt \xB1\xED\xFF.txt");
  EXPECT_EQ(listing(dir.path() + "//dir.with.dot/"), "inner.txt");
}

TEST(FilesList, FolderThatCannotBeListedGivesNothing) {
  TempDir dir;
  EXPECT_EQ(listing(dir.file("missing")), "");
  EXPECT_EQ(listing(dir.write("file.txt", "x")), "");
  EXPECT_EQ(listing(""), "");
  mkdir(dir.file("empty").c_str(), 0755);
  EXPECT_EQ(listing(dir.file("empty")), "");
}

TEST(FilesExist, FilesAndFolders) {
  TempDir dir;
  dir.write("f.txt", "x");
  dir.write("d/inner", "x");
  symlink("f.txt", dir.file("lf").c_str());
  symlink("d", dir.file("ld").c_str());
  symlink("nowhere", dir.file("dangling").c_str());
  // fileExists is expected to be true for a FIFO too: it answers for things that exist and are not
  // folders, not just for regular files. Links are followed, so a dangling one counts as neither.
  mkfifo(dir.file("fifo").c_str(), 0600);
  struct Case {
    const char* path;
    bool file, folder;
  } cases[] = {
      {"f.txt", true, false},    {"d", false, true},    {"d/", false, true},
      {"lf", true, false},       {"ld", false, true},   {"dangling", false, false},
      {"missing", false, false}, {"fifo", true, false}, {"f.txt/x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files::fileExists(dir.file(c.path)), c.file);
    EXPECT_EQ(files::folderExists(dir.file(c.path)), c.folder);
  }
  EXPECT_FALSE(files::fileExists(""));
  EXPECT_FALSE(files::folderExists(""));
}

TEST(FilesCreateFolders, MissingParentsAreCreated) {
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {
      {"a/b/c", true},       {"a//b///x/", true}, {"a/b/c", true},         {"name with blanks/x", true},
      {"file.txt/x", false}, {"", false},         {"\xB1\xED/\xFF", true},
  };
  TempDir dir;
  dir.write("file.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The empty case has to reach createFolders as an empty path; joined to the temporary folder
    // it would no longer test that.
    std::string path = *c.path ? dir.file(c.path) : "";
    EXPECT_EQ(files::createFolders(path), c.ok);
    EXPECT_EQ(files::folderExists(path), c.ok);
  }
  // "a/b/c" is created twice and "a//b///x/" has doubled slashes, yet only c and x stand in a/b:
  // existing folders are accepted and repeated slashes make no extra level.
  EXPECT_EQ(listing(dir.file("a/b")), "c/ x/");
}

TEST(FilesRead, WholeFileOrError) {
  TempDir dir;
  // The length 7 is given because the text starts with a NUL, at which a plain literal would end
  // as an empty string.
  std::string bytes("\0a\r\nb\0\xFF", 7);
  EXPECT_EQ(files::readFile(dir.write("nul.bin", bytes)), bytes);
  EXPECT_EQ(files::readFile(dir.write("empty", "")), "");
  // The last byte differs from the rest, so a read that stops early or repeats a block cannot pass
  // as the whole file.
  std::string big(300000, 'x');
  big[299999] = 'y';
  EXPECT_EQ(files::readFile(dir.write("big", big)), big);

  // Opening a FIFO for reading normally waits for a writer, and there is none here. The read has
  // to end with an error instead of hanging the test.
  mkfifo(dir.file("fifo").c_str(), 0600);
  for (const char* bad : {"missing", "", "fifo"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(files::readFile(*bad ? dir.file(bad) : ""), files::Error);
  }
  EXPECT_THROW(files::readFile(dir.path()), files::Error);
}

// Makes this process meet a file system as NFS is: no unnamed files (openat with
// O_TMPFILE gives EOPNOTSUPP) and no rename that refuses to replace (renameat2 gives
// EINVAL). "" when done, else why it cannot be.
std::string BehaveAsNfs() {
#if defined(__x86_64__)
  // The bit that O_TMPFILE adds to O_DIRECTORY.
  constexpr unsigned kTmpFileBit = 020000000;
  // Jump counts are relative to the next instruction. Calls of another architecture are let
  // through first, since their numbers mean other calls. A renameat2 falls into the EINVAL return;
  // anything but openat then skips three instructions to the final allow. For openat the flags are
  // loaded and only the one bit is tested, so opening a folder with plain O_DIRECTORY still works.
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      // The low half of the flags argument.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFileBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  // Without the no-new-privileges setting an ordinary user may not install a filter. Once
  // installed, it stays for the life of the process, so this must not be called in the test
  // process itself.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
    return std::string("no seccomp filter: ") + std::strerror(errno);
  return "";
#else
  return "the system call filter is written for x86-64";
#endif
}

TEST(FilesSave, NewAndChangedFiles) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file yet
    // Held as std::string with its own length, because the last case contains NUL bytes that would
    // cut a C string short.
    std::string bytes;
  } cases[] = {
      {"new file", nullptr, "a\r\nb\r\n"},
      {"longer", "ab", "abcdef"},
      {"shorter", "abcdef", "ab"},
      {"emptied", "abc", ""},
      {"same size other bytes", "abc", "abd"},
      {"nul bytes", "x", std::string("\0\0\xFF", 3)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file(std::string(c.name) + ".txt");
    if (c.before) writeBytes(path, c.before);
    files::saveFile(path, c.bytes);
    EXPECT_EQ(readBytes(path), c.bytes);
  }
  // No temporary file is left beside the saved ones.
  EXPECT_EQ(listing(dir.path()),
            "emptied.txt longer.txt new file.txt nul bytes.txt same size other bytes.txt shorter.txt");
}

TEST(FilesSave, NewFileTakesItsModeFromTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back before the checks. New files start
  // from 0666: without the bits of 027 that leaves 0640, and without those of 077 it leaves 0600.
  const mode_t old = umask(027);
  files::saveFile(dir.file("a"), "x");
  umask(077);
  files::saveFile(dir.file("b"), "x");
  umask(old);
  EXPECT_EQ(statOf(dir.file("a")).st_mode & 07777, 0640u);
  EXPECT_EQ(statOf(dir.file("b")).st_mode & 07777, 0600u);
}

TEST(FilesSave, EqualBytesWriteNothing) {
  TempDir dir;
  std::string path = dir.write("same.txt", "unchanged\r\n");
  ageFile(path);
  const struct stat before = statOf(path);
  files::saveFile(path, "unchanged\r\n");
  const struct stat after = statOf(path);
  // Both checks are needed: a save that puts a new file in place changes the inode number, while a
  // rewrite in place keeps it but moves the aged modification time.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(readBytes(path), "unchanged\r\n");
}

TEST(FilesSave, RefusedFilesStayAsTheyWere) {
  TempDir dir;
  // Replacing a file by rename needs write permission on the folder, not on the file. The save
  // therefore has to look at the file's own mode to refuse this one, and also when it is reached
  // through ro-link.
  std::string readOnly = dir.write("ro.txt", "old");
  chmod(readOnly.c_str(), 0444);
  std::string readOnlyLink = dir.file("ro-link");
  symlink("ro.txt", readOnlyLink.c_str());
  std::string dangling = dir.file("dangling");
  symlink("nowhere.txt", dangling.c_str());
  std::string fifo = dir.file("fifo");
  mkfifo(fifo.c_str(), 0600);
  for (const std::string& path : {readOnly, readOnlyLink, dangling, fifo, dir.path(), std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(files::saveFile(path, "new"), files::Error);
  }
  EXPECT_EQ(readBytes(readOnly), "old");
  EXPECT_EQ(statOf(readOnly).st_mode & 0777, 0444u);
  // Saving through the dangling link must not create the file that the link names.
  EXPECT_FALSE(files::fileExists(dir.file("nowhere.txt")));
  EXPECT_TRUE(S_ISLNK(statOf(dangling).st_mode));
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
  EXPECT_EQ(listing(dir.path()), "dangling fifo ro-link ro.txt");
}

TEST(FilesSave, SymbolicLinkIsSavedAtItsTarget) {
  TempDir dir;
  std::string target = dir.write("real/target.txt", "old");
  std::string link = dir.file("link.txt");
  ASSERT_EQ(symlink("real/target.txt", link.c_str()), 0);
  std::string chain = dir.file("chain.txt");
  // Saving chain.txt has to pass two links, chain.txt to link.txt to real/target.txt. Replacing
  // either link with a regular file would leave the target with its old bytes.
  ASSERT_EQ(symlink("link.txt", chain.c_str()), 0);

  files::saveFile(link, "via link");
  EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
  EXPECT_EQ(readBytes(target), "via link");

  files::saveFile(chain, "via chain");
  EXPECT_TRUE(S_ISLNK(statOf(chain).st_mode));
  EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
  EXPECT_EQ(readBytes(target), "via chain");
  EXPECT_EQ(listing(dir.file("real")), "target.txt");
}

// An in-place rewrite cannot be all-or-nothing, so a hard-linked file is saved like any
// other: this name gets the new bytes, the other names keep the old ones.
TEST(FilesSave, HardLinkedFileGetsTheNewBytesAtThisNameOnly) {
  TempDir dir;
  std::string a = dir.write("a.txt", "old bytes");
  std::string b = dir.file("b.txt");
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  chmod(a.c_str(), 0640);
  // The new bytes go into a new file that takes over the name a.txt, so the two names part and
  // each ends with a link count of 1. The next save of a.txt therefore reports Written, and
  // repeating it with equal bytes reports Unchanged.
  EXPECT_EQ(files::saveFile(a, "new"), files::Saved::ThisNameOnly);
  EXPECT_EQ(readBytes(a), "new");
  EXPECT_EQ(readBytes(b), "old bytes");
  EXPECT_EQ(statOf(a).st_nlink, 1u);
  EXPECT_EQ(statOf(b).st_nlink, 1u);
  EXPECT_EQ(statOf(a).st_mode & 07777, 0640u);
  EXPECT_EQ(listing(dir.path()), "a.txt b.txt");
  EXPECT_EQ(files::saveFile(a, "newer"), files::Saved::Written);
  EXPECT_EQ(files::saveFile(a, "newer"), files::Saved::Unchanged);
}

TEST(FilesSave, ModeAndOwnerAreKept) {
  const bool root = geteuid() == 0;
  struct Case {
    mode_t mode;
    uid_t uid;  // taken only when running as root
    gid_t gid;
  } cases[] = {
      {0600, 0, 0},         {0644, 0, 0},          {0755, 0, 0},
      {0640, 12345, 23456}, {02775, 12345, 23456}, {04755, 12345, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    // The mode is written in decimal, so 0600 gives "f384". The modes in the table differ, which
    // gives each case a file of its own.
    std::string path = dir.write("f" + std::to_string(c.mode), "old");
    if (root) {
      ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
    }
    // This must come after chown, because changing the owner can clear the set-user-ID and
    // set-group-ID bits, and the cases 02775 and 04755 would then start without them.
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const struct stat before = statOf(path);
    files::saveFile(path, "new bytes");
    const struct stat after = statOf(path);
    EXPECT_EQ(readBytes(path), "new bytes");
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
}

// Lets writes fail beyond a size, as a full disk would, for the life of the object.
class FileSizeLimit final {
 public:
  // The signal is ignored before the limit drops, since SIGXFSZ by default ends the process;
  // ignored, it leaves the write to fail with an error. Only the soft limit is lowered, so the
  // destructor may raise it again without special rights.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
  }
  // A copy would put the old limit back when it is destroyed, while the first object is still
  // meant to hold it down.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit m_old {};
  sighandler_t m_oldHandler;
};

TEST(FilesSave, FailedWriteLeavesTheOldBytesWhole) {
  TempDir dir;
  std::string plain = dir.write("plain.txt", "old bytes");
  std::string linked = dir.write("linked.txt", "old linked");
  ASSERT_EQ(link(linked.c_str(), dir.file("other-name.txt").c_str()), 0);
  {
    // Each save writes 10000 bytes against a limit of 4096, so it fails after the file has already
    // been begun. The inner block lifts the limit before the checks run.
    FileSizeLimit limit(4096);
    EXPECT_THROW(files::saveFile(plain, std::string(10000, 'n')), files::Error);
    EXPECT_THROW(files::saveFile(linked, std::string(10000, 'n')), files::Error);
    EXPECT_THROW(files::saveFile(dir.file("new.txt"), std::string(10000, 'n')), files::Error);
  }
  EXPECT_EQ(readBytes(plain), "old bytes");
  EXPECT_EQ(readBytes(linked), "old linked");
  EXPECT_EQ(statOf(linked).st_nlink, 2u);
  // Neither new.txt nor a half-written temporary file may remain, so a failed save also has to
  // clean up after itself.
  EXPECT_EQ(listing(dir.path()), "linked.txt other-name.txt plain.txt");
}

TEST(FilesSave, FolderWithoutRoomForATemporaryFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root creates files in read-only folders";
  TempDir dir;
  std::string path = dir.write("ro/a.txt", "old");
  // a.txt itself stays writable and only its folder takes no new entries. The expected error shows
  // that a save does not fall back to rewriting the file in place.
  chmod(dir.file("ro").c_str(), 0555);
  EXPECT_THROW(files::saveFile(path, "new"), files::Error);
  EXPECT_EQ(readBytes(path), "old");
  EXPECT_EQ(listing(dir.file("ro")), "a.txt");
}

TEST(FilesSave, NameNotValidInTheCodePage) {
  TempDir dir;
  std::string path = dir.file("\xFF\xFE name.txt");
  files::saveFile(path, "one");
  // The first save creates the name and the second replaces it, so both ways have to pass the
  // bytes 0xFF 0xFE through unchanged.
  files::saveFile(path, "two");
  EXPECT_EQ(files::readFile(path), "two");
}

TEST(FilesMove, NeverOverwrites) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    bool moved;
  } cases[] = {
      {"to a free name", "a.txt", "b.txt", true},
      {"into another folder", "a.txt", "sub/a.txt", true},
      {"onto an existing file", "a.txt", "taken.txt", false},
      {"onto an existing folder", "a.txt", "sub", false},
      {"missing source", "none.txt", "c.txt", false},
      {"into a missing folder", "a.txt", "nowhere/a.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("a.txt", "moving");
    dir.write("taken.txt", "taken");
    mkdir(dir.file("sub").c_str(), 0755);
    // Taken from both folders, so that a refused move which leaves something in either of them
    // shows. The onto-an-existing-file case matters most, because a plain rename would silently
    // replace taken.txt.
    const std::string before = listing(dir.path()) + " | " + listing(dir.file("sub"));
    if (c.moved) {
      EXPECT_NO_THROW(files::moveNoReplace(dir.file(c.from), dir.file(c.to)));
    } else {
      EXPECT_THROW(files::moveNoReplace(dir.file(c.from), dir.file(c.to)), files::Error);
    }
    if (c.moved) {
      EXPECT_EQ(readBytes(dir.file(c.to)), "moving");
      EXPECT_FALSE(files::fileExists(dir.file(c.from)));
    } else {
      EXPECT_EQ(listing(dir.path()) + " | " + listing(dir.file("sub")), before);
      EXPECT_EQ(readBytes(dir.file("taken.txt")), "taken");
      EXPECT_EQ(readBytes(dir.file("a.txt")), "moving");
    }
  }
}

// Without unnamed files and without a rename that refuses to replace, a save makes a
// named hidden file and a move links and unlinks: new files are still made, old ones
// replaced, nothing is overwritten by a move and nothing is left behind.
TEST(FilesSave, FileSystemWithoutUnnamedFilesOrNoReplaceRename) {
  TempDir dir;
  dir.write("old.txt", "old");
  // The filter would stay in force for later tests, hence the child. Its results come back as
  // report text that the parent compares, because a failed expectation recorded in the child would
  // not reach the parent's test run.
  const ChildEnd end = RunInChild([&]() -> std::string {
    if (std::string why = BehaveAsNfs(); !why.empty()) return "skip " + why;
    std::string report;
    // A refusal becomes a line of the report instead of ending the child, so the later steps still
    // run and the reason can be compared.
    auto step = [&](const char* name, auto&& action) {
      try {
        action();
        report += std::string(name) + " done\n";
      } catch (const files::Error& error) {
        report += std::string(name) + " refused: " + error.reason() + "\n";
      }
    };
    step("save new", [&] { files::saveFile(dir.file("new.txt"), "new"); });
    step("save over", [&] { files::saveFile(dir.file("old.txt"), "replaced"); });
    step("move to a free name", [&] { files::moveNoReplace(dir.file("new.txt"), dir.file("moved.txt")); });
    // The steps build on each other: new.txt has become moved.txt by now, and the name it is to
    // take already holds "replaced". The refusal must leave both files, as the folder comparison
    // at the end checks.
    step("move onto a file", [&] { files::moveNoReplace(dir.file("moved.txt"), dir.file("old.txt")); });
    return report;
  });
  ASSERT_TRUE(end.exited) << "signal " << end.signal;
  if (end.report.rfind("skip ", 0) == 0) GTEST_SKIP() << end.report.substr(5);
  EXPECT_EQ(
      end.report,
      "save new done\nsave over done\nmove to a free name done\nmove onto a file refused: File exists\n");
  EXPECT_EQ(FolderDifference(dir.path(), {{"moved.txt", "new"}, {"old.txt", "replaced"}}), "");
}

TEST(FilesFolders, ProgramAndHomeFolder) {
  char exe[4096] = {};
  // readlink does not end its result with a NUL. The zeroed buffer and the one byte held back make
  // sure that exePath stops at the right place.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string exePath(exe);
  EXPECT_EQ(files::programFolder(), exePath.substr(0, exePath.rfind('/') + 1));
  // The folder comes back with exactly one slash at its end, whether or not it was set with one.
  // Setting an empty one returns to the folder of the running program, which also undoes this
  // test's changes.
  files::setProgramFolder("/opt/zoq");
  EXPECT_EQ(files::programFolder(), "/opt/zoq/");
  files::setProgramFolder("/opt/zoq/");
  EXPECT_EQ(files::programFolder(), "/opt/zoq/");
  files::setProgramFolder("");
  EXPECT_EQ(files::programFolder(), exePath.substr(0, exePath.rfind('/') + 1));

  const char* oldHome = std::getenv("HOME");
  // The text is copied because setenv and unsetenv may invalidate the pointer from getenv. After
  // the loop oldHome only tells whether HOME was set at all, so that an unset variable is not put
  // back as an empty one.
  const std::string saved = oldHome ? oldHome : "";
  struct Case {
    const char* home;  // nullptr: unset
    // An empty and an unset HOME both give "/", so the result ends with a slash in each case and a
    // file name can be appended directly.
    const char* folder;
  } cases[] = {{"/home/u", "/home/u/"}, {"/home/u/", "/home/u/"}, {"", "/"}, {nullptr, "/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "unset");
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    EXPECT_EQ(files::homeFolder(), c.folder);
  }
  if (oldHome)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
