// The output pane's search over the pane's bytes: a run of Find Next presses.
#include "main/panesearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Press {
  const char* find;
  std::string outcome;  // "hit N" or "none, next" / "none, first"
};

struct SearchCase {
  const char* name;
  std::string text;
  std::vector<Press> presses;  // the first one right after the search button
};

// Runs the presses as the dialog makes them: each sets Find Next, and the search
// button's reset to 0 comes before the first.
std::string RunPresses(const SearchCase& c) {
  std::string out;
  int findPos = 0;
  for (const Press& press : c.presses) {
    const PaneSearchResult r = SearchPane(c.text, press.find, findPos, true);
    findPos = r.findPos;
    out += std::string(press.find) + ": " +
           (r.findPos > 0 ? "hit " + std::to_string(r.findPos)
            : r.findNext  ? "none, next"
                          : "none, first") +
           "\n";
  }
  return out;
}

class PaneSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(PaneSearchTest, PressesGoOnBehindTheLastHit) {
  const SearchCase& c = GetParam();
  std::string expected;
  for (const Press& press : c.presses) expected += std::string(press.find) + ": " + press.outcome + "\n";
  EXPECT_EQ(RunPresses(c), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PaneSearchTest,
    ::testing::Values(
        SearchCase{
            "AbcabcBc", "abcabc", {{"bc", "hit 2"}, {"bc", "hit 5"}, {"bc", "none, next"}, {"bc", "hit 2"}}},
        SearchCase{"CaseCounts", "abc", {{"BC", "none, first"}, {"BC", "none, first"}}},
        SearchCase{
            "HitOnTheLastLineCountsCrLfAsTwo", "ab\r\ncd\r\nef", {{"ef", "hit 9"}, {"ef", "none, next"}}},
        SearchCase{"FindTextAcrossALineEnd", "ab\r\ncd", {{"b\r\nc", "hit 2"}}},
        // The step is the length of the find text at the time of the press.
        SearchCase{"LongerFindTextStepsFurther", "aXaXaXa", {{"a", "hit 1"}, {"aXa", "hit 5"}}},
        SearchCase{
            "OverlappingHitsAreSkipped", "aaaa", {{"aa", "hit 1"}, {"aa", "hit 3"}, {"aa", "none, next"}}},
        // GBK bytes of "丄" (81 41): the search compares bytes, so its trail byte matches.
        SearchCase{"TrailByteMatches",
                   "x\x81"
                   "Ay",
                   {{"A", "hit 3"}}},
        SearchCase{"EmptyPane", "", {{"a", "none, first"}}},
        SearchCase{"EmptyFindText", "abc", {{"", "none, first"}}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(PaneSearch, WithoutFindNextTheWholeTextIsSearched) {
  const PaneSearchResult r = SearchPane("abcabc", "bc", 5, false);
  EXPECT_EQ(r.findPos, 2);
  EXPECT_FALSE(r.findNext);
}

}  // namespace
