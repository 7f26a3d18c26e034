#pragma once
// Which file or folder a path names, so that a walk over a folder tree can tell when
// links bring it back to a folder or file it has already seen.
#include <optional>
#include <string>

namespace files {

struct Identity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// The identity of what the path names, links followed; nullopt when it cannot be read.
std::optional<Identity> identityOf(const std::string& path);

// The size of what the path names, links followed; -1 when it cannot be read.
long long sizeOf(const std::string& path);

}  // namespace files
