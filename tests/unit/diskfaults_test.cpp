// Batches on a disk that fills up and on files that cannot be replaced: every file that
// failed keeps its old bytes, nothing is left behind, each failure has its line, and
// the end status counts the failed files.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "main/batch.h"
#include "platform/files.h"
#include "support/faults.h"
#include "support/tempdir.h"
#include "unit/recordinghost.h"

namespace {

constexpr std::size_t kDiskSize = 4 << 20;
constexpr std::size_t kRoom = 64 << 10;

class FullDiskTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingHost host{dir.path()};
  std::optional<SmallDisk> disk;

  std::string diskFolder() const { return dir.path() + "/fs"; }
  std::string tree() const { return diskFolder() + "/tree"; }

  std::string links() const { return diskFolder() + "/links"; }

  // Three small files that fit in the room left and two large ones that do not.
  std::map<std::string, std::string> before;
  // One of each has a second name outside the tree, which keeps the old bytes.
  const std::map<std::string, std::string> linked() const {
    return {{"small1.txt", before.at("small1.txt")}, {"large1.txt", before.at("large1.txt")}};
  }
  void SetUp() override {
    disk.emplace(diskFolder(), kDiskSize);
    if (!disk->ok()) GTEST_SKIP() << disk->reason();
    for (const char* name : {"small1.txt", "small2.txt", "small3.txt"}) before[name] = Lines(8000);
    for (const char* name : {"large1.txt", "large2.txt"}) before[name] = Lines(300000);
    WriteFiles();
    host.find[1] = "a";
  }
  void WriteFiles() const {
    std::filesystem::remove_all(tree());
    std::filesystem::remove_all(links());
    for (const auto& [name, bytes] : before) writeBytes(tree() + "/" + name, bytes);
    ASSERT_TRUE(files::createFolders(links()));
    for (const auto& [name, bytes] : linked())
      ASSERT_EQ(link((tree() + "/" + name).c_str(), (links() + "/" + name).c_str()), 0) << name;
  }
};

// A save needs room for the whole new file while the old one still stands; a file whose
// new bytes do not fit stops at the disk's end half-way through its write.
TEST_F(FullDiskTest, TreeBatchSavesWhatFitsAndNamesEveryFileThatDidNot) {
  const std::string smallsSaved =
      "line T/fs/tree//small1.txt\n"
      "line T/fs/tree//small1.txt另有硬链接：新内容只在这个名字下，其他名字保留原来的内容\n"
      "line T/fs/tree//small2.txt\n"
      "line T/fs/tree//small3.txt\n";
  const std::string largesFailed =
      "line 保存T/fs/tree//large1.txt失败：No space left on device\n"
      "line 保存T/fs/tree//large2.txt失败：No space left on device\n";
  struct Case {
    const char* name;
    std::size_t room;
    const char* repl;
    const char* backup;  // "" none, "disk" on the full disk, "elsewhere" another disk
    std::vector<std::string> saved;
    std::string lines;  // sorted, "T" the temporary folder
  } cases[] = {
      {"room for the small files",
       kRoom,
       "b",
       "",
       {"small1.txt", "small2.txt", "small3.txt"},
       smallsSaved + largesFailed},
      {"files that grow past the room",
       4 * kRoom,
       "aa",
       "",
       {"small1.txt", "small2.txt", "small3.txt"},
       smallsSaved + largesFailed},
      {"no room, backups elsewhere",
       0,
       "b",
       "elsewhere",
       {},
       largesFailed + "line 保存T/fs/tree//small1.txt失败：No space left on device\n"
                      "line 保存T/fs/tree//small2.txt失败：No space left on device\n"
                      "line 保存T/fs/tree//small3.txt失败：No space left on device\n"},
      {"no room for the backups",
       0,
       "b",
       "disk",
       {},
       "line 备份T/fs/tree//large1.txt失败：No space left on device\n"
       "line 备份T/fs/tree//large2.txt失败：No space left on device\n"
       "line 备份T/fs/tree//small1.txt失败：No space left on device\n"
       "line 备份T/fs/tree//small2.txt失败：No space left on device\n"
       "line 备份T/fs/tree//small3.txt失败：No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFiles();
    const std::string bak = std::string(c.backup) == "disk" ? diskFolder() + "/bak/" : dir.path() + "/bak/";
    ASSERT_TRUE(files::createFolders(bak));
    ASSERT_TRUE(disk->fillLeaving(diskFolder() + "/filler", c.room));
    const unsigned long long freeBefore = disk->freeBytes();
    host.log.clear();
    host.repl[1] = c.repl;

    const BatchResult result = ReplaceFolderTree(host, tree() + "/", "txt",
                                                 *c.backup ? std::optional<std::string>(bak) : std::nullopt);

    std::map<std::string, std::string> want = before;
    for (const std::string& name : c.saved) want[name] = Replaced(want[name], c.repl);
    EXPECT_EQ(FolderDifference(tree(), want), "");
    EXPECT_EQ(FolderDifference(links(), linked()), "");
    EXPECT_EQ(FolderDifference(
                  bak, std::string(c.backup) == "elsewhere" ? before : std::map<std::string, std::string>{}),
              "");
    // Same sizes in, same sizes out, but the linked small file now has two copies: a new
    // file given up on holds no room any more.
    if (c.room == kRoom) {
      EXPECT_EQ(disk->freeBytes(), freeBefore - 8192);
    }
    EXPECT_EQ(host.sortedLines(), c.lines);
    EXPECT_TRUE(result.finished);
    const int failed = static_cast<int>(before.size() - c.saved.size());
    EXPECT_EQ(result.failed, failed);
    EXPECT_EQ(ShownEndStatus(result), "代替结束，" + std::to_string(failed) + "个文件失败（见输出窗口）");
    std::filesystem::remove_all(bak);
    std::filesystem::remove(diskFolder() + "/filler");
  }
}

TEST_F(FullDiskTest, SelectedFilesStopAtTheFileThatDoesNotFit) {
  ASSERT_TRUE(disk->fillLeaving(diskFolder() + "/filler", kRoom));
  host.repl[1] = "b";
  host.items = {{"small1.txt", true}, {"large1.txt", true}, {"small2.txt", true}, {"large2.txt", false}};

  const BatchResult result = ReplaceSelectedFiles(host, tree(), std::nullopt);

  std::map<std::string, std::string> want = before;
  want["small1.txt"] = Replaced(want["small1.txt"], "b");
  EXPECT_EQ(FolderDifference(tree(), want), "");
  EXPECT_EQ(FolderDifference(links(), linked()), "");
  EXPECT_EQ(host.log,
            "line T/fs/tree/small1.txt\n"
            "line T/fs/tree/small1.txt另有硬链接：新内容只在这个名字下，其他名字保留原来的内容\n"
            "status 保存T/fs/tree/small1.txt\n"
            "line 保存T/fs/tree/large1.txt失败：No space left on device；操作已中止，后面的文件未处理\n");
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(result.failed, 1);
}

// Files that the system does not let the save replace, although their bits allow it.
TEST(UnreplaceableFileTest, FailureIsReportedAndTheBytesStay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for mounts and file flags";
  struct Case {
    const char* name;
    int flags;  // on a.txt; 0: the tree is mounted read-only
    const char* lines;
  } cases[] = {
      {"read-only mount", 0,
       "line 保存T/tree//a.txt失败：Read-only file system\n"
       "line 保存T/tree//b.txt失败：Read-only file system\n"},
      {"immutable file", FS_IMMUTABLE_FL,
       "line T/tree//b.txt\n"
       "line 保存T/tree//a.txt失败：Operation not permitted\n"},
      {"append-only file", FS_APPEND_FL,
       "line T/tree//b.txt\n"
       "line 保存T/tree//a.txt失败：Operation not permitted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RecordingHost host(dir.path());
    const std::map<std::string, std::string> before = {{"a.txt", "a\r\n"}, {"b.txt", "ab\r\n"}};
    for (const auto& [name, bytes] : before) dir.write("tree/" + name, bytes);
    ASSERT_TRUE(files::createFolders(dir.file("bak")));
    std::optional<ReadOnlyFolder> readOnly;
    std::optional<FileFlags> flags;
    if (c.flags == 0) {
      readOnly.emplace(dir.file("tree"));
      if (!readOnly->ok()) GTEST_SKIP() << readOnly->reason();
    } else {
      flags.emplace(dir.file("tree/a.txt"), c.flags);
      if (!flags->ok()) GTEST_SKIP() << flags->reason();
    }
    host.find[1] = "a";
    host.repl[1] = "z";

    const BatchResult result = ReplaceFolderTree(host, dir.file("tree/"), "txt", dir.file("bak/"));

    std::map<std::string, std::string> want = before;
    if (c.flags != 0) want["b.txt"] = "zb\r\n";
    EXPECT_EQ(FolderDifference(dir.file("tree"), want), "");
    // The copies were made before the saves failed.
    EXPECT_EQ(FolderDifference(dir.file("bak"), before), "");
    EXPECT_EQ(host.sortedLines(), c.lines);
    EXPECT_TRUE(result.finished);
    const int failed = c.flags == 0 ? 2 : 1;
    EXPECT_EQ(result.failed, failed);
    EXPECT_EQ(ShownEndStatus(result), "代替结束，" + std::to_string(failed) + "个文件失败（见输出窗口）");
  }
}

}  // namespace
