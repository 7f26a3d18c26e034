/*
 * Tests the batch operations on real files in a temporary folder: replacing in selected files or a
 * folder tree, restoring backup copies, renaming, and pattern replacement. A RecordingHost
 * supplies the items and the find and replace pairs, and records output lines, steps and event
 * runs, which the tests compare with the bytes left on disk. Its onEvents callback changes pairs,
 * items or files in the middle of a batch. In the expected log T stands for the temporary folder.
 * Where the order of a folder listing matters, tests sort the lines or work the order out from the
 * log or from CollectTree.
 */
#include "main/batch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "main/operationlock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "support/faults.h"
#include "support/tempdir.h"
#include "unit/recordinghost.h"
#include "unit/visiblebytes.h"

namespace {

// ASSERT_EQ leaves only this function when it fails; the calling test goes on with its next line.
void makeReadOnly(const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0444), 0); }

class BatchTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after dir because it is built from dir.path(), and members are initialised in the
  // order of their declaration.
  RecordingHost host{dir.path()};
  std::string src() const { return dir.path() + "/src/"; }
  std::string bak() const { return dir.path() + "/bak/"; }
  void SetUp() override {
    files::createFolders(src());
    files::createFolders(bak());
  }
};

// Covers the whole path of one file: load, apply the pairs in order, write the backup copy, save,
// report.
TEST_F(BatchTest, SelectedFilesOnlyWithBackupCopies) {
  dir.write("src/a.txt", "a\nb");
  dir.write("src/b.txt", "x a");
  dir.write("src/c.txt", "a");
  // gone.txt is selected but does not exist. It leaves no line in the log and does not end the
  // batch.
  host.items = {{"a.txt", true}, {"b.txt", false}, {"c.txt", true}, {"gone.txt", true}};
  // Blanks, tabs and line ends around both texts of a pair are trimmed, so this pair replaces "a"
  // with "b".
  host.find[1] = " a\r\n";
  host.repl[1] = "\tb ";
  host.find[2] = "b";
  host.repl[2] = "c";
  // Only white space, so nothing is left to find after trimming, and the pair is passed over.
  host.find[3] = " \r\n ";
  host.repl[3] = "never";

  EXPECT_TRUE(ReplaceSelectedFiles(host, src(), bak()).finished);

  // Pair 2 works on the result of pair 1: "a\nb" becomes "b\nb" and then "c\nc". Line ends are
  // saved as CR LF, and the last line gets one too.
  EXPECT_EQ(visible(dir.read("src/a.txt")), "c<CR><LF>c<CR><LF>");
  EXPECT_EQ(visible(dir.read("src/b.txt")), "x a");
  EXPECT_EQ(visible(dir.read("src/c.txt")), "c<CR><LF>");
  // The copy holds the text as loaded, before any pair, but with its line ends already turned into
  // CR LF, so it is not a byte for byte copy.
  EXPECT_EQ(visible(dir.read("bak/a.txt")), "a<CR><LF>b<CR><LF>");
  EXPECT_EQ(visible(dir.read("bak/c.txt")), "a<CR><LF>");
  EXPECT_FALSE(files::fileExists(bak() + "b.txt"));
  EXPECT_EQ(host.log,
            "line T/src//a.txt\n"
            "status 保存T/src//a.txt\n"
            "line T/src//c.txt\n"
            "status 保存T/src//c.txt\n");
  // Four steps for each of the two files handled, and below one event run for each.
  EXPECT_EQ(host.steps, 8);
  EXPECT_EQ(host.eventRuns, 2);
}

TEST_F(BatchTest, SelectedFilesWithoutBackupsAndEmptyFile) {
  dir.write("src/empty.txt", "");
  dir.write("src/last.txt", "keep");
  host.items = {{"empty.txt", true}, {"last.txt", true}};
  host.find[1] = "keep";
  host.repl[1] = "kept";
  EXPECT_TRUE(ReplaceSelectedFiles(host, src(), std::nullopt).finished);
  // An empty file stays empty; a line end is added only where there is text.
  EXPECT_EQ(dir.read("src/empty.txt"), "");
  EXPECT_EQ(visible(dir.read("src/last.txt")), "kept<CR><LF>");
  // Without a backup folder nothing may be written to the one that happens to exist.
  EXPECT_TRUE(files::listFolder(bak()).empty());
}

// The order is backup first, then save. a.txt therefore has its copy although saving it failed,
// and b.txt after it has neither a change nor a copy. The folder-tree batch differs: there a
// failed file does not stop the others.
TEST_F(BatchTest, ReadOnlyFirstFileEndsTheBatchWithItsBackupWritten) {
  makeReadOnly(dir.write("src/a.txt", "a\n"));
  dir.write("src/b.txt", "a\n");
  host.items = {{"a.txt", true}, {"b.txt", true}};
  host.find[1] = "a";
  host.repl[1] = "z";
  EXPECT_FALSE(ReplaceSelectedFiles(host, src(), bak()).finished);
  EXPECT_EQ(dir.read("src/a.txt"), "a\n");
  EXPECT_EQ(visible(dir.read("bak/a.txt")), "a<CR><LF>");
  EXPECT_EQ(dir.read("src/b.txt"), "a\n");
  EXPECT_FALSE(files::fileExists(bak() + "b.txt"));
  EXPECT_EQ(host.log, "line 保存T/src//a.txt失败：the file is read-only；操作已中止，后面的文件未处理\n");
}

TEST_F(BatchTest, NulFileIsPassedOverAndTheBatchGoesOn) {
  // The length is given because a string built from the literal alone would end at the NUL byte.
  const std::string nulBytes("x\0a", 3);
  dir.write("src/n.bin", nulBytes);
  dir.write("src/a.txt", "a");
  host.items = {{"n.bin", true}, {"a.txt", true}};
  host.find[1] = "a";
  host.repl[1] = "z";
  EXPECT_TRUE(ReplaceSelectedFiles(host, src(), bak()).finished);
  EXPECT_EQ(dir.read("src/n.bin"), nulBytes);
  // The file is passed over before the backup step, so no copy of it appears.
  EXPECT_FALSE(files::fileExists(bak() + "n.bin"));
  EXPECT_EQ(visible(dir.read("src/a.txt")), "z<CR><LF>");
  EXPECT_EQ(host.log,
            "line 跳过T/src//n.bin：文件含有NUL字节，未作改动\n"
            "line T/src//a.txt\n"
            "status 保存T/src//a.txt\n");
}

TEST_F(BatchTest, PairTextsAreReadAfreshForEveryFile) {
  dir.write("src/1.txt", "old");
  dir.write("src/2.txt", "old");
  host.items = {{"1.txt", true}, {"2.txt", true}};
  host.find[1] = "old";
  host.repl[1] = "first";
  // Events run after 1.txt is done, so the new text can only reach 2.txt. A batch that read the
  // pairs once at its start would write "first" to both.
  host.onEvents = [&] { host.repl[1] = "second"; };
  EXPECT_TRUE(ReplaceSelectedFiles(host, src(), std::nullopt).finished);
  EXPECT_EQ(visible(dir.read("src/1.txt")), "first<CR><LF>");
  EXPECT_EQ(visible(dir.read("src/2.txt")), "second<CR><LF>");
}

TEST_F(BatchTest, ItemsRemovedWhileEventsRunArePassedOver) {
  dir.write("src/1.txt", "a");
  dir.write("src/2.txt", "a");
  host.items = {{"1.txt", true}, {"2.txt", true}};
  host.find[1] = "a";
  host.repl[1] = "b";
  // The list is emptied after the first file. The batch must look at the items again before using
  // the second, and still counts as finished.
  host.onEvents = [&] { host.items.clear(); };
  EXPECT_TRUE(ReplaceSelectedFiles(host, src(), std::nullopt).finished);
  EXPECT_EQ(dir.read("src/2.txt"), "a");
}

TEST_F(BatchTest, FolderTreeWithBackupsInsideTheTree) {
  const std::string top = dir.path() + "/tree/";
  dir.write("tree/top.txt", "a\n");
  dir.write("tree/l1/l2/l3/deep.txt", "a");
  dir.write("tree/x/readme.txt", "from x a");
  dir.write("tree/y/readme.txt", "from y a");
  dir.write("tree/Page.HTM", "a");
  dir.write("tree/skip.jpg", "a");
  dir.write("tree/other.css", "a");
  // A read-only file in a tree costs one line and one failure, but the batch still finishes.
  makeReadOnly(dir.write("tree/ro.txt", "a"));
  // The backup folder lies inside the tree that is searched. The files are collected before any
  // copy is written, so the batch does not go on to its own copies.
  files::createFolders(top + "bak");
  host.find[1] = "a";
  host.repl[1] = "b";

  // The list of endings ignores letter case, so "htm" also takes Page.HTM.
  EXPECT_TRUE(ReplaceFolderTree(host, top, "txt,htm", top + "bak/").finished);

  // Sorted, because the order of a folder listing is not fixed. Page.HTM is shown in lower case
  // here, while its name on disk and the name of its copy keep their case.
  EXPECT_EQ(host.sortedLines(),
            "line T/tree//l1/l2/l3/deep.txt\n"
            "line T/tree//page.htm\n"
            "line T/tree//top.txt\n"
            "line T/tree//x/readme.txt\n"
            "line T/tree//y/readme.txt\n"
            "line 保存T/tree//ro.txt失败：the file is read-only\n");
  EXPECT_EQ(visible(dir.read("tree/l1/l2/l3/deep.txt")), "b<CR><LF>");
  EXPECT_EQ(visible(dir.read("tree/Page.HTM")), "b<CR><LF>");
  EXPECT_EQ(dir.read("tree/ro.txt"), "a");
  EXPECT_EQ(dir.read("tree/skip.jpg"), "a");
  EXPECT_EQ(dir.read("tree/other.css"), "a");
  // Copies written by this batch were not collected, so they hold the loaded text.
  EXPECT_EQ(visible(dir.read("tree/bak/top.txt")), "a<CR><LF>");
  EXPECT_EQ(visible(dir.read("tree/bak/Page.HTM")), "a<CR><LF>");
  EXPECT_EQ(visible(dir.read("tree/bak/ro.txt")), "a<CR><LF>");
  // Both readme.txt files share one copy: the one processed later wins.
  const bool xFirst = host.log.find("x/readme.txt") < host.log.find("y/readme.txt");
  EXPECT_EQ(visible(dir.read("tree/bak/readme.txt")), xFirst ? "from y a<CR><LF>" : "from x a<CR><LF>");
  EXPECT_EQ(host.steps, 5 * 4 + 3);  // the read-only file steps three times before its save fails
}

TEST_F(BatchTest, FolderTreeWithEmptyListOrBareRootTouchesNothing) {
  dir.write("tree/a.txt", "a");
  host.find[1] = "a";
  host.repl[1] = "b";
  // Three inputs that name no files: an empty list, a list of separators only, and the bare root
  // folder. Each counts as finished, without a line.
  EXPECT_TRUE(ReplaceFolderTree(host, dir.path() + "/tree/", "", std::nullopt).finished);
  EXPECT_TRUE(ReplaceFolderTree(host, dir.path() + "/tree/", " , ", std::nullopt).finished);
  EXPECT_TRUE(ReplaceFolderTree(host, "/", "txt", std::nullopt).finished);
  EXPECT_EQ(dir.read("tree/a.txt"), "a");
  EXPECT_EQ(host.log, "");
}

TEST_F(BatchTest, FolderTreePassesOverNulFilesAndFilesDeletedMeanwhile) {
  const std::string nulBytes("\0a", 2);
  dir.write("tree/n.txt", nulBytes);
  dir.write("tree/s/1.txt", "a");
  dir.write("tree/s/2.txt", "a");
  host.find[1] = "a";
  host.repl[1] = "b";
  // Runs after the first of the two files in s is saved and deletes both. The other one is already
  // collected but gone when its turn comes, and is passed over without a line.
  host.onEvents = [&] {
    unlink((dir.path() + "/tree/s/1.txt").c_str());
    unlink((dir.path() + "/tree/s/2.txt").c_str());
  };
  // One file after another: the files that events delete are not read ahead.
  EXPECT_TRUE(ReplaceFolderTree(host, dir.path() + "/tree/", "txt", bak(), 1).finished);
  EXPECT_EQ(dir.read("tree/n.txt"), nulBytes);
  EXPECT_FALSE(files::fileExists(bak() + "n.txt"));
  // The listing decides whether 1.txt or 2.txt comes first, so the expected line is chosen from
  // the log.
  EXPECT_EQ(host.sortedLines(), std::string("line T/tree//s/") +
                                    (host.log.find("s/1.txt") != std::string::npos ? "1" : "2") +
                                    ".txt\n"
                                    "line 跳过T/tree//n.txt：文件含有NUL字节，未作改动\n");
  // Only the file that was saved runs events; the NUL file and the missing one do not.
  EXPECT_EQ(host.eventRuns, 1);
}

TEST_F(BatchTest, FolderTreeChangesAFileOnceWhateverLinksLeadToIt) {
  dir.write("tree/d/x.txt", "a");
  // loop points back to the tree's top, so following links blindly would never end. alias.txt is a
  // second name for x.txt.
  ASSERT_EQ(symlink("..", dir.file("tree/d/loop").c_str()), 0);
  ASSERT_EQ(symlink("x.txt", dir.file("tree/d/alias.txt").c_str()), 0);
  host.find[1] = "a";
  // The new text contains the old one, so a second pass would show: "a" becomes "ab", and "ab"
  // would become "abb".
  host.repl[1] = "ab";
  EXPECT_TRUE(ReplaceFolderTree(host, dir.path() + "/tree/", "txt", std::nullopt).finished);
  EXPECT_EQ(visible(dir.read("tree/d/x.txt")), "ab<CR><LF>");
  EXPECT_EQ(host.eventRuns, 1);
}

// Every file and folder under the folder with its bytes, one per line, sorted.
std::string treeBytes(const std::string& folder, const std::string& shownAs = "") {
  // Names are shown relative to the first folder, so the text of two runs can be compared
  // directly.
  std::vector<std::string> lines;
  for (const files::Entry& entry : files::listFolder(folder + "/")) {
    const std::string path = folder + "/" + entry.name;
    if (entry.isFolder) {
      // The whole text of a subfolder is one element, so it is sorted as a block and its lines
      // stay together. An empty folder adds only an empty text and does not show.
      lines.push_back(treeBytes(path, shownAs + entry.name + "/"));
    } else {
      lines.push_back(shownAs + entry.name + ": " + visible(readBytes(path)) + "\n");
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

// A tree with files of many sizes and line ends, names that repeat across folders (so
// that the backup copy of the later one must win), a file holding a NUL byte, a
// read-only file and a hard-linked one in the middle.
void writeMixedTree(const TempDir& dir) {
  // The fixed seed gives the same names and bytes on each call, which comparing two runs depends
  // on. Unsigned arithmetic may overflow here, as it wraps around by definition.
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int folder = 0; folder < 12; ++folder) {
    for (int file = 0; file < 25; ++file) {
      const std::string name =
          file < 5 ? "same" + std::to_string(file) + ".txt" : "f" + std::to_string(file) + ".txt";
      std::string bytes;
      const std::size_t size = next() % 300;
      // Whole pieces are added until the size is reached, so a text may end a few bytes over it,
      // but a multi-byte character or a CR LF is never cut. Size 0 leaves an empty file.
      while (bytes.size() < size) {
        // Of ten picks, three give "a", two LF, one CR LF, one the Chinese text and three "xyz",
        // so files mix both kinds of line end.
        const unsigned pick = next() % 10;
        bytes += pick < 3 ? "a" : pick < 5 ? "\n" : pick < 6 ? "\r\n" : pick < 7 ? "中文" : "xyz";
      }
      // Some files are large, with matches only at their ends, so that the sanitizers'
      // checks of each search stay cheap.
      if (next() % 7 == 0) bytes += std::string(next() % 200000, 'x') + bytes;
      dir.write("tree/d" + std::to_string(folder) + "/" + name, bytes);
    }
  }
  // Folders whose one file has the same name, large and small by turns: wherever a
  // large one comes just before a small one, the small one is done first.
  for (int folder = 0; folder < 10; ++folder)
    dir.write("tree/y" + std::to_string(folder) + "/dup.txt",
              "a" + std::string(folder % 2 ? 1 << 20 : 10, 'x') + std::to_string(folder));
  // The explicit length keeps the NUL byte and the "a" after it.
  dir.write("tree/d5/nul.txt", std::string("a\0a", 3));
  makeReadOnly(dir.write("tree/d6/ro.txt", "a a a"));
  // The second name lies outside tree, so the batch meets the file once but can see that another
  // hard link to it exists.
  ASSERT_EQ(link(dir.file("tree/d7/f9.txt").c_str(), dir.file("elsewhere.txt").c_str()), 0);
}

// The end of a folder-tree replacement of the mixed tree, written afresh, with backups.
struct MixedTreeRun {
  std::string files, log;
  int steps = 0, failed = 0;
  bool finished = false;
};

MixedTreeRun runMixedTree(const TempDir& dir, const std::string& bak, unsigned threads,
                          const std::function<void(RecordingHost&)>& prepare = {}) {
  // elsewhere.txt has to go as well: link() fails when its new name already exists, and a second
  // run would not get its hard link.
  for (const std::string& path : {dir.path() + "/tree", bak, dir.file("elsewhere.txt")})
    std::filesystem::remove_all(path);
  files::createFolders(bak);
  writeMixedTree(dir);
  RecordingHost recorder(dir.path());
  // Pairs 1 and 2 only work together: "a" becomes "ab", a line end and "c", and pair 2 then turns
  // "b", the line end and "c" into "B", so each "a" ends as "aB". This also checks a find text
  // that crosses a line end.
  recorder.find[1] = "a";
  recorder.repl[1] = "ab\r\nc";
  recorder.find[2] = "b\r\nc";
  recorder.repl[2] = "B";
  // A pair that lost a character is named once in the batch, by its first file.
  recorder.find[3] = "x";
  recorder.repl[3] = "?";
  // Pair 3 would turn each "x" into "?" if it were applied, so a mistake here changes nearly every
  // file.
  recorder.representable[3] = false;
  // Called last, so a caller can change the host just before the batch starts.
  if (prepare) prepare(recorder);
  const BatchResult result = ReplaceFolderTree(recorder, dir.path() + "/tree/", "txt", bak, threads);
  // The listing starts at the temporary folder, so it covers the tree, the backup copies and
  // elsewhere.txt together.
  return {treeBytes(dir.path()), recorder.log, recorder.steps, result.failed, result.finished};
}

// Files handled side by side must leave the files, the backup copies, the output lines
// and their order, the status and the count of failures exactly as one file after
// another does.
TEST_F(BatchTest, FolderTreeSideBySideEndsAsOneFileAfterAnother) {
  // The run with one thread is the measure. Its own result is checked first, as comparing two
  // equally wrong runs would prove nothing.
  const MixedTreeRun one = runMixedTree(dir, bak(), 1);
  EXPECT_TRUE(one.finished);
  // The one failure is the read-only file; the NUL file is passed over and not counted as failed.
  EXPECT_EQ(one.failed, 1);
  EXPECT_NE(one.log.find("line 保存T/tree//d6/ro.txt失败：the file is read-only\n"), std::string::npos);
  EXPECT_NE(one.log.find("另有硬链接"), std::string::npos);
  const std::string passedOver = "line 跳过第3组代替";
  EXPECT_NE(one.log.find(passedOver), std::string::npos);
  // The first and the last place found are the same, so the line appears exactly once, although
  // the pair is passed over in every file.
  EXPECT_EQ(one.log.find(passedOver), one.log.rfind(passedOver));
  for (unsigned threads : {2u, 8u}) {
    SCOPED_TRACE(threads);
    const MixedTreeRun side = runMixedTree(dir, bak(), threads);
    EXPECT_TRUE(side.finished);
    EXPECT_EQ(side.files, one.files);
    EXPECT_EQ(side.log, one.log);
    EXPECT_EQ(side.steps, one.steps);
    EXPECT_EQ(side.failed, one.failed);
  }
}

// A machine that starts no more threads (here: a user's process limit, which root is
// not held to) must not end the program: the batch goes on with the workers that
// started, or one file after another when none did, and ends as one after another.
TEST_F(BatchTest, FolderTreeSideBySideGoesOnWhenThreadsCannotStart) {
  // Run before the child starts, in the same folder; the child then writes the tree afresh at the
  // same paths, so logs and files can be compared as they are.
  const MixedTreeRun one = runMixedTree(dir, bak(), 1);
  struct Case {
    const char* name;
    // RLIMIT_NPROC counts the threads of a user, so the limit includes the one that is already
    // running.
    rlim_t threadsOnceFilesAreHandled;  // the process's own one counted
  };
  // Two: the collection's thread, then one worker; one: no worker at all.
  for (const Case& c : {Case{"OneWorker", 2}, Case{"NoWorker", 1}}) {
    SCOPED_TRACE(c.name);
    // A child process does the work because giving up root cannot be undone, and the lowered limit
    // would hold for the tests that follow.
    const ChildEnd end = RunInChild([&]() -> std::string {
      // The files change owner while the child is still root; afterwards it could neither write
      // nor remove them. lchown changes a link itself, not what it points to.
      bool given = lchown(dir.path().c_str(), 65534, 65534) == 0;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        given = given && lchown(entry.path().c_str(), 65534, 65534) == 0;
      // The group goes first: once the user is no longer root, the process may not change its
      // group.
      if (!given || setgid(65534) != 0 || setuid(65534) != 0)
        return "skip: cannot become an unprivileged user";
      rlimit limit{};
      getrlimit(RLIMIT_NPROC, &limit);
      const rlim_t asBefore = limit.rlim_cur;
      auto allowTasks = [&](rlim_t tasks) {
        limit.rlim_cur = tasks;
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) throw std::runtime_error("setrlimit");
      };
      // Tries out whether the limit works here: with 1 allowed, the process's own thread uses it
      // up, and starting another must throw std::system_error. If the thread starts all the same,
      // the test would show nothing and is skipped.
      allowTasks(1);
      try {
        std::thread([] {}).join();
        return "skip: the process limit does not hold threads back";
      } catch (const std::system_error&) {
      }
      allowTasks(asBefore);  // the tree is written with the help of other programs
      const MixedTreeRun side = runMixedTree(dir, bak(), 8, [&](RecordingHost& recorder) {
        // Room for the process's own thread and the one that collects the tree. The limit of the
        // case follows at the first request for a find text, when that thread is no longer needed.
        allowTasks(2);
        // The pairs are first asked for once the tree is collected.
        recorder.onFindText = [&] { allowTasks(c.threadsOnceFilesAreHandled); };
      });
      // The report is one text: finished as 1 or 0, failures, steps, then the log. The parent
      // builds the same text from its own run.
      return std::to_string(side.finished) + " " + std::to_string(side.failed) + " " +
             std::to_string(side.steps) + "\n" + side.log;
    });
    // The child cannot skip the parent's test itself, so it sends the reason with a prefix, and
    // the 6 cuts off "skip: ".
    if (end.report.starts_with("skip: ")) GTEST_SKIP() << end.report.substr(6);
    ASSERT_TRUE(end.exited && end.code == 0) << "signal " << end.signal;
    EXPECT_EQ(end.report,
              "1 " + std::to_string(one.failed) + " " + std::to_string(one.steps) + "\n" + one.log);
    // The files are read from disk by the parent, as the child's report does not hold them.
    EXPECT_EQ(treeBytes(dir.path()), one.files);
  }
}

// Two files whose names differ only in letter case share one copy in a backup folder
// that ignores case (a vfat stick); the later file's copy must stay there too. A link
// from one name to the other stands in for such a folder. The earlier file is the large
// one, so that handled side by side the later one would be done first.
TEST_F(BatchTest, FolderTreeSideBySideKeepsTheLaterCopyOfNamesThatDifferInCase) {
  const std::string top = dir.path() + "/tree/";
  // One match at the start and 4 MiB without any, so this file takes far longer than the other.
  const std::string large = "a" + std::string(4 << 20, 'x');
  // Which worker ends first depends on timing, so a single round could pass by luck.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(top);
    std::filesystem::remove_all(bak());
    dir.write("bak/a.txt", "old");
    // A copy written as A.TXT lands in a.txt through the link, as it would in a folder that
    // ignores case.
    ASSERT_EQ(symlink("a.txt", dir.file("bak/A.TXT").c_str()), 0);
    // Both files start small, only to find out the order in which the batch will take them. The
    // contents are then dealt out by that order, the large one to the earlier file.
    dir.write("tree/u/A.TXT", "a");
    dir.write("tree/l/a.txt", "a");
    const std::vector<CollectedFile> order = CollectTree(top, "txt");
    // An ASSERT, because order[0] and order[1] are used right after it.
    ASSERT_EQ(order.size(), 2u);
    // Cuts the temporary folder and the slash after it from the path, as dir.write and dir.read
    // take relative names.
    const std::string earlier = order[0].realPath.substr(dir.path().size() + 1);
    const std::string later = order[1].realPath.substr(dir.path().size() + 1);
    dir.write(earlier, large);
    dir.write(later, "a later");
    RecordingHost recorder(dir.path());
    recorder.find[1] = "a";
    recorder.repl[1] = "b";

    const BatchResult result = ReplaceFolderTree(recorder, top, "txt", bak(), 8);

    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.failed, 0);
    // shownPath is in the system code page and the log in UTF-8, so it is converted before the two
    // are compared.
    const std::string earlierShown =
        "T/" + codepage::toUtf8(order[0].shownPath.substr(dir.path().size() + 1));
    const std::string laterShown = "T/" + codepage::toUtf8(order[1].shownPath.substr(dir.path().size() + 1));
    // The lines keep the collected order even if the later file was ready first.
    EXPECT_EQ(recorder.log, "line " + earlierShown + "\nstatus 保存" + earlierShown + "\nline " + laterShown +
                                "\nstatus 保存" + laterShown + "\n");
    // The large file's bytes are told by their size and ends, so that a failure stays readable.
    auto told = [](const std::string& bytes) {
      return bytes.size() < 64
                 ? visible(bytes)
                 : visible(bytes.substr(0, 2)) + "..." + visible(bytes.substr(bytes.size() - 3)) + " (" +
                       std::to_string(bytes.size()) + " bytes)";
    };
    const std::string earlierBytes = dir.read(earlier);
    // EXPECT_TRUE on a comparison, because EXPECT_EQ would print both texts of 4 MiB when it
    // fails.
    EXPECT_TRUE(earlierBytes == "b" + large.substr(1) + "\r\n") << told(earlierBytes);
    // Every "a" is replaced, inside words too, so "a later" becomes "b lbter", while the copy
    // below keeps the old text.
    EXPECT_EQ(visible(dir.read(later)), "b lbter<CR><LF>");
    EXPECT_EQ(told(dir.read("bak/a.txt")), "a later<CR><LF>");
    EXPECT_EQ(told(dir.read("bak/A.TXT")), "a later<CR><LF>");
    EXPECT_EQ(files::listFolder(bak()).size(), 2u);
    // Still a link, so the copy was written through it and did not replace it with a file of its
    // own.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("bak/A.TXT")));
  }
}

// A pair edited while events run applies from the next file not read yet: in the
// batch's order the old pair's files come first, then only the new pair's.
TEST_F(BatchTest, FolderTreeSideBySideTakesAnEditedPairFromTheNextFileNotRead) {
  for (int i = 0; i < 200; ++i) dir.write("tree/f" + std::to_string(i) + ".txt", "a");
  host.find[1] = "a";
  host.repl[1] = "b";
  // The first event run changes the pair; later runs set the same text again. By then several
  // files may have been read with the old pair, so the test does not fix where the change falls.
  host.onEvents = [&] { host.repl[1] = "c"; };
  EXPECT_TRUE(ReplaceFolderTree(host, dir.path() + "/tree/", "txt", std::nullopt, 8).finished);
  std::string order;
  std::istringstream in(host.log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("line T/", 0) != 0) continue;
    // The 6 skips "line T" and leaves a path from "/tree/" on, which is put after the temporary
    // folder.
    const std::string bytes = readBytes(dir.path() + line.substr(6));
    // Gives one letter per file in log order. A file changed by neither pair, or by both, shows as
    // "?".
    order += bytes == "b\r\n" ? 'b' : bytes == "c\r\n" ? 'c' : '?';
  }
  ASSERT_EQ(order.size(), 200u);
  const std::size_t firstNew = order.find('c');
  ASSERT_NE(firstNew, std::string::npos) << order;
  // Together with the next check this allows only a row such as "bbbccc": no "c" before the change
  // and no "b" after it.
  EXPECT_EQ(order.find_first_not_of('b'), firstNew) << order;
  EXPECT_EQ(order.find_first_not_of('c', firstNew), std::string::npos) << order;
}

TEST_F(BatchTest, RestoreSelectedFilesReadsEachCopyBeforeWriting) {
  dir.write("src/a.txt", "changed");
  dir.write("src/b.txt", "changed");
  dir.write("src/c.txt", "changed");
  dir.write("bak/a.txt", "original a\n");
  dir.write("bak/b.txt", "original b\n");
  dir.write("bak/d.txt", "original d\n");
  // Each item is a case: a.txt is restored, b.txt is not selected, d.txt has a copy but no file to
  // restore, c.txt has no copy and ends the batch. The second b.txt is selected but comes after
  // that end, so it stays changed.
  host.items = {{"a.txt", true}, {"b.txt", false}, {"d.txt", true}, {"c.txt", true}, {"b.txt", true}};
  EXPECT_FALSE(RestoreSelectedFiles(host, src(), bak()).finished);
  EXPECT_EQ(visible(dir.read("src/a.txt")), "original a<CR><LF>");
  // A restore does not create a file that is missing from the source folder, though its copy
  // exists.
  EXPECT_FALSE(files::fileExists(src() + "d.txt"));
  // The copy is read before the target is opened for writing, so a missing copy leaves the target
  // whole.
  EXPECT_EQ(dir.read("src/c.txt"), "changed");
  EXPECT_EQ(dir.read("src/b.txt"), "changed");
  EXPECT_EQ(host.log,
            "line T/src/a.txt\n"
            "status 已把T/bak/a.txt恢复到T/src/a.txt\n"
            "line 读取备份T/bak/c.txt失败：No such file or directory；操作已中止，后面的文件未处理\n");
}

// A file holding a NUL byte never gets a backup copy: both restores pass it over with a
// line and go on, and an older copy of its name never lands on it.
TEST_F(BatchTest, RestoresPassOverATargetHoldingANulByte) {
  const std::string binary("bin\0ary", 7);
  for (const bool olderCopy : {false, true}) {
    SCOPED_TRACE(olderCopy ? "an older copy of its name" : "no copy");
    // Both rounds share one host, so the log starts empty for each.
    host.log.clear();
    dir.write("src/a.bin", binary);
    dir.write("src/b.txt", "changed");
    dir.write("bak/b.txt", "original b\n");
    if (olderCopy) dir.write("bak/a.bin", "old text\n");
    host.items = {{"a.bin", true}, {"b.txt", true}};
    EXPECT_TRUE(RestoreSelectedFiles(host, src(), bak()).finished);
    EXPECT_EQ(dir.read("src/a.bin"), binary);
    EXPECT_EQ(visible(dir.read("src/b.txt")), "original b<CR><LF>");
    EXPECT_EQ(host.log,
              "line 跳过T/src/a.bin：文件含有NUL字节，未作改动\n"
              "line T/src/b.txt\n"
              "status 已把T/bak/b.txt恢复到T/src/b.txt\n");
    // The folder restore starts from the copies it finds in the backup folder, so without a copy
    // of a.bin there would be nothing to pass over.
    if (!olderCopy) continue;
    host.log.clear();
    EXPECT_TRUE(RestoreFolderFiles(host, src(), "bin", bak()).finished);
    EXPECT_EQ(dir.read("src/a.bin"), binary);
    EXPECT_EQ(host.log, "line 跳过T/src/a.bin：文件含有NUL字节，未作改动\n");
  }
}

TEST_F(BatchTest, RestoreSelectedFilesTwiceGivesTheSameResult) {
  dir.write("src/a.txt", "changed");
  // A lone CR also counts as a line end, so it comes back as CR LF.
  dir.write("bak/a.txt", "original\r");
  host.items = {{"a.txt", true}};
  EXPECT_TRUE(RestoreSelectedFiles(host, src(), bak()).finished);
  EXPECT_TRUE(RestoreSelectedFiles(host, src(), bak()).finished);
  EXPECT_EQ(visible(dir.read("src/a.txt")), "original<CR><LF>");
  // Three steps for each restore of the one file.
  EXPECT_EQ(host.steps, 6);
}

TEST_F(BatchTest, RestoreFolderFilesWritesEveryCopyToTheTop) {
  dir.write("bak/x/readme.txt", "from x");
  // Two copies with one name both go to the top of the source folder, so the later one stays
  // there.
  dir.write("bak/y/readme.txt", "from y");
  dir.write("bak/sub/page.htm", "page copy");
  dir.write("bak/Index.HTM", "index copy");
  dir.write("bak/pic.png", "png");
  dir.write("bak/n.txt", std::string("\0", 1));
  dir.write("src/sub/page.htm", "page changed");
  // The endings are separated by blanks here and by commas in other tests; both are accepted.
  EXPECT_TRUE(RestoreFolderFiles(host, src(), "txt htm png", bak()).finished);
  const bool xFirst = host.log.find("x/readme.txt") < host.log.find("y/readme.txt");
  EXPECT_EQ(visible(dir.read("src/readme.txt")), xFirst ? "from y<CR><LF>" : "from x<CR><LF>");
  EXPECT_EQ(visible(dir.read("src/page.htm")), "page copy<CR><LF>");
  // The folder of a copy is not followed: sub/page.htm is restored to page.htm at the top, and the
  // file in src/sub stays as it was.
  EXPECT_EQ(dir.read("src/sub/page.htm"), "page changed");
  EXPECT_EQ(visible(dir.read("src/Index.HTM")), "index copy<CR><LF>");
  // The restored file keeps the letter case of its copy, though the log shows the name in lower
  // case.
  EXPECT_FALSE(files::fileExists(src() + "index.htm"));
  // png is in the list, but the picture is neither restored nor mentioned in the log.
  EXPECT_FALSE(files::fileExists(src() + "pic.png"));
  EXPECT_FALSE(files::fileExists(src() + "n.txt"));
  EXPECT_EQ(host.sortedLines(),
            "line T/bak//index.htm\n"
            "line T/bak//sub/page.htm\n"
            "line T/bak//x/readme.txt\n"
            "line T/bak//y/readme.txt\n"
            "line 跳过T/bak//n.txt：文件含有NUL字节，未作改动\n");
  EXPECT_NE(host.log.find("status 恢复T/bak//index.htm\n"), std::string::npos);
}

TEST_F(BatchTest, RestoreFolderFilesStopsAtATargetThatCannotBeWritten) {
  dir.write("bak/only.txt", "copy");
  makeReadOnly(dir.write("src/only.txt", "kept"));
  // A target that cannot be written ends this restore, unlike a replacement in a folder tree,
  // which goes on.
  EXPECT_FALSE(RestoreFolderFiles(host, src(), "txt", bak()).finished);
  EXPECT_EQ(dir.read("src/only.txt"), "kept");
  EXPECT_EQ(host.log, "line 恢复T/src/only.txt失败：the file is read-only；操作已中止，后面的文件未处理\n");
  host.log.clear();
  // With no endings given no file is chosen, so the read-only target is not even tried.
  EXPECT_TRUE(RestoreFolderFiles(host, src(), "", bak()).finished);
  EXPECT_EQ(host.log, "");
}

// Renaming replaces over the whole path, so the tests work in a relative folder whose
// text holds none of the letters they replace.
class RenameTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // With a null buffer getcwd allocates one of the right size, which has to be freed here.
    char* old = getcwd(nullptr, 0);
    m_oldCwd = old;
    free(old);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    files::createFolders("work");
  }
  // Runs before the fixture is destroyed, so the process has left the temporary folder when
  // TempDir removes it.
  void TearDown() override { ASSERT_EQ(chdir(m_oldCwd.c_str()), 0); }
  std::string names(const std::string& folder) const {
    std::vector<std::string> out;
    // Folders are marked with "/", and each name, the last one too, is followed by a blank.
    // Sorting goes by byte, so upper case comes before lower case.
    for (const auto& e : files::listFolder(folder)) out.push_back(e.name + (e.isFolder ? "/" : ""));
    std::sort(out.begin(), out.end());
    std::string joined;
    for (const auto& n : out) joined += n + " ";
    return joined;
  }

 private:
  std::string m_oldCwd;
};

TEST_F(RenameTest, FolderAndTreeRenameOfDataAndAlpha) {
  for (const char* f : {"work/Data.txt", "work/Alpha.htm", "work/Sub/Data.txt"}) dir.write(f, "x");
  // The texts are trimmed, so this is "a" to "b". Letter case counts and is kept: Data.txt becomes
  // Dbtb.txt, and the capital in Alpha.htm stays.
  EXPECT_TRUE(RenameFolderFiles(host, "work", " a ", "b\t").finished);
  EXPECT_EQ(names("work"), "Alphb.htm Dbtb.txt Sub/ ");
  // The plain folder rename does not go into subfolders; the tree rename below does.
  EXPECT_EQ(names("work/Sub"), "Data.txt ");
  EXPECT_EQ(host.log, "clear\n");
  EXPECT_EQ(host.eventRuns, 0);
  EXPECT_EQ(host.steps, 0);

  // Undoes the first rename, so that the tree rename starts from the same names.
  for (const char* f : {"work/Dbtb.txt", "work/Alphb.htm"}) unlink(f);
  dir.write("work/Data.txt", "x");
  dir.write("work/Alpha.htm", "x");
  host.log.clear();
  std::string curDir = "work";
  // The tree rename turns names into lower case before it replaces, so the capital A is found too:
  // Alpha.htm becomes alpha.htm and then blphb.htm.
  EXPECT_TRUE(RenameTreeFiles(host, curDir, "htm,txt", "a", "b").finished);
  // curDir is passed by reference and comes back with a slash at its end.
  EXPECT_EQ(curDir, "work/");
  EXPECT_EQ(names("work"), "Sub/ blphb.htm dbtb.txt ");
  EXPECT_EQ(names("work/Sub"), "dbtb.txt ");
  EXPECT_EQ(host.sortedLines(),
            "line work//Sub/dbtb.txt\n"
            "line work//blphb.htm\n"
            "line work//dbtb.txt\n");
  // The output is cleared before the first line, which the sorted lines alone would not show.
  EXPECT_EQ(host.log.rfind("clear\n", 0), 0u);
  EXPECT_EQ(host.steps, 3);
  EXPECT_EQ(host.eventRuns, 3);
}

TEST_F(RenameTest, TreeRenameWithEmptyOldTextLowerCasesEveryName) {
  for (const char* f :
       {"work/Data.TXT", "work/Sub/Inner.Htm", "work/keep.jpg", "work/Pic.JPG", "work/low.txt"}) {
    dir.write(f, "x");
  }
  std::string curDir = "work/";
  // The old text is empty after trimming, so "zz" is put nowhere and only the change to lower case
  // is left.
  EXPECT_TRUE(RenameTreeFiles(host, curDir, "txt,htm,jpg", "  ", "zz").finished);
  EXPECT_EQ(curDir, "work/");
  // Pic.JPG keeps its capitals although jpg is in the list, and neither picture gets a line.
  // low.txt is listed below even though its name was already right.
  EXPECT_EQ(names("work"), "Pic.JPG Sub/ data.txt keep.jpg low.txt ");
  EXPECT_EQ(names("work/Sub"), "inner.htm ");
  EXPECT_EQ(host.sortedLines(),
            "line work//Sub/inner.htm\n"
            "line work//data.txt\n"
            "line work//low.txt\n");
}

TEST_F(RenameTest, CoincidingNewPathsLeaveTheSecondFile) {
  // Without the "-" both names become a.txt. The first file to be renamed gets the name; the other
  // must stay where it is, not overwrite it.
  dir.write("work/-a.txt", "first");
  dir.write("work/a-.txt", "second");
  EXPECT_TRUE(RenameFolderFiles(host, "work", "-", "").finished);
  const std::string left = names("work");
  // The listing decides which file goes first, so either rest is right, and the content of a.txt
  // must fit the one that is left.
  ASSERT_TRUE(left == "a-.txt a.txt " || left == "-a.txt a.txt ") << left;
  EXPECT_EQ(dir.read("work/a.txt"), left == "a-.txt a.txt " ? "first" : "second");
}

TEST_F(RenameTest, NewTextWithFoldersMovesOnlyWhereTheMoveSucceeds) {
  dir.write("work/Data.txt", "up");
  dir.write("work/Note.txt", "stays");
  // The new text goes into the path: work/Data.txt becomes work/../Data.txt, which moves the file
  // one folder up.
  EXPECT_TRUE(RenameFolderFiles(host, "work", "Data", "../Data").finished);
  EXPECT_EQ(dir.read("Data.txt"), "up");
  // The folder missing does not exist and is not created. The move fails, the file stays, and the
  // operation still counts as finished.
  EXPECT_TRUE(RenameFolderFiles(host, "work", "Note", "missing/Note").finished);
  EXPECT_EQ(names("work"), "Note.txt ");
  // Never over an existing file.
  dir.write("work/Data.txt", "second");
  EXPECT_TRUE(RenameFolderFiles(host, "work", "Data", "../Data").finished);
  EXPECT_EQ(dir.read("Data.txt"), "up");
  EXPECT_EQ(dir.read("work/Data.txt"), "second");
}

TEST_F(RenameTest, EmptyCurrentFolderRenamesNothing) {
  dir.write("work/a.txt", "x");
  EXPECT_TRUE(RenameFolderFiles(host, "", "a", "b").finished);
  std::string curDir;
  EXPECT_TRUE(RenameTreeFiles(host, curDir, "txt", "a", "b").finished);
  // A slash is added even to an empty text, which gives the bare root; the rename touches nothing
  // there.
  EXPECT_EQ(curDir, "/");
  EXPECT_EQ(host.log, "clear\nclear\n");
  EXPECT_EQ(names("work"), "a.txt ");
}

TEST_F(BatchTest, PatternRunStopsAtTheFirstFailingFile) {
  const std::string top = dir.path() + "/tree/";
  for (const char* f : {"tree/1.txt", "tree/2.txt", "tree/3.txt", "tree/4.txt"}) dir.write(f, "a{x}b\n{y");
  const auto collected = CollectTree(top, "txt");
  ASSERT_EQ(collected.size(), 4u);
  // The third file in the batch's own order, so exactly two files are done before the failure,
  // whatever the listing order is.
  makeReadOnly(collected[2].realPath);
  // #key# stands for the text between the braces, so "a{x}b" becomes "ab" and then "aB" by pair 2.
  // "{y" has no closing brace and is left alone.
  host.find[1] = "{#key#}";
  host.repl[1] = "";
  host.find[2] = "b";
  host.repl[2] = "B";
  EXPECT_FALSE(PatternReplaceFiles(host, collected, bak()).finished);
  for (std::size_t i = 0; i < collected.size(); ++i) {
    SCOPED_TRACE(collected[i].realPath);
    // The files from the failing one on keep their bytes, with the plain LF and no line end added.
    EXPECT_EQ(visible(readBytes(collected[i].realPath)), i < 2 ? "aB<CR><LF>{y<CR><LF>" : "a{x}b<LF>{y");
  }
  // The failing file already has its copy, because the backup comes before the save; the file
  // after it has none.
  EXPECT_EQ(visible(readBytes(bak() + std::string(FileNamePart(collected[2].realPath)))),
            "a{x}b<CR><LF>{y<CR><LF>");
  EXPECT_FALSE(files::fileExists(bak() + std::string(FileNamePart(collected[3].realPath))));
  EXPECT_EQ(host.eventRuns, 2);
}

TEST_F(BatchTest, PatternPairsScanTheResultOfThePairBefore) {
  dir.write("tree/p.htm", "<b>x</b> [y]");
  host.find[1] = "<b>#key#</b>";
  host.repl[1] = "[b]";
  host.find[2] = " [#key#] ";
  host.repl[2] = "";
  host.find[3] = "#key#x";
  host.repl[3] = "lost";
  EXPECT_TRUE(PatternReplaceFiles(host, CollectTree(dir.path() + "/tree/", "htm"), std::nullopt).finished);
  // Pair 1 turns the text into "[b] [y]", and pair 2 then removes both brackets, also the one that
  // pair 1 put there. What is left is the blank between them.
  EXPECT_EQ(visible(dir.read("tree/p.htm")), " <CR><LF>");
}

TEST_F(BatchTest, PatternPairsEndWhenThePairTextsCannotBeRead) {
  WorkText work;
  work.setText("a b c");
  host.find[1] = "a";
  host.repl[1] = "1";
  host.find[3] = "c";
  host.repl[3] = "3";
  // The host throws when the find text of pair 2 is asked for.
  host.failFindAtPair = 2;
  PassedOverPairs passedOver;
  ApplyPatternPairs(work, host, passedOver);
  // The pattern pairs end quietly there: pair 1 stays applied, and pair 3 is not reached.
  EXPECT_EQ(visible(work.text()), "1 b c<CR><LF>");
  // The plain pairs let the same error through to the caller.
  EXPECT_THROW(ApplyPairs(work, host, passedOver), std::runtime_error);
}

// A text that lost a character in the code page holds "?" where the character was,
// which would match every "?" of every file: the pair is passed over, named once per
// batch. A pair without a find text is passed over silently, whatever its texts hold.
TEST_F(BatchTest, PairThatLostACharacterIsPassedOverWithOneLine) {
  dir.write("src/a.txt", "a?b");
  dir.write("src/b.txt", "?a");
  dir.write("tree/c.htm", "?{a}");
  host.items = {{"a.txt", true}, {"b.txt", true}};
  // Pairs count from 1, so the entry at index 0 only fills its place in all three lists.
  host.find = {"", "?", " a ", "?"};
  host.repl = {"", "X", "A", "Y"};
  host.representable = {true, false, true, false};
  // Pair 3 is marked as having lost a character too, but it has nothing to find, so the log below
  // names only pair 1.
  host.find[3] = " \r\n";
  EXPECT_TRUE(ReplaceSelectedFiles(host, src(), std::nullopt).finished);
  // The "?" stays, so pair 1 was not applied, while pair 2 after it still was.
  EXPECT_EQ(visible(dir.read("src/a.txt")), "A?b<CR><LF>");
  EXPECT_EQ(visible(dir.read("src/b.txt")), "?A<CR><LF>");
  EXPECT_EQ(host.log,
            "line 跳过第1组代替：原来的文本或代替的文本含有当前代码页不能表示的字符\n"
            "line T/src//a.txt\n"
            "status 保存T/src//a.txt\n"
            "line T/src//b.txt\n"
            "status 保存T/src//b.txt\n");

  // Every batch names it anew: the folder tree, and the pattern run with pair 2 lost.
  host.log.clear();
  // Pair 1 can be applied now, and pair 2 is the one that lost a character.
  host.representable = {true, true, false, true};
  host.find[2] = "{#key#}";
  host.repl[2] = "";
  EXPECT_TRUE(ReplaceFolderTree(host, dir.path() + "/tree/", "htm", std::nullopt).finished);
  host.find[1] = "{#key#}";
  host.repl[1] = "[]";
  EXPECT_TRUE(PatternReplaceFiles(host, CollectTree(dir.path() + "/tree/", "htm"), std::nullopt).finished);
  // The first run turns "?{a}" into "X{a}", as its pair 2 is passed over. The pattern run then
  // replaces "{a}" with "[]".
  EXPECT_EQ(visible(dir.read("tree/c.htm")), "X[]<CR><LF>");
  EXPECT_EQ(host.log,
            "line 跳过第2组代替：原来的文本或代替的文本含有当前代码页不能表示的字符\n"
            "line T/tree//c.htm\n"
            "status 保存T/tree//c.htm\n"
            "line 跳过第2组代替：原来的文本或代替的文本含有当前代码页不能表示的字符\n"
            "line T/tree//c.htm\n"
            "status 保存T/tree//c.htm\n");
}

TEST_F(BatchTest, BackupFolderResolution) {
  const std::string root = dir.path();
  dir.write("file", "x");
  struct Case {
    const char* name;
    std::string field;
    std::optional<std::string> plain;  // ResolveBackupFolder
    std::optional<std::string> tree;   // ResolveTreeBackupFolder
  };
  const Case cases[] = {
      {"empty", "", std::nullopt, std::nullopt},
      {"blanks", " \t ", std::nullopt, std::nullopt},
      {"existing", root + "/bak", root + "/bak/", root + "/bak/"},
      {"existingWithSlash", root + "/bak/", root + "/bak/", root + "/bak/"},
      {"missingNested", root + "/new/deep", root + "/new/deep/", root + "/new/deep/"},
      {"aFile", root + "/file", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain check runs first and creates missing folders, so the tree check finds new/deep
    // already there. A result ends with exactly one slash; blanks or the name of a file give none.
    EXPECT_EQ(ResolveBackupFolder(c.field), c.plain);
    EXPECT_EQ(ResolveTreeBackupFolder(c.field), c.tree);
  }
  // A trailing blank is part of the folder's name for the plain check; the tree check
  // creates the folder without it but then tests the name with it.
  EXPECT_EQ(ResolveBackupFolder(root + "/b1 "), root + "/b1 /");
  EXPECT_TRUE(files::folderExists(root + "/b1 "));
  EXPECT_EQ(ResolveTreeBackupFolder(root + "/b2 "), std::nullopt);
  EXPECT_TRUE(files::folderExists(root + "/b2"));
  EXPECT_FALSE(files::folderExists(root + "/b2 "));
}

// A leading blank is kept, and the text is then a relative path: it names no folder,
// and nothing is made under the working folder (here the temporary folder).
TEST_F(BatchTest, FolderFieldThatIsNotAnAbsolutePathNamesNoFolder) {
  const std::string root = dir.path();
  struct Case {
    const char* name;
    std::string field;
    std::string folder;
  };
  const Case cases[] = {
      {"absolute", root + "/x", root + "/x/"},
      {"absolute with a trailing blank", root + "/x ", root + "/x /"},
      {"leading blank", " " + root + "/lead", ""},
      {"leading tab", "\t" + root + "/lead", ""},
      {"relative", "rel/bak", ""},
      {"dot", "./bak", ""},
      {"blanks only", "  ", ""},
      {"empty", "", ""},
      {"root", "/", "/"},
  };
  // Work inside the temporary folder, so that a folder made from a relative path by mistake would
  // show up in the listing at the end.
  const WorkingFolder cwd(root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderOfField(c.field), c.folder);
    // Absolute fields stop here: the two checks below would create their folders and spoil the
    // final listing.
    if (!c.folder.empty()) continue;
    EXPECT_EQ(ResolveBackupFolder(c.field), std::nullopt);
    EXPECT_EQ(ResolveTreeBackupFolder(c.field), std::nullopt);
  }
  std::vector<std::string> made;
  for (const files::Entry& e : files::listFolder(root + "/")) made.push_back(e.name);
  std::sort(made.begin(), made.end());
  // Only the two folders that SetUp made, so no refused field has left anything behind.
  EXPECT_EQ(made, (std::vector<std::string>{"bak", "src"}));
}

TEST(OperationLock, OneOperationAtATime) {
  EXPECT_FALSE(OperationLock::busy());
  {
    OperationLock first;
    EXPECT_TRUE(first.acquired());
    EXPECT_TRUE(OperationLock::busy());
    // A second lock does not wait for the first; it comes back at once without having the lock,
    // and the caller has to test it.
    OperationLock second;
    EXPECT_FALSE(second);
  }
  // Leaving the block gave the lock back, so the next one can be had.
  EXPECT_FALSE(OperationLock::busy());
  OperationLock again;
  EXPECT_TRUE(again);
}

}  // namespace
