#include "main/extfilter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/tempdir.h"

namespace {

const char* const kDefaultExtensions = "htm,html,shtml,asp,php,aspx,jsp,txt,js,css";

std::string show(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += "[" + item + "]";
  return out;
}

TEST(ParseExtensionList, ReplacesTheWholeList) {
  ParseExtensionList(kDefaultExtensions);
  EXPECT_EQ(show(ExtList), "[htm][html][shtml][asp][php][aspx][jsp][txt][js][css]");
  ParseExtensionList("htm html,, php");
  EXPECT_EQ(show(ExtList), "[htm][html][][php]");
  ParseExtensionList("  ");
  EXPECT_EQ(show(ExtList), "");
}

TEST(ExtensionFilters, ListedAndSkippedExtensions) {
  struct Case {
    const char* name;
    const char* list;
    bool listed;
    bool skipped;
  };
  const Case cases[] = {
      {"Page.HTM", "htm,html", true, false},
      {"b.html", "htm,html", true, false},
      {"c.txt", "htm,html", false, false},
      {"page.htm", "HTM", true, false},
      {"page.htm", ".htm", false, false},
      {"page.htm", "htm ", true, false},
      {"page.htm", "\"htm\t\"", true, false},
      {"a.tar.htm", "htm", true, false},
      {"a.htm.tar", "htm", false, false},
      {"README", "htm,txt", false, false},
      {"README.", "htm,,txt", true, false},
      {".htm", "htm", true, false},
      {"page.htm", "", false, false},
      {"photo.JPG", "jpg", true, true},
      {"x.db", "db", true, true},
      {"x.gif", "gif", true, true},
      {"x.bmp", "bmp", true, true},
      {"x.png", "png", true, true},
      {"x.ico", "ico", true, true},
      {"x.Emf", "emf", true, true},
      {"x.jpeg", "jpeg", true, false},
      // GBK 0x81 0x41 ends in the letter A, which lower-casing must leave alone.
      {"x.\x81\x41", "\x81\x41", true, false},
      {"x.\x81\x41", "\x81\x61", false, false},
      {"x.\x81\x41T", "\x81\x41t", true, false},
      // An entry with a control character behind it, and a long list with the entry
      // last: the prepared list must keep the one-by-one rule exactly.
      {"page.htm", "a,\"htm\x01\",b", true, false},
      {"page.htm", "\"h tm\"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in [" + c.list + "]");
    ParseExtensionList(c.list);
    EXPECT_EQ(HasListedExtension(c.name), c.listed);
    EXPECT_EQ(IsSkippedExtension(c.name), c.skipped);
    // The collection answers the same for a file of that name.
    TempDir dir;
    dir.write(c.name, "x");
    std::vector<CollectedFile> list;
    CollectFiles(dir.path() + "/", list);
    EXPECT_EQ(list.size(), c.listed && !c.skipped ? 1u : 0u);
  }
}

TEST(FileExtension, FromTheLastDot) {
  EXPECT_EQ(FileExtension("Page.Old.HTM"), ".HTM");
  EXPECT_EQ(FileExtension("noext"), "");
  EXPECT_EQ(FileExtension(".bashrc"), ".bashrc");
  EXPECT_EQ(FileExtension("x."), ".");
}

// The collected entries as "real | shown" lines relative to the temporary folder.
std::string show(const std::vector<CollectedFile>& list, const std::string& root) {
  std::string out;
  for (const auto& f : list) {
    auto rel = [&](const std::string& p) { return p.rfind(root, 0) == 0 ? p.substr(root.size()) : "!" + p; };
    out += rel(f.realPath) + " | " + rel(f.shownPath) + "\n";
  }
  return out;
}

// Depth-first listing in the order the file system gives, written with the standard
// library, to compare the collection's order against.
void referenceWalk(const std::string& folder, const std::string& shownFolder, std::string& out) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      referenceWalk(folder + "/" + name, shownFolder + "/" + name, out);
    } else if (FileExtension(name) == ".txt" || FileExtension(name) == ".TXT") {
      out += shownFolder + "/" + name + " | " + shownFolder + "/" + codepage::asciiLower(name) + "\n";
    }
  }
}

class CollectFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::vector<CollectedFile> collect(const char* extensions) {
    ParseExtensionList(extensions);
    std::vector<CollectedFile> list;
    CollectFiles(dir.path() + "/", list);
    return list;
  }
};

TEST_F(CollectFilesTest, DepthFirstInFileSystemOrder) {
  for (const char* f : {"a.txt", "Sub/b.TXT", "Sub/Deeper/c.txt", "Sub/Deeper/d.txt", "e.txt", "Other/f.txt",
                        "Other/g.htm", "z/y/x/w.txt"}) {
    dir.write(f, "x");
  }
  const auto list = collect("txt");
  std::string expected;
  referenceWalk(dir.path(), "/", expected);
  EXPECT_EQ(show(list, dir.path()), expected);
  EXPECT_EQ(list.size(), 7u);
}

TEST_F(CollectFilesTest, PathFormsNamesAndFilters) {
  dir.write("Page.HTM", "x");
  dir.write("b.html", "x");
  dir.write("c.txt", "x");
  dir.write("Sub/Inner.Htm", "x");
  dir.write(".hidden.htm", "x");
  dir.write("dir.htm/inside.htm", "x");
  dir.write("pic.png", "x");
  dir.write("noext", "x");
  // GBK 0x81 0x41 ends in the letter A; the character must stay as it is.
  dir.write("\x81\x41.HTM", "x");
  const auto list = collect("htm,html,png");
  std::vector<std::string> lines;
  for (const auto& f : list) lines.push_back(show({f}, dir.path()));
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (const auto& l : lines) joined += l;
  EXPECT_EQ(joined,
            "//.hidden.htm | //.hidden.htm\n"
            "//Page.HTM | //page.htm\n"
            "//Sub/Inner.Htm | //Sub/inner.htm\n"
            "//b.html | //b.html\n"
            "//dir.htm/inside.htm | //dir.htm/inside.htm\n"
            "//\x81\x41.HTM | //\x81\x41.htm\n");
}

// A list of 125,001 entries, as a pasted megabyte gives it; the entry for .txt is the
// last one, in capitals and with a blank behind it.
TEST_F(CollectFilesTest, LongListCollectsAsAShortOne) {
  std::string text;
  for (int i = 0; i < 125000; ++i) text += "e" + std::to_string(i) + ",";
  text += "TXT ";
  for (const char* f : {"a.txt", "b.Txt", "c.e7", "d.e125000", "e.htm", "f.e12"}) dir.write(f, "x");
  std::vector<std::string> names;
  for (const auto& f : collect(text.c_str())) names.push_back(f.shownPath.substr(f.shownPath.rfind('/') + 1));
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& n : names) joined += n + "\n";
  EXPECT_EQ(ExtList.size(), 125001u);
  EXPECT_EQ(joined, "a.txt\nb.txt\nc.e7\nf.e12\n");
}

TEST_F(CollectFilesTest, NothingForEmptyListMissingFolderOrBareRoot) {
  dir.write("a.txt", "x");
  EXPECT_TRUE(collect("").empty());
  EXPECT_TRUE(collect(" ").empty());
  ParseExtensionList("txt");
  std::vector<CollectedFile> list;
  CollectFiles(dir.file("missing") + "/", list);
  EXPECT_TRUE(list.empty());
  // An empty folder field normalizes to "/": the file system is never collected for it.
  CollectFiles("/", list);
  CollectFiles("//", list);
  EXPECT_TRUE(list.empty());
}

TEST_F(CollectFilesTest, LinksNeverRepeatAFolderOrAFile) {
  dir.write("d/x.txt", "a");
  dir.write("other/y.txt", "a");
  ASSERT_EQ(symlink("..", dir.file("d/up").c_str()), 0);            // a loop back to the top
  ASSERT_EQ(symlink("../other", dir.file("d/again").c_str()), 0);   // a second way into other
  ASSERT_EQ(symlink("x.txt", dir.file("d/alias.txt").c_str()), 0);  // a second name for x.txt
  ASSERT_EQ(link(dir.file("d/x.txt").c_str(), dir.file("hard.txt").c_str()), 0);
  const auto list = collect("txt");
  std::vector<std::string> names;
  for (const auto& f : list) names.push_back(f.realPath.substr(f.realPath.rfind('/') + 1));
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& n : names) joined += n + " ";
  // Whichever path the file system lists first wins; each file comes once.
  EXPECT_TRUE(joined == "x.txt y.txt " || joined == "alias.txt y.txt " || joined == "hard.txt y.txt ")
      << joined;
}

TEST_F(CollectFilesTest, LinkedFolderOutsideTheTreeIsEntered) {
  TempDir outside;
  outside.write("linked.txt", "a");
  ASSERT_EQ(symlink(outside.path().c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(show(collect("txt"), dir.path()), "//link/linked.txt | //link/linked.txt\n");
}

TEST_F(CollectFilesTest, AppendsToTheCallersList) {
  dir.write("a.txt", "x");
  ParseExtensionList("txt");
  std::vector<CollectedFile> list = {{"earlier", "earlier"}};
  CollectFiles(dir.path() + "/", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].realPath, "earlier");
}

}  // namespace
