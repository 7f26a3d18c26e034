#pragma once
// Starting other programs: always as an argument vector, never through a shell, never
// waited for. Nothing is reported when a program cannot be started.
#include <string>
#include <vector>

namespace shell {

// Starts argv[0] (looked up on PATH) with the arguments; false when it could not start.
bool startDetached(const std::vector<std::string>& argv);

// The file, folder or address opened with its default program (xdg-open).
void openWithDefault(const std::string& target);
// The folder shown in the file manager (xdg-open).
void openFolder(const std::string& folder);
// The file in a text editor: the first editor of the known list found on PATH, else
// xdg-open.
void openInTextEditor(const std::string& file);

// An argument that begins with "-" is written so that no program can take it as an
// option ("-x" becomes "./-x"); others are returned unchanged.
std::string safeArgument(const std::string& arg);

}  // namespace shell
