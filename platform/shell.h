#pragma once
// Starting other programs: always as an argument vector, never through a shell, never
// waited for. Nothing is reported when a program cannot be started.
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Starts argv[0] (looked up on PATH) with the arguments; false when it could not start.
bool startDetached(const std::vector<std::string>& argv);

// The file, folder or address opened with its default program (xdg-open), the text
// unchanged as one argument; a folder shows in the file manager.
void openWithDefault(const std::string& target);
// A web address opened with its default program; "http://" is put in front when the
// text holds no "://" anywhere.
void openAddress(const std::string& address);
// True for a text that names a local file or folder rather than a host name or an
// address written without its scheme: it holds a colon or begins with "/".
bool looksLocal(std::string_view text);
// A web address, or a local file or folder that exists, opened with its default
// program; a text that does not look local opens as "http://" + text. A local path
// that names nothing and an address of another scheme open nothing.
void openPathOrAddress(const std::string& target);
// The file in a text editor: the first editor of the known list found on PATH, else
// xdg-open.
void openInTextEditor(const std::string& file);

// An argument that begins with "-" is written so that no program can take it as an
// option ("-x" becomes "./-x"); others are returned unchanged.
std::string safeArgument(const std::string& arg);

}  // namespace shell
