#include "treedriver.h"

#include "bench/windowdriver.h"
#include "common/globalparam.h"
#include "main/batch.h"

namespace {

class BenchHost final : public BatchHost {
 public:
  explicit BenchHost(const TreeJob& job) : m_job(job) { gap.start(); }
  std::string findText(int pair) override { return m_job.pairs.at(pair - 1).first; }
  std::string replaceText(int pair) override { return m_job.pairs.at(pair - 1).second; }
  int itemCount() override { return 0; }
  bool itemSelected(int) override { return false; }
  std::string itemText(int) override { return {}; }
  void progressStep() override {}
  void addOutputLine(std::string_view) override { ++lines; }
  void clearOutput() override { lines = 0; }
  void setStatus(std::string_view) override {}
  void processEvents() override { gap.tick(); }
  int lines = 0;
  LongestGap gap;

 private:
  const TreeJob& m_job;
};

class EngineDriver final : public TreeDriver {
 public:
  const char* name() const override { return "engine"; }
  void prepare(const TreeJob& job) override { m_job = job; }

  bool run(TreeOperation operation) override {
    BenchHost host(m_job);
    const bool done = runLoop(host, operation);
    host.gap.tick();
    m_lines = host.lines;
    m_gap = host.gap.seconds();
    return done;
  }

  int lines() const override { return m_lines; }
  double longestEventGap() const override { return m_gap; }

 private:
  bool runLoop(BenchHost& host, TreeOperation operation) {
    switch (operation) {
      case TreeOperation::Replace: {
        std::optional<std::string> backup;
        if (m_job.backupFolder) {
          backup = ResolveTreeBackupFolder(*m_job.backupFolder);
          if (!backup) return false;
        }
        return ReplaceFolderTree(host, NormalizeFolderPath(m_job.sourceFolder), m_job.extensions, backup)
            .finished;
      }
      case TreeOperation::Restore: {
        const std::optional<std::string> backup =
            m_job.backupFolder ? ResolveBackupFolder(*m_job.backupFolder) : std::nullopt;
        return backup &&
               RestoreFolderFiles(host, NormalizeFolderPath(m_job.sourceFolder), m_job.extensions, *backup)
                   .finished;
      }
      case TreeOperation::Rename: {
        std::string curDir = m_job.sourceFolder;
        return RenameTreeFiles(host, curDir, m_job.extensions, m_job.oldFileName, m_job.newFileName).finished;
      }
    }
    return false;
  }

  TreeJob m_job;
  int m_lines = 0;
  double m_gap = 0;
};

}  // namespace

std::unique_ptr<TreeDriver> MakeTreeDriver(const std::string& name) {
  if (name == "engine") return std::make_unique<EngineDriver>();
  if (name == "window") return MakeWindowDriver();
  return nullptr;
}
