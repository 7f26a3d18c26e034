#include "common/globalparam.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/stubpath.h"
#include "support/tempdir.h"

namespace {

TEST(NormalizeFolderPath, AppendsOneSlashAndCollapsesPairs) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/src", "/src/"},
      {"/src/", "/src/"},
      {"/src//", "/src//"},
      {"//x", "/x/"},
      {"///", "//"},
      {"////", "///"},
      {"a///b", "a//b/"},
      {"", "/"},
      {" /src ", " /src /"},
      {"  ", "  /"},
      {"relative/dir", "relative/dir/"},
      {"/\xB1\xED", "/\xB1\xED/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(NormalizeFolderPath(c.path), c.expected);
  }
}

TEST(Drive, ExtractAndExists) {
  struct Case {
    const char* text;
    const char* drive;
    bool exists;
  } cases[] = {
      {"/", "/", true},    {" / ", "", true},     {"\t/\r\n", "", true}, {"", "", false},
      {"C:", "", false},   {"c:", "", false},     {"/home", "/", false}, {"//", "/", false},
      {"/ /", "/", false}, {"home/u", "", false}, {"C:/x", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExtractFileDrive(c.text), c.drive);
    EXPECT_EQ(DriveExists(c.text), c.exists);
  }
  EXPECT_TRUE(DriveExists(ExtractFileDrive(NormalizeFolderPath("/home/u"))));
}

TEST(ListFolderFiles, FilesDirectlyInTheFolder) {
  TempDir dir;
  dir.write("a.txt", "x");
  dir.write(".hidden", "x");
  dir.write("name with blanks.htm", "x");
  dir.write("sub/inner.txt", "x");
  symlink("sub", dir.file("link-to-sub").c_str());
  symlink("a.txt", dir.file("link-to-a").c_str());
  const std::string folder = dir.path() + "/";
  struct Case {
    const char* name;
    std::string folder;
    std::vector<std::string> expected;
  } cases[] = {
      {"folder with its slash",
       folder,
       {folder + ".hidden", folder + "a.txt", folder + "link-to-a", folder + "name with blanks.htm"}},
      {"doubled slash kept", folder + "/sub/", {folder + "/sub/inner.txt"}},
      {"missing folder", folder + "missing/", {}},
      {"a file as folder", folder + "a.txt/", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> list{"kept"};
    ListFolderFiles(c.folder, list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "kept");
    list.erase(list.begin());
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, c.expected);
  }
}

// The logged lines once `count` complete lines are there. The stand-ins write a line
// in pieces, so one that is still being written is waited for too.
std::vector<std::string> completeLines(const RecordingStubs& stubs, std::size_t count) {
  std::vector<std::string> lines;
  for (int attempt = 0; attempt < 150; ++attempt) {
    lines = stubs.lines(count);
    if (lines.size() >= count &&
        std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with('>'); }))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return lines;
}

// Runs the calls one after another, each left to finish logging before the next, and
// returns the whole log. A call that opens nothing adds no line; a final marker call
// makes a stray line show before the log is read.
template <typename Case, typename Call>
void expectOpened(const RecordingStubs& stubs, const std::vector<Case>& cases, Call call) {
  stubs.clear();
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call(c);
    if (!c.opened.empty()) {
      expected.push_back("xdg-open <" + c.opened + ">");
      EXPECT_EQ(completeLines(stubs, expected.size()), expected);
    }
  }
  OpenFolderInExplorer("/marker");
  expected.push_back("xdg-open </marker>");
  EXPECT_EQ(completeLines(stubs, expected.size()), expected);
}

TEST(OpenPathOrUrl, WhatIsOpenedAndHow) {
  RecordingStubs stubs;
  TempDir dir;
  const std::string file = dir.write("a b.txt", "x");
  const std::string tricky = dir.write("it's \"a\"; $(touch pwned) `id` & b.txt", "x");
  mkdir(dir.file("folder").c_str(), 0755);
  struct Case {
    const char* name;
    std::string target;
    std::string opened;  // empty: nothing is opened
  };
  const std::vector<Case> cases = {
      {"host and path", "example.org/x", "http://example.org/x"},
      {"relative path", "docs/a.txt", "http://docs/a.txt"},
      {"scheme in capitals", "HTTP://X", "HTTP://X"},
      {"https address", "https://a.b/c?d=1&e=2", "https://a.b/c?d=1&e=2"},
      {"existing file with blanks", file, file},
      {"existing file with doubled slash", dir.path() + "//a b.txt", dir.path() + "//a b.txt"},
      {"existing folder", dir.file("folder"), dir.file("folder")},
      {"file with quotes and shell text", tricky, tricky},
      {"missing local file", "/no/such/file", ""},
      {"missing file with doubled slash", "//server/share", ""},
      {"other scheme", "ftp://x", ""},
      {"mail address", "mailto:a@b.c", ""},
      {"leading dash without colon", "-x", "http://-x"},
  };
  expectOpened(stubs, cases, [](const Case& c) { OpenPathOrUrl(c.target); });
  // The shell text in the name reached no shell.
  EXPECT_NE(access("pwned", F_OK), 0);
}

TEST(OpenFolderInExplorer, FolderGoesUnchangedAsOneArgument) {
  RecordingStubs stubs;
  struct Case {
    const char* name;
    std::string opened;
  };
  const std::vector<Case> cases = {
      {"/home/u/src/", "/home/u/src/"},
      {"/a b/c; d $(x) 'q' \"/", "/a b/c; d $(x) 'q' \"/"},
      {"-x", "./-x"},
      {"--help", "./--help"},
  };
  expectOpened(stubs, cases, [](const Case& c) { OpenFolderInExplorer(c.name); });

  stubs.clear();
  OpenFolderInExplorer("");
  EXPECT_EQ(completeLines(stubs, 1), std::vector<std::string>{"xdg-open <>"});
}

TEST(RollingLinkList, CreatedOnceAndFreed) {
  EXPECT_EQ(RollingIndex, 0);
  EXPECT_FALSE(RollingLinksLoaded);
  EXPECT_EQ(RollingLinks, nullptr);
  CreateRollingLinkList();
  ASSERT_NE(RollingLinks, nullptr);
  EXPECT_TRUE(RollingLinks->empty());
  RollingLinks->push_back("caption");
  CreateRollingLinkList();
  EXPECT_EQ(*RollingLinks, std::vector<std::string>{"caption"});
  FreeRollingLinkList();
  EXPECT_EQ(RollingLinks, nullptr);
  FreeRollingLinkList();
  EXPECT_EQ(RollingLinks, nullptr);
}

}  // namespace
