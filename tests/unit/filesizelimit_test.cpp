// Batches under a file-size limit (ulimit -f). Every batch here runs in a child
// process that starts with the signal's default action, as the program does, and this
// process itself never saves: so a child that a write past the limit killed shows as
// a child ended by SIGXFSZ instead of a failed save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <map>
#include <optional>
#include <string>

#include "main/batch.h"
#include "platform/files.h"
#include "support/faults.h"
#include "support/tempdir.h"
#include "unit/recordinghost.h"

namespace {

constexpr rlim_t kLimit = 64 << 10;

// Runs the batch in a child under the limit; the report is the host's log (sorted
// lines for the tree batch) and the result.
ChildEnd RunLimited(const std::function<std::string(RecordingHost&)>& batch, const std::string& root) {
  return RunInChild([&] {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kLimit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
    RecordingHost host(root);
    host.find[1] = "a";
    host.repl[1] = "b";
    return batch(host);
  });
}

// The end status that the window shows, or that the batch stopped.
std::string Report(const BatchResult& result) {
  if (!result.finished) return "stopped, " + std::to_string(result.failed) + " failed\n";
  return "status " + ShownEndStatus(result) + "\n";
}

TEST(FileSizeLimitTest, WritePastTheLimitFailsThatFileAndTheBatchGoesOn) {
  struct Case {
    const char* name;
    bool smallDisk;
    bool backups;
    bool selected;  // the selected-files batch over large.txt then small.txt
    bool smallSaved;
    std::string report;
  } cases[] = {
      {"tree batch", false, false, false, true,
       "line T/tree//small.txt\n"
       "line 保存T/tree//large.txt失败：File too large\n"
       "status 代替结束，1个文件失败（见输出窗口）\n"},
      {"backup copy past the limit", false, true, false, true,
       "line T/tree//small.txt\n"
       "line 备份T/tree//large.txt失败：File too large\n"
       "status 代替结束，1个文件失败（见输出窗口）\n"},
      {"selected files", false, false, true, false,
       "line 保存T/tree/large.txt失败：File too large；操作已中止，后面的文件未处理\n"
       "stopped, 1 failed\n"},
      // Last, since it is skipped where no disk can be mounted.
      {"tree batch on a small disk", true, false, false, true,
       "line T/fs/tree//small.txt\n"
       "line 保存T/fs/tree//large.txt失败：File too large\n"
       "status 代替结束，1个文件失败（见输出窗口）\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestFolder folder(c.smallDisk, 4 << 20);
    if (!folder.ok()) GTEST_SKIP() << folder.reason();
    const std::string& root = folder.root();
    const std::map<std::string, std::string> before = {{"tree/small.txt", Lines(8000)},
                                                       {"tree/large.txt", Lines(300000)}};
    for (const auto& [name, bytes] : before) writeBytes(root + "/" + name, bytes);
    if (c.backups) {
      ASSERT_TRUE(files::createFolders(root + "/bak"));
    }

    const ChildEnd end = RunLimited(
        [&](RecordingHost& host) {
          if (c.selected) {
            host.items = {{"large.txt", true}, {"small.txt", true}};
            return host.log + Report(ReplaceSelectedFiles(host, root + "/tree", std::nullopt));
          }
          const std::optional<std::string> backup =
              c.backups ? std::optional<std::string>(root + "/bak/") : std::nullopt;
          const BatchResult result = ReplaceFolderTree(host, root + "/tree/", "txt", backup);
          return host.sortedLines() + Report(result);
        },
        folder.temp());

    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.report, c.report);
    std::map<std::string, std::string> want = before;
    if (c.smallSaved) want["tree/small.txt"] = Replaced(before.at("tree/small.txt"), "b");
    if (c.backups) want["bak/small.txt"] = before.at("tree/small.txt");
    EXPECT_EQ(FolderDifference(root, want), "");
  }
}

}  // namespace
