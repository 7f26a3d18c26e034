/*
 * Checks how GBK and UTF-8 text is split into characters, lowercased and converted, and how
 * codeset and locale names select one of the two code pages. Most tests walk a table of cases, and
 * SCOPED_TRACE names the row that failed. The conversion tests pass the code page as an argument,
 * so they do not lean on the system code page, which is shared state. The test that switches that
 * state holds a CodePageScope, and the one that changes environment variables does so in a child
 * process.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/codepagescope.h"
#include "support/faults.h"

using codepage::CodePage;

namespace {

// Lets a failed comparison print a name instead of an enum value. Callers wrap one side in
// std::string, because comparing two const char* results would compare addresses rather than text.
const char* cpName(CodePage cp) { return cp == CodePage::Gbk ? "GBK" : "UTF-8"; }

// The offsets at which characters start, e.g. "0 2 3".
std::string charStarts(CodePage cp, std::string_view text) {
  std::string out;
  // The step is the length charLength reports, so the loop ends only if that is at least 1 even
  // for malformed bytes. For GBK 81 41 41 the steps are 2 and 1, giving "0 2".
  for (std::size_t pos = 0; pos < text.size(); pos += codepage::charLength(cp, text, pos)) {
    if (!out.empty()) out += ' ';
    out += std::to_string(pos);
  }
  return out;
}

TEST(CodePage, CodesetNamesMapToTheCodePage) {
  struct Case {
    const char* codeset;
    CodePage expected;
  } cases[] = {
      {"UTF-8", CodePage::Utf8},         {"utf8", CodePage::Utf8},
      {"GB2312", CodePage::Gbk},         {"GBK", CodePage::Gbk},
      {"GB18030", CodePage::Gbk},        {"gb18030", CodePage::Gbk},
      {"ANSI_X3.4-1968", CodePage::Gbk}, {"C", CodePage::Gbk},
      {"POSIX", CodePage::Gbk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    EXPECT_EQ(cpName(codepage::fromCodeset(c.codeset)), std::string(cpName(c.expected)));
  }
}

TEST(CodePage, ChosenCodePageIsKept) {
  const CodePageScope scope(CodePage::Utf8);
  EXPECT_EQ(codepage::systemCodePage(), CodePage::Utf8);
  // The one-argument isLeadByte has to follow the chosen code page. 0xC3 opens a two-byte UTF-8
  // character, while 0x81 is only a continuation byte there but a lead byte in GBK, so its answer
  // flips after the switch below.
  EXPECT_TRUE(codepage::isLeadByte(0xC3));
  EXPECT_FALSE(codepage::isLeadByte(0x81));
  codepage::setSystemCodePage(CodePage::Gbk);
  EXPECT_EQ(codepage::systemCodePage(), CodePage::Gbk);
  EXPECT_TRUE(codepage::isLeadByte(0x81));
}

// The rows sit on the edges of the ranges: 0x81 to 0xFE for GBK, 0xC2 to 0xF4 for UTF-8. 0xC0
// could only begin an overlong form, and 0xF5 would lie beyond U+10FFFF.
TEST(CodePage, LeadBytes) {
  struct Case {
    CodePage cp;
    unsigned char byte;
    bool lead;
  } cases[] = {
      {CodePage::Gbk, 'A', false},   {CodePage::Gbk, 0x80, false},  {CodePage::Gbk, 0x81, true},
      {CodePage::Gbk, 0xFE, true},   {CodePage::Gbk, 0xFF, false},  {CodePage::Utf8, 'A', false},
      {CodePage::Utf8, 0x80, false}, {CodePage::Utf8, 0xBF, false}, {CodePage::Utf8, 0xC0, false},
      {CodePage::Utf8, 0xC2, true},  {CodePage::Utf8, 0xE4, true},  {CodePage::Utf8, 0xF4, true},
      {CodePage::Utf8, 0xF5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(cpName(c.cp)) + " " + std::to_string(c.byte));
    EXPECT_EQ(codepage::isLeadByte(c.cp, c.byte), c.lead);
  }
}

// A malformed or cut-off sequence advances by one byte, so scanning picks up again at the next
// byte: E4 B8 gives "0 1", not one start. Some letters are written as \x61 or \x62 because a hex
// escape swallows the hex digits that follow it.
TEST(CodePage, CharacterStarts) {
  struct Case {
    const char* name;
    CodePage cp;
    std::string text;
    const char* starts;
  } cases[] = {
      // 0x81 0x41 is one character whose trail byte reads as "A".
      {"gbk trail byte A", CodePage::Gbk, "\x81\x41\x41", "0 2"},
      {"gbk chinese", CodePage::Gbk, "\xD6\xD0\xCE\xC4x", "0 2 4"},
      {"gbk lead at end", CodePage::Gbk, "a\x81", "0 1"},
      {"gbk lone high byte", CodePage::Gbk, "\x80\xFF\x61", "0 1 2"},
      {"utf8 chinese", CodePage::Utf8, "\xE4\xB8\xAD\x61", "0 3"},
      {"utf8 four bytes", CodePage::Utf8, "\xF0\x9F\x98\x80\x62", "0 4"},
      {"utf8 truncated", CodePage::Utf8, "\xE4\xB8", "0 1"},
      {"utf8 stray continuation", CodePage::Utf8, "\x80\x80\x61", "0 1 2"},
      {"utf8 overlong", CodePage::Utf8, "\xC0\xAF", "0 1"},
      {"utf8 surrogate", CodePage::Utf8, "\xED\xA0\x80", "0 1 2"},
      {"empty", CodePage::Gbk, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(charStarts(c.cp, c.text), c.starts);
  }
}

// GBK trail bytes can fall in A to Z, so lowering them would turn one character into another. In
// 81 57 the 57 must stay, though alone it is "W", while the 42 after D6 D0 is a real "B" and
// becomes 62. The literals are joined with + because "\x57ABC" would read as one long escape.
TEST(CodePage, AsciiLowerLeavesDoubleByteCharacters) {
  struct Case {
    const char* name;
    CodePage cp;
    std::string text;
    std::string expected;
  } cases[] = {
      {"gbk trail bytes in A to Z", CodePage::Gbk, std::string("\x81\x41\x81\x57") + "ABC.TXT",
       std::string("\x81\x41\x81\x57") + "abc.txt"},
      {"gbk chinese between letters", CodePage::Gbk, "A\xD6\xD0\x42", "a\xD6\xD0\x62"},
      {"gbk lead at end", CodePage::Gbk, "AB\x81", "ab\x81"},
      {"utf8 latin letter", CodePage::Utf8, std::string("\xC3\x84") + "BC", std::string("\xC3\x84") + "bc"},
      {"ascii only", CodePage::Utf8, "Hello, WORLD [Z]@", "hello, world [z]@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codepage::asciiLower(c.text, c.cp), c.expected);
  }
  // The byte-wise form lowers every byte in A to Z, trail bytes too, and nothing else.
  EXPECT_EQ(codepage::asciiLowerBytes(std::string("\x81\x41\x81\x57") + "ABC.TXT@[`{"),
            std::string("\x81\x61\x81\x77") + "abc.txt@[`{");
}

TEST(CodePage, ChineseTextRoundTrips) {
  // The last two characters are 81 41 and 81 57 in GBK, so their trail bytes look like ASCII
  // letters.
  const std::string utf8 = "中文：批量处理助手 ZOQ,表\r\n丄乄";
  const std::string gbk = codepage::fromUtf8(utf8, CodePage::Gbk);
  // Fixes the actual GBK bytes of the first two characters. The round trip alone would also pass
  // if both conversions returned their input unchanged.
  EXPECT_EQ(gbk.substr(0, 4), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(codepage::toUtf8(gbk, CodePage::Gbk), utf8);
  EXPECT_EQ(codepage::toUtf8(utf8, CodePage::Utf8), utf8);
  EXPECT_EQ(codepage::fromUtf8(utf8, CodePage::Utf8), utf8);
}

TEST(CodePage, LongTextRoundTrips) {
  // Longer than any internal buffer, so that characters straddle its boundaries.
  std::string utf8;
  // Each group of seven is one single-byte letter and six Chinese characters: 13 bytes in GBK, 19
  // in UTF-8. The odd lengths keep shifting the alignment, so a boundary at a fixed even offset
  // does not always fall between characters.
  for (int i = 0; i < 5000; ++i) utf8 += (i % 7 == 0) ? "a" : "批";
  const std::string gbk = codepage::fromUtf8(utf8, CodePage::Gbk);
  EXPECT_EQ(codepage::toUtf8(gbk, CodePage::Gbk), utf8);
}

// A cut-off UTF-8 character costs one "?" here, although charLength steps through it byte by byte:
// E4 B8 gives "?". ED A0 80 gives three, since A0 cannot follow ED and no byte joins another. A
// GBK lead byte before \r must not swallow the line end. The NUL row passes explicit lengths, as a
// plain literal would stop at the NUL; its result is 1 + 1 + 3 = 5 bytes.
TEST(CodePage, WhatCannotBeRepresentedBecomesQuestionMark) {
  struct Case {
    const char* name;
    bool toUnicode;
    CodePage cp;
    std::string in;
    std::string expected;
  } cases[] = {
      {"hangul to gbk", false, CodePage::Gbk, "a한b", "a?b"},
      {"emoji to gbk", false, CodePage::Gbk, "😀中", "?\xD6\xD0"},
      {"invalid utf8 to gbk", false, CodePage::Gbk, "\xFF\x61\xE4\xB8", "?a?"},
      {"gbk byte 0xFF", true, CodePage::Gbk, "a\xFF\x62", "a?b"},
      {"gbk lead at end", true, CodePage::Gbk, "a\x81", "a?"},
      {"gbk lead before line end", true, CodePage::Gbk, "\x81\r\nx", "?\r\nx"},
      {"invalid utf8 kept as utf8", true, CodePage::Utf8, "\xC3(\xE4\xB8\xAD", "?(中"},
      {"utf8 cut-off character is one", true, CodePage::Utf8, "\xE4\xB8\x61\xE4\xB8", "?a?"},
      {"utf8 surrogate", false, CodePage::Utf8, "\xED\xA0\x80", "???"},
      {"nul byte passes", true, CodePage::Gbk, std::string("a\0\xD6\xD0", 4), std::string("a\0中", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.toUnicode ? codepage::toUtf8(c.in, c.cp) : codepage::fromUtf8(c.in, c.cp), c.expected);
    // The loss flag is checked only for fromUtf8. Each of those rows has at least one "?" put in,
    // so the flag must be true for them without a column of its own.
    if (c.toUnicode) continue;
    bool lost = false;
    codepage::fromUtf8(c.in, c.cp, &lost);
    EXPECT_TRUE(lost);
  }
}

// A "?" that the text holds is a character like any other: only a conversion that had
// to put one in says so.
TEST(CodePage, ConversionSaysWhetherItLostACharacter) {
  // Loss depends on the target: the same Hangul text is lost in GBK but kept in UTF-8. With UTF-8
  // on both sides, only invalid bytes count as a loss.
  struct Case {
    const char* name;
    CodePage cp;
    std::string in;
    bool lost;
  } cases[] = {
      {"ascii with a question mark", CodePage::Gbk, "a?b", false},
      {"chinese to gbk", CodePage::Gbk, "中?文", false},
      {"chinese to utf8", CodePage::Utf8, "中?文", false},
      {"hangul to gbk", CodePage::Gbk, "中한", true},
      {"hangul to utf8", CodePage::Utf8, "中한", false},
      {"emoji after a question mark", CodePage::Gbk, "?😀", true},
      {"invalid utf8 to utf8", CodePage::Utf8, "a\xFF", true},
      {"empty", CodePage::Gbk, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that a true from one row cannot carry over into the next.
    bool lost = false;
    codepage::fromUtf8(c.in, c.cp, &lost);
    EXPECT_EQ(lost, c.lost);
  }
}

// The first name that is neither null nor empty decides, in the order LC_ALL, LC_CTYPE, LANG, even
// when it has no codeset: LC_ALL "C" gives GBK over two UTF-8 names. The codeset is the part after
// the dot and before an "@", so a bare "utf8" does not count as one.
TEST(CodePage, LocaleNamesGiveTheCodePage) {
  struct Case {
    const char* name;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    CodePage expected;
  } cases[] = {
      {"lang utf8", nullptr, nullptr, "zh_CN.UTF-8", CodePage::Utf8},
      {"lang utf8 lower case without dash", nullptr, nullptr, "en_US.utf8", CodePage::Utf8},
      {"lang utf8 with modifier", nullptr, nullptr, "sr_RS.UTF-8@latin", CodePage::Utf8},
      {"lang gbk", nullptr, nullptr, "zh_CN.GBK", CodePage::Gbk},
      {"lang without codeset", nullptr, nullptr, "en_US", CodePage::Gbk},
      {"nothing set", nullptr, nullptr, nullptr, CodePage::Gbk},
      {"all empty", "", "", "", CodePage::Gbk},
      {"ctype before lang", nullptr, "xx_YY.Utf-8", "zh_CN.GB18030", CodePage::Utf8},
      {"ctype gbk before lang utf8", nullptr, "zh_CN.GB2312", "en_US.UTF-8", CodePage::Gbk},
      {"lc_all before ctype", "C", "en_US.UTF-8", "en_US.UTF-8", CodePage::Gbk},
      {"empty lc_all passed over", "", "de_DE.UTF8", nullptr, CodePage::Utf8},
      {"utf8 in the language part only", nullptr, nullptr, "utf8", CodePage::Gbk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cpName(codepage::fromLocaleNames(c.lcAll, c.lcCtype, c.lang)), std::string(cpName(c.expected)));
  }
}

// The locale as the program meets it: in a child process, so that setting the locale
// and the variables leaves this one alone. Returns the code page's name, or why not.
std::string LocaleCodePageWith(const char* lang) {
  const ChildEnd end = RunInChild([lang] {
    // LC_ALL and LC_CTYPE take precedence over LANG, so values inherited from the parent would
    // hide the one under test.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", lang, 1);
    return std::string(cpName(codepage::fromLocale()));
  });
  // Neither failure text equals a code page name, so a child that died or exited badly fails the
  // comparison and shows the reason.
  if (!end.exited) return "child died";
  return end.code == 0 ? end.report : "bad exit";
}

TEST(CodePage, LocaleThatCannotBeSetStillNamesItsCodePage) {
  // No system has these installed, so setlocale fails and the name alone decides.
  EXPECT_EQ(LocaleCodePageWith("qq_QQ.UTF-8"), "UTF-8");
  EXPECT_EQ(LocaleCodePageWith("qq_QQ.utf8"), "UTF-8");
  EXPECT_EQ(LocaleCodePageWith("qq_QQ.GBK"), "GBK");
  // setlocale accepts "C" on any system, so this row covers the path where setting the locale
  // succeeds.
  EXPECT_EQ(LocaleCodePageWith("C"), "GBK");
}

}  // namespace
