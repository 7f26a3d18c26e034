#pragma once
// Puts recording stand-ins for xdg-open and the text editors first on PATH, so that
// tests see what the tool would start and nothing real is launched. Each stand-in
// appends one line to the log: its name, then each argument in angle brackets,
// e.g. "xdg-open <http://x>".
#include <string>
#include <vector>

#include "tempdir.h"

class RecordingStubs final {
 public:
  RecordingStubs();   // installs xdg-open and gedit stand-ins first on PATH
  ~RecordingStubs();  // puts PATH back

  // Lines logged so far; waits up to timeoutMs for at least minLines to arrive, since
  // the stand-ins run detached.
  std::vector<std::string> lines(std::size_t minLines = 0, int timeoutMs = 3000) const;
  void clear() const;

 private:
  TempDir m_dir;
  std::string m_log;
  std::string m_oldPath;
};
