// A batch killed (SIGKILL) at each step of each save, its backup copies' saves among
// them: afterwards every file holds all its old bytes or all its new ones, a copy is
// there whole or not at all, and the folders hold nothing else, on the temporary
// folder's file system and on a tmpfs.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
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

// Where the child kills itself: at this step of the save with this number (counted
// from 1 in the order the batch saves, each file's copy before the file).
int g_killSave = 0;
files::SaveStep g_killStep = files::SaveStep::Opened;
std::atomic<int> g_saves{0};

void KillAtStep(files::SaveStep step) {
  // Saves made side by side each know their own number.
  thread_local int save = 0;
  if (step == files::SaveStep::Opened) save = ++g_saves;
  if (save == g_killSave && step == g_killStep) raise(SIGKILL);
}

std::string Lines(char letter, std::size_t bytes) {
  const std::string line = std::string(1, letter) + "-line\r\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

const char* StepName(files::SaveStep step) {
  switch (step) {
    case files::SaveStep::Read:
      return "read";
    case files::SaveStep::Opened:
      return "opened";
    case files::SaveStep::Written:
      return "written";
    case files::SaveStep::BeforeRename:
      return "before the rename";
    case files::SaveStep::Renamed:
      return "renamed";
  }
  return "?";
}

// Runs the tree batch a -> b over root's tree with backups in root's bak in a child that
// kills itself at that step of that save.
void KillBatch(const std::string& root, int killSave, files::SaveStep step, unsigned threads) {
  const ChildEnd end = RunInChild([&] {
    g_killSave = killSave;
    g_killStep = step;
    files::setSaveStepHook(KillAtStep);
    RecordingHost host(root);
    host.find[1] = "a";
    host.repl[1] = "b";
    ReplaceFolderTree(host, root + "/tree/", "txt", root + "/bak/", threads);
    return std::string("not killed");
  });
  EXPECT_EQ(end.signal, SIGKILL) << end.report;
}

TEST(SaveKillTest, EveryFileIsOldOrNewAndNothingIsLeftBehind) {
  // A large file, one with a second name outside the tree, and a small one.
  const std::map<std::string, std::string> old = {
      {"tree/large.txt", Lines('a', 1 << 20)},
      {"tree/linked.txt", Lines('a', 100000)},
      {"tree/small.txt", Lines('a', 10)},
  };
  std::map<std::string, std::string> saved;
  for (const auto& [name, bytes] : old) saved[name] = Lines('b', bytes.size());
  for (const bool smallDisk : {false, true}) {
    SCOPED_TRACE(smallDisk ? "small disk" : "temporary folder");
    const TestFolder folder(smallDisk, 64 << 20);
    if (!folder.ok()) GTEST_SKIP() << folder.reason();
    const std::string& root = folder.root();
    for (const files::SaveStep step : {files::SaveStep::Opened, files::SaveStep::Written,
                                       files::SaveStep::BeforeRename, files::SaveStep::Renamed}) {
      for (int killSave = 1; killSave <= 2 * static_cast<int>(old.size()); ++killSave) {
        SCOPED_TRACE(std::string("save ") + std::to_string(killSave) + ", " + StepName(step));
        for (const char* folder : {"/tree", "/bak", "/other"}) std::filesystem::remove_all(root + folder);
        for (const auto& [name, bytes] : old) writeBytes(root + "/" + name, bytes);
        ASSERT_TRUE(files::createFolders(root + "/bak"));
        ASSERT_TRUE(files::createFolders(root + "/other"));
        ASSERT_EQ(link((root + "/tree/linked.txt").c_str(), (root + "/other/linked.txt").c_str()), 0);
        const std::vector<CollectedFile> order = CollectTree(root + "/tree/", "txt");
        ASSERT_EQ(order.size(), old.size());

        // One file after another, so that the save numbers follow the batch's order.
        KillBatch(root, killSave, step, 1);

        // A save is whole once its rename is done, and absent before.
        auto done = [&](int save) {
          return save < killSave || (save == killSave && step == files::SaveStep::Renamed);
        };
        std::map<std::string, std::string> want = old;
        want["other/linked.txt"] = old.at("tree/linked.txt");
        want["bak/"] = "";
        for (std::size_t i = 0; i < order.size(); ++i) {
          const std::string name(FileNamePart(order[i].realPath));
          const std::string& before = old.at("tree/" + name);
          if (done(2 * static_cast<int>(i) + 1)) want["bak/" + name] = before;
          if (done(2 * static_cast<int>(i) + 2)) want["tree/" + name] = saved.at("tree/" + name);
        }
        EXPECT_EQ(FolderDifference(root, want), "");
      }
    }
  }
}

// Files handled side by side: a kill at any step of any save still leaves each file
// old or new and each copy whole or absent. Another thread may be killed between
// giving its new file a hidden name and renaming it over the file (Linux has no call
// that puts an unnamed file over an existing name): what it leaves is then a complete
// new file under a hidden name, never a part of one.
TEST(SaveKillTest, SideBySideEveryFileIsOldOrNewAndNothingIsLeftBehind) {
  constexpr int kFiles = 40;
  TempDir dir;
  const std::string root = dir.path();
  for (const files::SaveStep step : {files::SaveStep::Opened, files::SaveStep::Written,
                                     files::SaveStep::BeforeRename, files::SaveStep::Renamed}) {
    for (int killSave : {1, 7, 30, 61}) {
      SCOPED_TRACE(std::string("save ") + std::to_string(killSave) + ", " + StepName(step));
      for (const char* folder : {"/tree", "/bak"}) std::filesystem::remove_all(root + folder);
      for (int i = 0; i < kFiles; ++i)
        writeBytes(root + "/tree/f" + std::to_string(i) + ".txt", Lines('a', i % 5 == 0 ? 300000 : 500));
      ASSERT_TRUE(files::createFolders(root + "/bak"));
      KillBatch(root, killSave, step, 8);
      int files = 0;
      for (const files::Entry& entry : files::listFolder(root + "/tree/")) {
        if (entry.name.rfind(".zoqsave-", 0) != 0) {
          ++files;
          continue;
        }
        const std::string left = readBytes(root + "/tree/" + entry.name);
        EXPECT_TRUE(left == Lines('b', 300000) || left == Lines('b', 500)) << entry.name;
      }
      EXPECT_EQ(files, kFiles);
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const std::size_t size = i % 5 == 0 ? 300000 : 500;
        const std::string file = readBytes(root + "/tree/" + name);
        EXPECT_TRUE(file == Lines('a', size) || file == Lines('b', size)) << name;
        if (files::fileExists(root + "/bak/" + name)) {
          EXPECT_EQ(readBytes(root + "/bak/" + name), Lines('a', size));
        }
        // A file saved has its copy.
        if (file == Lines('b', size)) {
          EXPECT_TRUE(files::fileExists(root + "/bak/" + name)) << name;
        }
      }
      for (const files::Entry& entry : files::listFolder(root + "/bak/")) {
        if (entry.name.rfind(".zoqsave-", 0) != 0) continue;
        const std::string left = readBytes(root + "/bak/" + entry.name);
        EXPECT_TRUE(left == Lines('a', 300000) || left == Lines('a', 500)) << entry.name;
      }
    }
  }
}

}  // namespace
