#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "support/tempdir.h"

namespace {

// What lies at a path, read even when its mode forbids it: "missing", "folder" or the
// file's mode and bytes.
std::string stateOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  if (S_ISDIR(st.st_mode)) return "folder";
  chmod(path.c_str(), st.st_mode | S_IRUSR);
  std::string bytes = readBytes(path);
  chmod(path.c_str(), st.st_mode);
  return std::to_string(st.st_mode & 0777) + " " + bytes;
}

TEST(ProfileRead, ValuesFromFile) {
  struct Case {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"section and key in other case", "[Default]\r\nRecPath=C:/x\r\n", "default", "RECPATH", "C:/x"},
      {"blanks around name and value", "  [ default ]  \r\n  k  =  a b \t\r\n", "default", "k", "a b"},
      {"double quotes", "[s]\r\nk=\" a \"\r\n", "s", "k", " a "},
      {"single quotes", "[s]\r\nk= 'x' \r\n", "s", "k", "x"},
      {"only one pair of quotes", "[s]\r\nk=\"\"x\"\"\r\n", "s", "k", "\"x\""},
      {"quotes that do not match", "[s]\r\nk=\"x'\r\n", "s", "k", "\"x'"},
      {"a lone quote", "[s]\r\nk=\"\r\n", "s", "k", "\""},
      {"empty value is not the default", "[s]\r\nk=\r\n", "s", "k", ""},
      {"equals sign inside the value", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
      {"key of another section", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", "b", "k", "default"},
      {"same key in two sections", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "b", "k", "2"},
      {"first entry wins", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
      {"misspelt section is its own", "[defualt]\r\nShow=0\r\n", "default", "Show", "default"},
      {"lf line ends", "[s]\nx=1\nk=v\n", "s", "k", "v"},
      {"lone cr line ends", "[s]\rk=v\r", "s", "k", "v"},
      {"no final line end", "[s]\r\nk=last", "s", "k", "last"},
      {"comment line", "[s]\r\n;k=x\r\n", "s", "k", "default"},
      {"line without equals sign", "[s]\r\nk\r\n", "s", "k", "default"},
      {"key before any section", "k=x\r\n[s]\r\n", "s", "k", "default"},
      {"nul ends the value", std::string("[s]\r\nk=ab\0cd\r\n", 14), "s", "k", "ab"},
      {"gbk names", "[\xD6\xD0]\r\n\xCE\xC4=\xB1\xED\r\n", "\xD6\xD0", "\xCE\xC4", "\xB1\xED"},
      // 0x81 0x41 and 0x81 0x61 are two different characters, not one in two cases.
      {"gbk trail byte is no letter", "[s]\r\n\x81\x61=x\r\n", "s", "\x81\x41", "default"},
      {"empty file", "", "s", "k", "default"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.write("a.ini", c.file);
    EXPECT_EQ(profile::readString(path, c.section, c.key, "default"), c.expected);
  }
}

TEST(ProfileRead, MissingOrUnreadableFileGivesDefaults) {
  TempDir dir;
  EXPECT_EQ(profile::readString(dir.file("none.ini"), "s", "k", "d"), "d");
  EXPECT_EQ(profile::readString(dir.file("no/such/folder/a.ini"), "s", "k", "d"), "d");
  EXPECT_EQ(profile::readString(dir.path(), "s", "k", "d"), "d");  // a folder
  profile::IniFile ini(dir.file("none.ini"));
  EXPECT_EQ(ini.ReadInteger("s", "k", 7), 7);
  EXPECT_TRUE(ini.ReadBool("s", "k", true));
}

TEST(ProfileRead, LongValueIsCut) {
  TempDir dir;
  std::string value;
  for (int i = 0; i < 3000; ++i) value += static_cast<char>('a' + i % 26);
  std::string path = dir.write("a.ini", "[s]\r\nk=" + value + "\r\nj=after\r\n");
  EXPECT_EQ(profile::readString(path, "s", "k", ""), value.substr(0, 2047));
  EXPECT_EQ(profile::readString(path, "s", "j", ""), "after");

  // Written whole, read back cut.
  profile::writeString(path, "s", "k", value);
  EXPECT_EQ(profile::readString(path, "s", "k", "").size(), profile::MaxValueLength);
}

TEST(ProfileRead, GarbageFilesNeverCrash) {
  TempDir dir;
  std::mt19937 random(12345);
  std::string junk;
  for (int i = 0; i < 200000; ++i) junk += static_cast<char>(random() & 0xFF);
  const std::string files[] = {
      junk,
      "[s]\r\nk=" + std::string(1 << 20, 'x'),
      std::string(1 << 20, '['),
      std::string("[s]\0\r\nk\0=\0v\r\n\0\0", 16),
      "[s]\r\n=\r\n==\r\n[\r\n]\r\n[]\r\n",
  };
  for (const std::string& f : files) {
    std::string path = dir.write("junk.ini", f);
    profile::IniFile ini(path);
    EXPECT_LE(ini.ReadString("s", "k", "d").size(), profile::MaxValueLength);
    ini.ReadInteger("s", "k", 0);
    ini.ReadBool("", "", false);
    ini.WriteString("s", "k", "v");
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "v");
  }
}

TEST(ProfileInteger, ParsesWholeNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-5", true, -5},
      {"007", true, 7},
      {"0x1A", true, 26},
      {"0X1a", true, 26},
      {"0xFFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"0x100000000", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"0x", false, 0},
      {"0xG", false, 0},
      {"+5", false, 0},
      {"yes", false, 0},
      {"1.5", false, 0},
      {"12a", false, 0},
      {" 5", false, 0},
      {"-0x1A", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 0;
    EXPECT_EQ(profile::parseInteger(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ProfileInteger, TypedReadsOfStoredValues) {
  struct Case {
    const char* stored;
    int integer;   // read with the default 99
    bool boolean;  // read with the default false
  } cases[] = {
      {"0x1A", 26, true}, {" 12 ", 12, true}, {"'3'", 3, true},   {"2", 2, true},
      {"0", 0, false},    {"-1", -1, true},   {"yes", 99, false}, {"", 99, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    profile::IniFile ini(dir.write("a.ini", std::string("[default]\r\nk=") + c.stored + "\r\n"));
    EXPECT_EQ(ini.ReadInteger("default", "k", 99), c.integer);
    EXPECT_EQ(ini.ReadBool("default", "k", false), c.boolean);
  }
  profile::IniFile ini(dir.write("a.ini", "[default]\r\nk=yes\r\n"));
  EXPECT_TRUE(ini.ReadBool("default", "k", true));
}

TEST(ProfileWrite, KeepsEveryOtherLine) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"value replaced in place", "; settings\r\n[default]\r\nA=1\r\nB=2\r\nC=3\r\n", "DEFAULT", "b", "new",
       "; settings\r\n[default]\r\nA=1\r\nb=new\r\nC=3\r\n"},
      {"lf file gets cr lf lines", "# top\n[s]\nk=1\n\n[t]\nx=y\n", "s", "k", "2",
       "# top\r\n[s]\r\nk=2\r\n\r\n[t]\r\nx=y\r\n"},
      {"key added at the end of its section", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v",
       "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
      {"key added to an empty last section", "[a]\r\nx=1\r\n[b]", "b", "k", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"section appended", "[a]\r\nx=1", "defualt", "ShowHelpDocWhenRun", "0",
       "[a]\r\nx=1\r\n[defualt]\r\nShowHelpDocWhenRun=0\r\n"},
      {"value written unchanged", "[s]\r\n", "s", "k", " C:/a b/ ", "[s]\r\nk= C:/a b/ \r\n"},
      {"empty value", "[s]\r\nk=old\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
      {"only the first entry changes", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3", "[s]\r\nk=3\r\nk=2\r\n"},
      {"empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.write("a.ini", c.before);
    profile::writeString(path, c.section, c.key, c.value);
    EXPECT_EQ(readBytes(path), c.after);
  }
}

TEST(ProfileWrite, MissingFileIsCreatedAndEveryWriteIsOnDisk) {
  TempDir dir;
  profile::IniFile ini(dir.file("defualt.ini"));
  ini.WriteString("default", "RECPath", "/home/u/src/");
  EXPECT_EQ(readBytes(ini.path()), "[default]\r\nRECPath=/home/u/src/\r\n");
  ini.WriteBool("default", "CbCover", true);
  ini.WriteInteger("default", "BatchType", -1);
  ini.WriteBool("defualt", "ShowHelpDocWhenRun", false);
  EXPECT_EQ(readBytes(ini.path()),
            "[default]\r\nRECPath=/home/u/src/\r\nCbCover=1\r\nBatchType=-1\r\n"
            "[defualt]\r\nShowHelpDocWhenRun=0\r\n");
  EXPECT_TRUE(ini.ReadBool("default", "CbCover", false));
  EXPECT_EQ(ini.ReadInteger("default", "BatchType", 0), -1);
  EXPECT_FALSE(ini.ReadBool("defualt", "ShowHelpDocWhenRun", true));
}

TEST(ProfileWrite, FailureThrowsAndChangesNothing) {
  const std::string original = "[s]\r\nk=old\r\n";
  struct Case {
    const char* name;
    bool needsNonRoot;
    // Prepares the folder and gives the path to write.
    std::string (*setUp)(const TempDir& dir, const std::string& original);
  } cases[] = {
      {"read-only file", false,
       [](const TempDir& dir, const std::string& original) {
         std::string p = dir.write("a.ini", original);
         chmod(p.c_str(), 0444);
         return p;
       }},
      {"folder in its place", false,
       [](const TempDir& dir, const std::string&) {
         mkdir(dir.file("a.ini").c_str(), 0755);
         return dir.file("a.ini");
       }},
      {"parent is a file", false,
       [](const TempDir& dir, const std::string& original) {
         return dir.write("a.ini", original) + "/b.ini";
       }},
      {"read-only folder", true,
       [](const TempDir& dir, const std::string& original) {
         std::string p = dir.write("ro/a.ini", original);
         chmod(dir.file("ro").c_str(), 0555);
         return p;
       }},
      {"unreadable file", true,
       [](const TempDir& dir, const std::string& original) {
         std::string p = dir.write("a.ini", original);
         chmod(p.c_str(), 0200);
         return p;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && geteuid() == 0) continue;  // root writes through permissions
    TempDir dir;
    std::string path = c.setUp(dir, original);
    std::string before = stateOf(path);
    EXPECT_THROW(profile::writeString(path, "s", "k", "new"), profile::WriteError);
    EXPECT_THROW(profile::IniFile(path).WriteBool("t", "b", true), profile::WriteError);
    EXPECT_EQ(stateOf(path), before);
  }
}

}  // namespace
