#pragma once
// The extension list and the folder-tree collection that every folder-tree operation
// (replacement, restore, renaming, pattern replacement) gathers its files with.
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The items of the extension field as last split, normally written without their dot.
extern std::vector<std::string> ExtList;
// Databases and pictures, never collected whatever the list says.
extern const std::array<std::string_view, 7> SkipExtensions;

// ExtList := the comma-text items of the extension field's text.
void ParseExtensionList(std::string_view text);

// From the name's last dot to its end, dot included; empty when the name has no dot.
std::string_view FileExtension(std::string_view name);
// True when the name's extension, single-byte letters lower-cased, is in SkipExtensions.
bool IsSkippedExtension(std::string_view name);
// True when the name's lower-cased extension equals "." + an entry of the list, that
// text trimmed of codes 0 to 32 and lower-cased. An entry written with its dot (".htm")
// matches nothing; an empty list matches nothing.
bool HasListedExtension(std::string_view name, const std::vector<std::string>& list);
inline bool HasListedExtension(std::string_view name) { return HasListedExtension(name, ExtList); }

// The same test against a list prepared once: each entry's dotted, trimmed, lower-cased
// text goes into a hash set, so a collection over many files and a long list costs the
// files plus the list, not their product. Built in the code page in force.
class ListedExtensions {
 public:
  explicit ListedExtensions(const std::vector<std::string>& list);
  bool contains(std::string_view name) const;
  // The same for an extension (dot included) whose single-byte letters are lower-cased.
  bool containsLowered(const std::string& lowerExtension) const;

 private:
  std::unordered_set<std::string> m_dotted;
};

// One collected file. Linux names are case-sensitive, so the name in lower case does not
// name the file: every test, read, save, backup copy and move uses realPath, and what is
// shown (and what the tree rename replaces on) is shownPath.
struct CollectedFile {
  std::string realPath;   // folder text + "/" + the name as the file system gives it
  std::string shownPath;  // the same with the name's single-byte letters A to Z lower-cased
  long long size = 0;     // as the collection found it
};

// Appends every file of the folder and its sub-folders, depth first in the file
// system's order, whose extension passes both filters (ExtList as it stands). Every
// folder is entered, also one whose name has an extension; folder parts keep their
// letter case. Links are followed, but a folder is entered and a file collected once
// only, whatever the number of paths that lead to it. The folder text arrives with its trailing "/" and
// another "/" is added after it. A folder text made of "/" alone names no folder here: the whole file system
// is never collected for an empty folder field.
void CollectFiles(const std::string& folder, std::vector<CollectedFile>& list);
