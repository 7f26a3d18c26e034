/*
 * Runs a TreeJob straight through ReplaceFolderTree, without a window. BenchHost hands the loop
 * the job's pairs and ignores everything it reports except output lines, whose number EngineDriver
 * then gives as the count of saved files. MakeReplaceDriver chooses between this driver and the
 * window's by name.
 */
#include "replacedriver.h"

#include "bench/windowdriver.h"
#include "common/globalparam.h"
#include "main/batch.h"

namespace {

class BenchHost final : public BatchHost {
 public:
  explicit BenchHost(const TreeJob& job) : m_job(job) {}
  // Pairs are numbered from 1, so pair 1 reads index 0; at() throws for a number outside 1 to 3.
  std::string findText(int pair) override { return m_job.pairs.at(pair - 1).first; }
  std::string replaceText(int pair) override { return m_job.pairs.at(pair - 1).second; }
  int itemCount() override { return 0; }
  bool itemSelected(int) override { return false; }
  std::string itemText(int) override { return {}; }
  void progressStep() override {}
  void addOutputLine(std::string_view) override { ++lines; }
  void clearOutput() override {}
  void setStatus(std::string_view) override {}
  void processEvents() override {}
  int lines = 0;

 private:
  // Only a reference, so the job must outlive the host; run() keeps the host as a local for that
  // reason.
  const TreeJob& m_job;
};

class EngineDriver final : public ReplaceDriver {
 public:
  const char* name() const override { return "engine"; }
  bool run(const TreeJob& job) override {
    BenchHost host(job);
    std::optional<std::string> backup;
    if (job.backupFolder) {
      backup = ResolveTreeBackupFolder(*job.backupFolder);
      if (!backup) return false;
    }
    const bool done =
        ReplaceFolderTree(host, NormalizeFolderPath(job.sourceFolder), job.extensions, backup).finished;
    m_saved = host.lines;
    return done;
  }
  int savedFiles() const override { return m_saved; }

 private:
  int m_saved = 0;
};

}  // namespace

std::unique_ptr<ReplaceDriver> MakeReplaceDriver(const std::string& name) {
  if (name == "engine") return std::make_unique<EngineDriver>();
  if (name == "window") return MakeWindowDriver();
  return nullptr;
}
