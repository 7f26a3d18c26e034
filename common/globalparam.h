#pragma once
// Folder, file and shell helpers shared by the windows, and the rolling-link globals.
// The helpers keep no state, show no message and let no error out.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Appends one "/" and collapses every pair of "/" into one; blanks stay.
std::string NormalizeFolderPath(std::string_view path);
// The drive part of a path: "/" for a path that begins with "/", else empty.
std::string ExtractFileDrive(std::string_view path);
// True only for the root "/", after removing blanks and control characters at both ends.
bool DriveExists(std::string_view drive);
// Appends folder + name for every file directly inside the folder (not its sub-folders).
void ListFolderFiles(const std::string& folder, std::vector<std::string>& list);
// Shows the folder in the file manager.
void OpenFolderInExplorer(const std::string& folder);
// Opens a web address, or an existing local file or folder, with its default program;
// a text without a colon and without a leading "/" opens as "http://" + text.
void OpenPathOrUrl(const std::string& target);

// The links that the banner page names: item 2k is the caption of link k, item 2k + 1
// its target.
extern std::unique_ptr<std::vector<std::string>> RollingLinks;
extern int RollingIndex;
extern bool RollingLinksLoaded;
extern std::string ExitPageUrl;

void CreateRollingLinkList();
void FreeRollingLinkList();
