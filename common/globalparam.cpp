#include "globalparam.h"

#include "common/bytetext.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shell.h"

std::unique_ptr<std::vector<std::string>> RollingLinks;
int RollingIndex = 0;
bool RollingLinksLoaded = false;
std::string ExitPageUrl;

std::string NormalizeFolderPath(std::string_view path) {
  try {
    std::string text(path);
    text += '/';
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      out += text[i];
      // A pair collapses to one and is not looked at again: n slashes become n/2
      // rounded up.
      if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') ++i;
    }
    return out;
  } catch (...) {
    return {};
  }
}

std::string ExtractFileDrive(std::string_view path) { return path.starts_with('/') ? "/" : ""; }

bool DriveExists(std::string_view drive) { return TrimControlChars(drive) == "/"; }

void ListFolderFiles(const std::string& folder, std::vector<std::string>& list) {
  DropErrors([&] {
    for (const files::Entry& entry : files::listFolder(folder))
      if (!entry.isFolder) list.push_back(folder + entry.name);
  });
}

void OpenFolderInExplorer(const std::string& folder) {
  DropErrors([&] { shell::openWithDefault(folder); });
}

void OpenPathOrUrl(const std::string& target) {
  DropErrors([&] { shell::openPathOrAddress(target); });
}

void CreateRollingLinkList() {
  if (!RollingLinks) RollingLinks = std::make_unique<std::vector<std::string>>();
}

void FreeRollingLinkList() { RollingLinks.reset(); }
