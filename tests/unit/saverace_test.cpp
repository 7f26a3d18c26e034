// Another program at work on a file between the batch's read and its save, and files
// with more than one name: the other program's file is left as it left it, and the
// output pane says what happened to each file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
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

// What the other program does, at this step (by default just before the rename) of the
// file operation with this number.
std::function<void()> g_otherProgram;
files::SaveStep g_raceStep = files::SaveStep::BeforeRename;
int g_raceAt = 0;
int g_reached = 0;

void RaceAtStep(files::SaveStep step) {
  if (step != g_raceStep || ++g_reached != g_raceAt || !g_otherProgram) return;
  g_otherProgram();
}

// The hook for the life of the object.
class OtherProgram final {
 public:
  OtherProgram(int at, std::function<void()> action, files::SaveStep step = files::SaveStep::BeforeRename) {
    g_reached = 0;
    g_raceAt = at;
    g_raceStep = step;
    g_otherProgram = std::move(action);
    files::setSaveStepHook(RaceAtStep);
  }
  ~OtherProgram() {
    files::setSaveStepHook(nullptr);
    g_otherProgram = nullptr;
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
};

void Append(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// Writes bytes of the same size over the file and puts its times back, as a program
// that keeps the modification time would: only the change time tells.
void RewriteKeepingTimes(const std::string& path, std::string_view bytes) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(futimens(fd, times), 0);
  close(fd);
}

TEST(SaveRaceTest, FileChangedBetweenTheReadAndTheSaveIsLeftAsTheOtherProgramLeftIt) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> action;
    std::optional<std::string> left;  // the file's bytes afterwards; nullopt: gone
    const char* line;                 // "%s" the file
  } cases[] = {
      {"line appended", [](const std::string& p) { Append(p, "appended\r\n"); }, "a 2\r\nappended\r\n",
       "line 未保存%s：读取之后它已被别的程序改动\n"},
      {"saved by an editor",
       [](const std::string& p) {
         writeBytes(p + ".swp", "editor\r\n");
         ASSERT_EQ(rename((p + ".swp").c_str(), p.c_str()), 0);
       },
       "editor\r\n", "line 未保存%s：读取之后它已被别的程序改动\n"},
      {"deleted", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, std::nullopt,
       "line 未保存%s：读取之后它已被别的程序删除\n"},
      {"rewritten with its times kept", [](const std::string& p) { RewriteKeepingTimes(p, "X 2\r\n"); },
       "X 2\r\n", "line 未保存%s：读取之后它已被别的程序改动\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RecordingHost host(dir.path());
    const std::map<std::string, std::string> before = {
        {"1.txt", "a 1\r\n"}, {"2.txt", "a 2\r\n"}, {"3.txt", "a 3\r\n"}};
    for (const auto& [name, bytes] : before) dir.write("tree/" + name, bytes);
    const std::vector<CollectedFile> order = CollectTree(dir.file("tree/"), "txt");
    ASSERT_EQ(order.size(), before.size());
    // The second file saved meets the other program.
    const std::string raced = order[1].realPath;
    host.find[1] = "a";
    host.repl[1] = "b";

    BatchResult result;
    {
      OtherProgram other(2, [&] { c.action(raced); });
      // One file after another: the other program acts at the save with that number.
      result = ReplaceFolderTree(host, dir.file("tree/"), "txt", std::nullopt, 1);
    }

    std::map<std::string, std::string> want;
    for (const auto& [name, bytes] : before) want[name] = "b" + bytes.substr(1);
    const std::string racedName(FileNamePart(raced));
    want.erase(racedName);
    if (c.left) want[racedName] = *c.left;
    EXPECT_EQ(FolderDifference(dir.file("tree"), want), "");
    std::string lines;
    for (const CollectedFile& file : order) {
      if (file.realPath == raced) continue;
      lines += "line T/tree//" + std::string(FileNamePart(file.realPath)) + "\n";
    }
    std::string failure = c.line;
    failure.replace(failure.find("%s"), 2, "T/tree//" + racedName);
    EXPECT_EQ(host.sortedLines(), lines + failure);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(ShownEndStatus(result), "代替结束，1个文件失败（见输出窗口）");
  }
}

// Bytes read while another program wrote the file are no state of it: neither the file
// nor its backup copy is written from them, so the copy of an earlier batch stays.
TEST(SaveRaceTest, FileWrittenWhileItIsReadKeepsItsEarlierBackupCopy) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> action;
    const char* left;  // the raced file's bytes afterwards
  } cases[] = {
      {"shrunk", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 1), 0); }, "a"},
      {"grown", [](const std::string& p) { Append(p, "appended\r\n"); }, "a 1\r\nappended\r\n"},
      {"rewritten with its times kept", [](const std::string& p) { RewriteKeepingTimes(p, "X 1\r\n"); },
       "X 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RecordingHost host(dir.path());
    dir.write("tree/1.txt", "a 1\r\n");
    dir.write("tree/2.txt", "a 2\r\n");
    dir.write("bak/1.txt", "good copy\r\n");
    host.find[1] = "a";
    host.repl[1] = "b";
    const std::vector<CollectedFile> order = CollectTree(dir.file("tree/"), "txt");
    ASSERT_EQ(order.size(), 2u);
    ASSERT_EQ(FileNamePart(order[0].realPath), "1.txt");

    BatchResult result;
    {
      // The first file read meets the other program.
      OtherProgram other(
          1, [&] { c.action(order[0].realPath); }, files::SaveStep::Read);
      result = ReplaceFolderTree(host, dir.file("tree/"), "txt", dir.file("bak/"), 1);
    }

    EXPECT_EQ(FolderDifference(dir.path(), {{"tree/1.txt", c.left},
                                            {"tree/2.txt", "b 2\r\n"},
                                            {"bak/1.txt", "good copy\r\n"},
                                            {"bak/2.txt", "a 2\r\n"}}),
              "");
    EXPECT_EQ(host.sortedLines(),
              "line T/tree//2.txt\nline 未保存T/tree//1.txt：读取之后它已被别的程序改动\n");
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.failed, 1);
  }
}

// A restore of selected files reads the target and must not write over a change made
// after that read either; it ends there, as at any failure.
TEST(SaveRaceTest, RestoreStopsAtATargetChangedSinceItsRead) {
  TempDir dir;
  RecordingHost host(dir.path());
  dir.write("src/1.txt", "changed 1\r\n");
  dir.write("src/2.txt", "changed 2\r\n");
  dir.write("bak/1.txt", "copy 1\r\n");
  dir.write("bak/2.txt", "copy 2\r\n");
  host.items = {{"1.txt", true}, {"2.txt", true}};
  BatchResult result;
  {
    OtherProgram other(1, [&] { Append(dir.file("src/1.txt"), "more\r\n"); });
    result = RestoreSelectedFiles(host, dir.file("src/"), dir.file("bak/"));
  }
  EXPECT_EQ(FolderDifference(dir.path(), {{"src/1.txt", "changed 1\r\nmore\r\n"},
                                          {"src/2.txt", "changed 2\r\n"},
                                          {"bak/1.txt", "copy 1\r\n"},
                                          {"bak/2.txt", "copy 2\r\n"}}),
            "");
  EXPECT_EQ(host.log, "line 未保存T/src/1.txt：读取之后它已被别的程序改动；操作已中止，后面的文件未处理\n");
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(result.failed, 1);
}

// Saving writes a new file, so this name gets the new bytes and the file's other names
// keep the old ones; the pane says so, and it is no failure.
TEST(HardLinkTest, ThisNameGetsTheNewBytesTheOtherNamesKeepTheOld) {
  struct Case {
    const char* name;
    bool selected;
    const char* log;
  } cases[] = {
      {"tree batch", false,
       "line T/tree//a.txt\n"
       "line T/tree//a.txt另有硬链接：新内容只在这个名字下，其他名字保留原来的内容\n"
       "status 保存T/tree//a.txt\n"},
      {"selected files", true,
       "line T/tree/a.txt\n"
       "line T/tree/a.txt另有硬链接：新内容只在这个名字下，其他名字保留原来的内容\n"
       "status 保存T/tree/a.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RecordingHost host(dir.path());
    const std::string path = dir.write("tree/a.txt", "a\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(files::createFolders(dir.file("other")));
    ASSERT_EQ(link(path.c_str(), dir.file("other/a.dat").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), dir.file("other/a.txt").c_str()), 0);
    host.find[1] = "a";
    host.repl[1] = "ab";
    host.items = {{"a.txt", true}};

    const BatchResult result = c.selected ? ReplaceSelectedFiles(host, dir.file("tree"), std::nullopt)
                                          : ReplaceFolderTree(host, dir.file("tree/"), "txt", std::nullopt);

    EXPECT_EQ(FolderDifference(
                  dir.path(), {{"tree/a.txt", "ab\r\n"}, {"other/a.dat", "a\r\n"}, {"other/a.txt", "a\r\n"}}),
              "");
    struct stat saved {
    }, other{};
    ASSERT_EQ(stat(path.c_str(), &saved), 0);
    ASSERT_EQ(stat(dir.file("other/a.dat").c_str(), &other), 0);
    EXPECT_EQ(saved.st_nlink, 1u);
    EXPECT_EQ(other.st_nlink, 2u);
    EXPECT_EQ(saved.st_mode & 07777, 0640u);
    EXPECT_EQ(host.log, c.log);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(ShownEndStatus(result), "所有代替已经完成。");
  }
}

}  // namespace
