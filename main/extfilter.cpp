#include "main/extfilter.h"

#include "main/commatext.h"
#include "main/textmatch.h"
#include "platform/codepage.h"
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

bool IsSkippedExtension(std::string_view name) {
  const std::string ext = codepage::asciiLower(FileExtension(name));
  for (std::string_view skipped : SkipExtensions) {
    if (ext == skipped) return true;
  }
  return false;
}

bool HasListedExtension(std::string_view name, const std::vector<std::string>& list) {
  try {
    if (list.empty()) return false;
    const std::string ext = codepage::asciiLower(FileExtension(name));
    for (const std::string& entry : list) {
      const std::string dotted = "." + entry;
      if (codepage::asciiLower(TrimControlChars(dotted)) == ext) return true;
    }
  } catch (...) {
    // An entry that cannot be compared matches nothing.
  }
  return false;
}

void CollectFiles(const std::string& folder, std::vector<CollectedFile>& list) {
  if (folder.find_first_not_of('/') == std::string::npos) return;
  for (const files::Entry& entry : files::listFolder(folder + "/")) {
    if (entry.name == "." || entry.name == "..") continue;
    if (entry.isFolder) {
      CollectFiles(folder + "/" + entry.name, list);
    } else if (!IsSkippedExtension(entry.name) && HasListedExtension(entry.name)) {
      list.push_back({folder + "/" + entry.name, folder + "/" + codepage::asciiLower(entry.name)});
    }
  }
}
