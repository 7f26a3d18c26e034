// Extended attributes and POSIX ACLs through a batch's save: a user who could write a
// file through an ACL still can afterwards, and a folder's default ACL adds nothing
// that the file did not have.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "main/batch.h"
#include "platform/files.h"
#include "support/faults.h"
#include "support/tempdir.h"
#include "unit/recordinghost.h"

namespace {

// An ACL in the kernel's extended-attribute form: a version 2 header, then each entry
// as tag, permission bits and id (little-endian), sorted by tag and id.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t perm;
  std::uint32_t id = 0xFFFFFFFF;
};
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;

std::string Acl(const std::vector<AclEntry>& entries) {
  std::string out;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return out;
}

// Read and write for the owner and user 1234, read for the rest: mode 0664.
const std::string kUserAcl = Acl({{kUserObj, 6}, {kUser, 6, 1234}, {kGroupObj, 4}, {kMask, 6}, {kOther, 4}});

// Sets the attribute; a text for GTEST_SKIP when the file system has no such
// attributes, else "" (a test failure is recorded for any other error).
std::string Set(const std::string& path, const char* name, const std::string& value) {
  if (setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) return "";
  if (errno == ENOTSUP) return std::string("no extended attributes here: ") + name;
  ADD_FAILURE() << "setxattr " << name << " on " << path << ": " << std::strerror(errno);
  return "";
}

// Every extended attribute of the file, name to value.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> out;
  std::string names(65536, '\0');
  const ssize_t size = listxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(size, 0) << path << ": " << std::strerror(errno);
  for (std::size_t at = 0; size > 0 && at < static_cast<std::size_t>(size); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(65536, '\0');
    const ssize_t n = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    EXPECT_GE(n, 0) << name;
    value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    out[name] = value;
  }
  return out;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Runs the tree batch "a" -> "b" over the folder; its lines and end status.
std::string Batch(const std::string& root, const std::string& tree) {
  RecordingHost host(root);
  host.find[1] = "a";
  host.repl[1] = "b";
  const BatchResult result = ReplaceFolderTree(host, tree + "/", "txt", std::nullopt);
  return host.sortedLines() + "status " + ShownEndStatus(result) + "\n";
}

TEST(SaveAttributesTest, AclAndExtendedAttributesAreKept) {
  for (const bool smallDisk : {false, true}) {
    SCOPED_TRACE(smallDisk ? "small disk" : "temporary folder");
    const TestFolder folder(smallDisk, 1 << 20);
    if (!folder.ok()) GTEST_SKIP() << folder.reason();
    const std::string& root = folder.root();
    const std::string path = root + "/tree/acl.txt";
    writeBytes(path, "a\r\n");
    std::map<std::string, std::string> set = {{"system.posix_acl_access", kUserAcl},
                                              {"user.zoq", "kept value"}};
    // Only root may set trusted attributes.
    if (geteuid() == 0) set["trusted.zoq"] = "";
    for (const auto& [name, value] : set) {
      if (const std::string skip = Set(path, name.c_str(), value); !skip.empty()) GTEST_SKIP() << skip;
    }
    const std::map<std::string, std::string> attributes = Attributes(path);
    ASSERT_EQ(attributes.at("system.posix_acl_access"), kUserAcl);
    ASSERT_EQ(ModeOf(path), 0664u);

    EXPECT_EQ(Batch(folder.temp(), root + "/tree"), std::string("line T") + (smallDisk ? "/fs" : "") +
                                                        "/tree//acl.txt\nstatus 所有代替已经完成。\n");

    EXPECT_EQ(FolderDifference(root + "/tree", {{"acl.txt", "b\r\n"}}), "");
    EXPECT_EQ(Attributes(path), attributes);
    EXPECT_EQ(ModeOf(path), 0664u);
  }
}

TEST(SaveAttributesTest, FolderDefaultAclAddsNothingToASavedFile) {
  TempDir dir;
  const std::string plain = dir.write("tree/plain.txt", "a\r\n");
  const std::string own = dir.write("tree/own.txt", "a own\r\n");
  ASSERT_EQ(chmod(plain.c_str(), 0644), 0);
  if (const std::string skip = Set(own, "system.posix_acl_access", kUserAcl); !skip.empty())
    GTEST_SKIP() << skip;
  // New files in the folder would get rwx for user 4321.
  const std::string folderDefault =
      Acl({{kUserObj, 7}, {kUser, 7, 4321}, {kGroupObj, 5}, {kMask, 7}, {kOther, 5}});
  if (const std::string skip = Set(dir.file("tree"), "system.posix_acl_default", folderDefault);
      !skip.empty())
    GTEST_SKIP() << skip;

  EXPECT_EQ(Batch(dir.path(), dir.file("tree")),
            "line T/tree//own.txt\nline T/tree//plain.txt\nstatus 所有代替已经完成。\n");

  EXPECT_EQ(FolderDifference(dir.file("tree"), {{"plain.txt", "b\r\n"}, {"own.txt", "b own\r\n"}}), "");
  EXPECT_EQ(Attributes(plain), (std::map<std::string, std::string>{}));
  EXPECT_EQ(ModeOf(plain), 0644u);
  EXPECT_EQ(Attributes(own), (std::map<std::string, std::string>{{"system.posix_acl_access", kUserAcl}}));
  EXPECT_EQ(ModeOf(own), 0664u);
}

// A backup copy is a new file: a folder's default ACL gives it what it gives any file a
// program creates there, write for the users it names included.
TEST(SaveAttributesTest, NewCopyInAFolderWithADefaultAclGetsWhatAnyNewFileGets) {
  TempDir dir;
  dir.write("tree/a.txt", "a\r\n");
  files::createFolders(dir.file("bak"));
  const std::string folderDefault =
      Acl({{kUserObj, 6}, {kUser, 6, 4321}, {kGroupObj, 4}, {kMask, 6}, {kOther, 4}});
  if (const std::string skip = Set(dir.file("bak"), "system.posix_acl_default", folderDefault); !skip.empty())
    GTEST_SKIP() << skip;
  const std::string created = dir.file("bak/created.txt");
  const int fd = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  close(fd);
  RecordingHost host(dir.path());
  host.find[1] = "a";
  host.repl[1] = "b";

  const BatchResult result = ReplaceFolderTree(host, dir.file("tree/"), "txt", dir.file("bak/"));

  EXPECT_EQ(host.log, "line T/tree//a.txt\nstatus 保存T/tree//a.txt\n");
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(FolderDifference(dir.path(),
                             {{"tree/a.txt", "b\r\n"}, {"bak/a.txt", "a\r\n"}, {"bak/created.txt", ""}}),
            "");
  EXPECT_EQ(Attributes(dir.file("bak/a.txt")), Attributes(created));
  EXPECT_EQ(ModeOf(dir.file("bak/a.txt")), ModeOf(created));
}

}  // namespace
