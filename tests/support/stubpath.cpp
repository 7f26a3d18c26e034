#include "stubpath.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

RecordingStubs::RecordingStubs() {
  m_log = m_dir.file("calls.log");
  writeBytes(m_log, "");
  for (const char* name : {"xdg-open", "gedit"}) {
    // The line is built first and written with one call, so that stand-ins running at
    // the same time never mix their lines.
    std::string script = "#!/bin/sh\nline='" + std::string(name) +
                         "'\nfor a in \"$@\"; do line=\"$line <$a>\"; done\nprintf '%s\\n' \"$line\" >> '" +
                         m_log + "'\n";
    std::string p = m_dir.write(std::string("bin/") + name, script);
    chmod(p.c_str(), 0755);
  }
  const char* old = std::getenv("PATH");
  m_oldPath = old ? old : "/usr/bin:/bin";
  setenv("PATH", (m_dir.file("bin") + ":" + m_oldPath).c_str(), 1);
}

RecordingStubs::~RecordingStubs() { setenv("PATH", m_oldPath.c_str(), 1); }

std::vector<std::string> RecordingStubs::lines(std::size_t minLines, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::string all = readBytes(m_log);
    std::vector<std::string> out;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    // A line still being written has no line end yet; leave it for the next look.
    if (!all.empty() && all.back() != '\n') out.pop_back();
    if (out.size() >= minLines || std::chrono::steady_clock::now() >= deadline) return out;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void RecordingStubs::clear() const { writeBytes(m_log, ""); }
