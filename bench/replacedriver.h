#pragma once
// What runs one folder-tree replacement for the benchmark. The engine driver calls the
// batch loop directly with a host that records nothing; a driver that fills the main
// window's fields under the offscreen platform and presses its folder button can take
// its place through the same interface (MakeReplaceDriver's name table).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct TreeJob {
  std::string sourceFolder;                 // the source folder field's text
  std::string extensions;                   // the extension field's text
  std::optional<std::string> backupFolder;  // set: backups on, into this folder
  std::array<std::pair<std::string, std::string>, 3> pairs;
};

class ReplaceDriver {
 public:
  virtual ~ReplaceDriver() = default;
  virtual const char* name() const = 0;
  // Runs the whole batch; false when it did not reach its normal end.
  virtual bool run(const TreeJob& job) = 0;
  // Files saved by the last run.
  virtual int savedFiles() const = 0;
};

// "engine" gives the batch loop; nullptr for a name without a driver.
std::unique_ptr<ReplaceDriver> MakeReplaceDriver(const std::string& name);
