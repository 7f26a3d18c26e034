#include "main/extfilter.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_set>

#include "common/bytetext.h"
#include "main/commatext.h"
#include "main/textmatch.h"
#include "platform/codepage.h"
#include "platform/fileidentity.h"
#include "platform/files.h"

std::vector<std::string> ExtList;
const std::array<std::string_view, 7> SkipExtensions = {".db",  ".gif", ".bmp", ".png",
                                                        ".jpg", ".ico", ".emf"};

void ParseExtensionList(std::string_view text) {
  try {
    ExtList = ParseCommaText(text);
  } catch (...) {
    // The field's old list stays in force.
  }
}

std::string_view FileExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

namespace {

bool isSkippedLowered(std::string_view lowerExtension) {
  return std::find(SkipExtensions.begin(), SkipExtensions.end(), lowerExtension) != SkipExtensions.end();
}

}  // namespace

bool IsSkippedExtension(std::string_view name) {
  return isSkippedLowered(codepage::asciiLower(FileExtension(name)));
}

ListedExtensions::ListedExtensions(const std::vector<std::string>& list) {
  m_dotted.reserve(list.size());
  for (const std::string& entry : list) {
    const std::string dotted = "." + entry;
    m_dotted.insert(codepage::asciiLower(TrimControlChars(dotted)));
  }
}

bool ListedExtensions::containsLowered(const std::string& lowerExtension) const {
  return m_dotted.contains(lowerExtension);
}

bool ListedExtensions::contains(std::string_view name) const {
  try {
    return !m_dotted.empty() && containsLowered(codepage::asciiLower(FileExtension(name)));
  } catch (...) {
    // A name that cannot be compared matches nothing.
    return false;
  }
}

bool HasListedExtension(std::string_view name, const std::vector<std::string>& list) {
  try {
    return ListedExtensions(list).contains(name);
  } catch (...) {
    // A list that cannot be prepared matches nothing.
    return false;
  }
}

namespace {

using IdentitySet = std::unordered_set<files::Identity>;

// Links can bring the walk back to a folder it is inside of, which would repeat the
// tree without end, or reach one file by two paths, which would change it twice.
struct Seen {
  IdentitySet folders;
  IdentitySet files;
};

// A path whose identity cannot be read counts as new. size takes what the look found.
bool firstVisit(IdentitySet& seen, const std::string& path, long long* size = nullptr) {
  const std::optional<files::Identity> id = files::identityOf(path, size);
  return !id || seen.insert(*id).second;
}

void collectInto(const std::string& folder, const ListedExtensions& listed, std::vector<CollectedFile>& list,
                 Seen& seen) {
  for (const files::Entry& entry : files::listFolder(folder + "/")) {
    if (entry.name == "." || entry.name == "..") continue;
    std::string path = folder + "/" + entry.name;
    if (entry.isFolder) {
      if (firstVisit(seen.folders, path)) collectInto(path, listed, list, seen);
      continue;
    }
    const std::string ext = codepage::asciiLower(FileExtension(entry.name));
    if (long long size = 0;
        !isSkippedLowered(ext) && listed.containsLowered(ext) && firstVisit(seen.files, path, &size))
      list.push_back({std::move(path), folder + "/" + codepage::asciiLower(entry.name), size});
  }
}

}  // namespace

void CollectFiles(const std::string& folder, std::vector<CollectedFile>& list) {
  if (folder.find_first_not_of('/') == std::string::npos) return;
  Seen seen;
  firstVisit(seen.folders, folder);
  collectInto(folder, ListedExtensions(ExtList), list, seen);
}
