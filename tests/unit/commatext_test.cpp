/*
 * Checks how ParseCommaText cuts one text into items. Each result is flattened by show and
 * compared as a single string, so the number of items, their order and their blanks are compared
 * at once. A table drives the separator and quoting rules, and separate tests cover NUL bytes and
 * double-byte characters.
 */
#include "main/commatext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items shown as [a][b][] so that empty items and blanks are visible in a failure.
std::string show(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += "[" + item + "]";
  return out;
}

struct CommaCase {
  const char* input;
  const char* expected;
};

const CommaCase kCommaCases[] = {
    {"htm,html,shtml,asp,php,aspx,jsp,txt,js,css", "[htm][html][shtml][asp][php][aspx][jsp][txt][js][css]"},
    {"htm html,, php", "[htm][html][][php]"},
    {"htm html", "[htm][html]"},
    {"htm, html", "[htm][html]"},
    {"htm,", "[htm][]"},
    {"htm, ", "[htm]"},
    {",htm", "[][htm]"},
    {",", "[][]"},
    {"", ""},
    {" \t\r\n ", ""},
    {"  htm\t", "[htm]"},
    {"\"a b,c\",d", "[a b,c][d]"},
    {"\"say \"\"hi\"\"\"", "[say \"hi\"]"},
    {"\"\",x", "[][x]"},
    {"\"ab\"cd", "[ab][cd]"},
    {"\"open item, never closed", "[open item, never closed]"},
    {"\"doubled \"\" then open", "[doubled \" then open]"},
    {"a,,,b", "[a][][][b]"},
};

TEST(CommaText, SplitsByCommaTextRules) {
  for (const auto& c : kCommaCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(show(ParseCommaText(c.input)), c.expected);
  }
}

TEST(CommaText, NulEndsTheText) {
  // The explicit length 6 carries the NUL and the ",c" behind it into the call; a plain literal
  // would already end at the NUL and prove nothing.
  EXPECT_EQ(show(ParseCommaText(std::string_view("a,b\0,c", 6))), "[a][b]");
  EXPECT_EQ(show(ParseCommaText(std::string_view("\0a", 2))), "");
}

TEST(CommaText, DoubleByteCharactersStayWhole) {
  // GBK "中文" and "链接": no byte of theirs separates an item.
  EXPECT_EQ(show(ParseCommaText("\xD6\xD0\xCE\xC4,\xC1\xB4\xBD\xD3")),
            "[\xD6\xD0\xCE\xC4][\xC1\xB4\xBD\xD3]");
}

}  // namespace
