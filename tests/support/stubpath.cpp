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
    std::string script = "#!/bin/sh\n{ printf '%s' '" + std::string(name) +
                         "'; for a in \"$@\"; do printf ' <%s>' \"$a\"; done; printf '\\n'; } >> '" + m_log + "'\n";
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
    std::vector<std::string> out;
    std::istringstream in(readBytes(m_log));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    if (out.size() >= minLines || std::chrono::steady_clock::now() >= deadline) return out;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void RecordingStubs::clear() const { writeBytes(m_log, ""); }
