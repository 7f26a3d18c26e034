#pragma once
// Which file or folder a path names, so that a walk over a folder tree can tell when
// links bring it back to a folder or file it has already seen.
#include <functional>
#include <optional>
#include <string>

namespace files {

struct Identity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// The identity of what the path names, links followed; nullopt when it cannot be read.
// size, when given, takes the size that the same look found.
std::optional<Identity> identityOf(const std::string& path, long long* size = nullptr);

}  // namespace files

template <>
struct std::hash<files::Identity> {
  std::size_t operator()(const files::Identity& id) const noexcept {
    return std::hash<unsigned long long>()(id.inode ^ (id.device << 32) ^ (id.device >> 32));
  }
};
