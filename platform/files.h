#pragma once
// File services. Paths are byte strings; "/" separates folders and two in a row are
// accepted as one. Nothing here shows a message.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Entry {
  std::string name;  // as the file system gives it
  bool isFolder = false;
};

// The entries of one folder in the file system's order, without "." and "..".
// A folder that is missing or cannot be read gives no entries.
std::vector<Entry> listFolder(const std::string& folder);

bool fileExists(const std::string& path);    // an existing file (following links), not a folder
bool folderExists(const std::string& path);  // an existing folder (following links)
// Creates the folder with every missing parent; true when the folder exists afterwards.
bool createFolders(const std::string& path);

// The whole file. Throws Error when it cannot be opened or read.
std::string readFile(const std::string& path);

// Saves the whole file so that it holds either all its old bytes or all the new ones:
// a read-only file (owner write bit clear) or anything but a regular file is refused
// before anything is written; equal bytes write nothing; otherwise a temporary file
// in the same folder takes the bytes, the owner, group and mode, and is renamed over
// the path (over a symbolic link's target); a file with more than one hard link is
// rewritten in place after the temporary copy is complete. A missing file is created
// with the mode that the umask gives. Throws Error on any failure, leaving the file
// as it was.
void saveFile(const std::string& path, std::string_view bytes);

// Moves a file; never overwrites an existing path. False when the move fails.
bool moveNoReplace(const std::string& from, const std::string& to);

// The folder of the running program, with its trailing "/". setProgramFolder is a
// seam for tests.
std::string programFolder();
void setProgramFolder(const std::string& folder);

// $HOME with a trailing "/" ("/" when unset).
std::string homeFolder();

}  // namespace files
