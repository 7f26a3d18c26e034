#pragma once
// What runs the folder-tree operations for the benchmark: the replacement, the restore
// after it and the tree rename. The engine driver calls the batch loops directly with a
// host that only counts; the window driver fills the main window's fields under the
// offscreen platform and presses its buttons (MakeTreeDriver's name table).
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// What the operations read: the window's fields, or the engine's arguments.
struct TreeJob {
  std::string sourceFolder;                 // the source folder field's text
  std::string extensions;                   // the extension field's text
  std::optional<std::string> backupFolder;  // set: backups on, into this folder
  std::array<std::pair<std::string, std::string>, 3> pairs;
  std::string oldFileName;  // the rename's text to find in paths
  std::string newFileName;
};

enum class TreeOperation {
  Replace,  // the replacement in every listed file of the tree
  Restore,  // the restore after it: every backup copy to the top of the source folder
  Rename,   // the tree rename
};

// The longest time between two ticks, the time from start to the first tick and from
// the last tick to stop included.
class LongestGap {
 public:
  void start() {
    m_last = Clock::now();
    m_longest = {};
  }
  void tick() {
    const Clock::time_point now = Clock::now();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
  }
  double seconds() const { return std::chrono::duration<double>(m_longest).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point m_last;
  Clock::duration m_longest{};
};

class TreeDriver {
 public:
  virtual ~TreeDriver() = default;
  virtual const char* name() const = 0;
  // Takes what the next operations read (fills the window's fields); not worth timing.
  virtual void prepare(const TreeJob& job) = 0;
  // Runs one whole operation on the prepared job; false when it did not reach its end.
  virtual bool run(TreeOperation operation) = 0;
  // Output lines of the last run.
  virtual int lines() const = 0;
  // The longest time in the last run without a chance for the window's events: between
  // two event runs of the window, or for the engine between two of the loop's offers.
  virtual double longestEventGap() const = 0;
};

// "engine" gives the batch loops, "window" the main window; nullptr for another name.
std::unique_ptr<TreeDriver> MakeTreeDriver(const std::string& name);
