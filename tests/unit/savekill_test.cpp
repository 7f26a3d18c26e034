// A batch killed (SIGKILL) at each step of each save, its backup copies' saves among
// them: afterwards every file holds all its old bytes or all its new ones, a copy is
// there whole or not at all, and the folders hold nothing else, on the temporary
// folder's file system and on a tmpfs.
#include <gtest/gtest.h>
#include <signal.h>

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
int g_saves = 0;

void KillAtStep(files::SaveStep step) {
  if (step == files::SaveStep::Opened) ++g_saves;
  if (g_saves == g_killSave && step == g_killStep) raise(SIGKILL);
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

        const ChildEnd end = RunInChild([&] {
          g_killSave = killSave;
          g_killStep = step;
          files::setSaveStepHook(KillAtStep);
          RecordingHost host(root);
          host.find[1] = "a";
          host.repl[1] = "b";
          ReplaceFolderTree(host, root + "/tree/", "txt", root + "/bak/");
          return std::string("not killed");
        });
        EXPECT_EQ(end.signal, SIGKILL) << end.report;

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

}  // namespace
