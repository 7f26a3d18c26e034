#include "platform/fileidentity.h"

#include <sys/stat.h>

namespace files {

std::optional<Identity> identityOf(const std::string& path, long long* size) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (size) *size = static_cast<long long>(st.st_size);
  return Identity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

}  // namespace files
