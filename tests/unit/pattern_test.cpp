#include "main/pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codepage::CodePage;

struct PatternCase {
  const char* name;
  std::string_view text;
  std::string_view find;
  std::string_view repl;
  std::string_view expected;
};

const PatternCase kPatternCases[] = {
    {"bracesRemoved", "a{x}b{y}c", "{#key#}", "", "abc"},
    {"spanEndsAtFirstSuffix", "[a]b]", "[#key#]", "X", "Xb]"},
    {"spanCrossesLineEnd", "BEGIN\r\nx END\r\n", "BEGIN#key#END", "-", "-\r\n"},
    {"spanHoldsSecondPrefix", "(1(2)", "(#key#)", "X", "X"},
    {"markerFirstMeansEmptyPrefix", "xabcx", "#key#abc", "Q", "xabcx"},
    {"secondMarkerIsPlainText", "a1b#key#c a2bc", "a#key#b#key#c", "R", "R a2bc"},
    {"upperCaseMarkerIsPlainFind", "xa#KEY#by a#KEY#b", "a#KEY#b", "Z", "xZy Z"},
    {"plainFindReplacesEveryOccurrence", "abab", "ab", "c", "cc"},
    {"prefixWithoutSuffixStays", "a{b", "{#key#}", "X", "a{b"},
    {"lastPrefixWithoutSuffixStays", "{x} {y", "{#key#}", "X", "X {y"},
    {"emptySuffixNeverFound", "abc", "ab#key#", "X", "abc"},
    {"emptySpan", "a{}b", "{#key#}", "X", "aXb"},
    {"prefixEqualsSuffix", "|a|b|", "|#key#|", "X", "Xb|"},
    {"insertedPrefixNotScanned", "{a}{b}", "{#key#}", "{", "{{"},
    {"markerInReplacementIsPlain", "<a>", "<#key#>", "#key#", "#key#"},
    {"multiByteFixes", "<!-- a -->keep<!-- b\r\n -->", "<!--#key#-->", "", "keep"},
    {"suffixOverlapsPrefixEnd", "aba", "ab#key#ba", "X", "aba"},
};

TEST(ReplaceKeyPattern, Cases) {
  for (const auto& c : kPatternCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceKeyPattern(c.text, c.find, c.repl, CodePage::Gbk).text, c.expected);
    EXPECT_EQ(ReplaceKeyPattern(c.text, c.find, c.repl, CodePage::Utf8).text, c.expected);
  }
}

TEST(ReplaceKeyPattern, PassLimitLeavesTheSpanAfterTheThousandth) {
  std::string text;
  std::string expected;
  for (int i = 1; i <= 1001; ++i) {
    text += "<" + std::to_string(i) + ">.";
    expected += i <= 1000 ? "X." : "<1001>.";
  }
  const Replaced result = ReplaceKeyPattern(text, "<#key#>", "X", CodePage::Gbk);
  EXPECT_EQ(result.count, 1000u);
  EXPECT_EQ(result.text, expected);
}

TEST(ReplaceKeyPattern, PrefixAndSuffixMatchOnlyAtCharacterStarts) {
  // GBK 0x81 0x41: the second byte is the letter A, and 0x81 0x5D ends in "]".
  EXPECT_EQ(ReplaceKeyPattern("\x81"
                              "Ax]",
                              "A#key#]", "X", CodePage::Gbk)
                .text,
            "\x81"
            "Ax]");
  EXPECT_EQ(ReplaceKeyPattern("[x\x81]y]", "[#key#]", "X", CodePage::Gbk).text, "X");
  EXPECT_EQ(ReplaceKeyPattern("[x\x81]y]z", "[#key#]", "X", CodePage::Gbk).text, "Xz");
  // In UTF-8 a stray 0x81 is a character of its own, so the bytes behind it match.
  EXPECT_EQ(ReplaceKeyPattern("[x\x81]y]z", "[#key#]", "X", CodePage::Utf8).text, "Xy]z");
}

TEST(ReplaceKeyPattern, CountsReplacedSpans) {
  EXPECT_EQ(ReplaceKeyPattern("a{b", "{#key#}", "X", CodePage::Gbk).count, 0u);
  EXPECT_EQ(ReplaceKeyPattern("{a}{b}", "{#key#}", "X", CodePage::Gbk).count, 2u);
}

}  // namespace
