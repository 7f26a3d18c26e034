#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "common/globalparam.h"
#include "platform/codepage.h"
#include "support/codepagescope.h"
#include "support/stubpath.h"
#include "web/rollinglinks.h"

namespace {

// Items shown as [a][b] so that empty items and blanks are visible in a failure.
std::string show(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += "[" + codepage::toUtf8(item) + "]";
  return out;
}

class RollingLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOQ_WEB_SERVER_BASE", "http://127.0.0.1:8160", 1);
    FreeRollingLinkList();
    RollingIndex = 0;
  }
  void TearDown() override {
    FreeRollingLinkList();
    RollingIndex = 0;
    unsetenv("ZOQ_WEB_SERVER_BASE");
  }
  CodePageScope m_gbk{codepage::CodePage::Gbk};
};

struct LoadCase {
  const char* name;
  const char* utf8Html;
  const char* expected;
};

const char kBuiltIn[] = "[ZOQ软件最新下载][http://127.0.0.1:8160/]";

const LoadCase kLoadCases[] = {
    {"TwoLinks", "<div hidden>zoqrollaver_A,http://a/,B,http://b/_zoqrollaver</div>",
     "[A][http://a/][B][http://b/]"},
    {"QuotedCaptionWithBlank", "zoqrollaver_\"ZOQ 主页\",http://h/_zoqrollaver", "[ZOQ 主页][http://h/]"},
    // An unquoted blank splits the caption and shifts every later item by one.
    {"UnquotedBlankShifts", "zoqrollaver_ZOQ 主页,http://h/_zoqrollaver", "[ZOQ][主页][http://h/]"},
    {"LineEndsBetweenMarkersTrimmed", "zoqrollaver_\n  A,http://a/ \n_zoqrollaver", "[A][http://a/]"},
    {"EmptyItems", "zoqrollaver_A,,B,_zoqrollaver", "[A][][B][]"},
    {"NoMarkers", "<body>banner</body>", kBuiltIn},
    {"OnlyBlanksBetween", "zoqrollaver_   _zoqrollaver", kBuiltIn},
    {"OpeningOnly", "zoqrollaver_A,http://a/", kBuiltIn},
    {"ClosingBeforeOpening", "_zoqrollaver zoqrollaver_A,http://a/", kBuiltIn},
    // No opening marker: the comma text starts at the 12th byte of the page.
    {"ClosingOnly", "<body>12345x,http://x/_zoqrollaver", "[x][http://x/]"},
    {"ClosingOnlyAtPosition12", "<body>12345_zoqrollaver", kBuiltIn},
};

class LoadRollingLinksTest : public RollingLinksTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRollingLinksTest, FillsTheListFromThePage) {
  RollingIndex = 6;
  LoadRollingLinks(PageText::of(codepage::fromUtf8(GetParam().utf8Html)));
  ASSERT_TRUE(RollingLinks);
  EXPECT_EQ(show(*RollingLinks), GetParam().expected);
  EXPECT_EQ(RollingIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, LoadRollingLinksTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RollingLinksTest, NoPageGivesTheBuiltInLinkOnTheCurrentServer) {
  setenv("ZOQ_WEB_SERVER_BASE", "http://127.0.0.1:4321", 1);
  LoadRollingLinks(PageText::noPage());
  EXPECT_EQ(show(*RollingLinks), "[ZOQ软件最新下载][http://127.0.0.1:4321/]");
}

TEST_F(RollingLinksTest, UnreadablePageKeepsTheListAsItWas) {
  LoadRollingLinks(PageText::unreadable());
  ASSERT_TRUE(RollingLinks);
  EXPECT_EQ(show(*RollingLinks), "");

  *RollingLinks = {"A", "http://a/"};
  RollingIndex = 4;
  LoadRollingLinks(PageText::unreadable());
  EXPECT_EQ(show(*RollingLinks), "[A][http://a/]");
  EXPECT_EQ(RollingIndex, 0);
}

// The labels after each tick, "right:tag left:tag", "=" for a tick that changes nothing.
std::string ticks(const std::vector<std::string>& items, int count) {
  *RollingLinks = items;
  RollingIndex = 0;
  std::string out;
  for (int i = 0; i < count; ++i) {
    const RollStep s = TurnRollingLinks();
    if (!out.empty()) out += " | ";
    out += s.show ? s.rightCaption + ":" + std::to_string(s.rightTag) + " " + s.leftCaption + ":" +
                        std::to_string(s.leftTag)
                  : "=";
  }
  return out;
}

TEST_F(RollingLinksTest, RotationShowsTwoLinksPerTick) {
  CreateRollingLinkList();
  struct Case {
    const char* name;
    std::vector<std::string> items;
    const char* expected;  // five ticks
  };
  const Case cases[] = {
      {"TwoLinks", {"A", "a", "B", "b"}, "A:1 B:3 | = | A:1 B:3 | = | A:1 B:3"},
      {"ThreeLinks", {"A", "a", "B", "b", "C", "c"}, "A:1 B:3 | = | A:1 B:3 | = | A:1 B:3"},
      {"FourLinks", {"A", "a", "B", "b", "C", "c", "D", "d"}, "A:1 B:3 | C:5 D:7 | = | A:1 B:3 | C:5 D:7"},
      {"SevenItems", {"A", "a", "B", "b", "C", "c", "X"}, "A:1 B:3 | = | A:1 B:3 | = | A:1 B:3"},
      {"BuiltInLinkAlone", {"ZOQ", "http://h/"}, "= | = | = | = | ="},
      {"Empty", {}, "= | = | = | = | ="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ticks(c.items, 5), c.expected);
  }
}

TEST_F(RollingLinksTest, RotationWithoutAListChangesNothing) {
  RollingIndex = 3;
  EXPECT_FALSE(TurnRollingLinks().show);
  EXPECT_EQ(RollingIndex, 0);
}

TEST(RollingTargets, OnlyWebAddressesAndTextsWithoutColonOpen) {
  struct Case {
    const char* target;
    bool opens;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8160/tr/", true},
      {"HTTPS://x", true},
      {"Http://x", true},
      {"host/path", true},
      {"example.org", true},
      {"C:\\x", false},
      {"/etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"file:///x", false},
      {"javascript:x", false},
      {"ftp://x", false},
      {"mailto:a@b", false},
      {"http:x", false},
      {"httpx://x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(IsOpenableRollingTarget(c.target), c.opens);
  }
}

TEST_F(RollingLinksTest, PressOpensOnlyOpenableTargetsOfTheList) {
  RecordingStubs stubs;
  CreateRollingLinkList();
  // /etc/passwd exists, so the shell helper alone would open it; the rolling rule must not.
  *RollingLinks = {"Local",  "/etc/passwd",         "File", "file:///etc/passwd",
                   "Script", "javascript:alert(1)", "Web",  "host/path"};
  for (int tag : {-1, 1, 3, 5, 8, 100}) OpenRollingLink(tag);
  OpenRollingLink(7);
  EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{"xdg-open <http://host/path>"}));
}

TEST_F(RollingLinksTest, PressBeforeTheFirstTurnOpensTheCaption) {
  RecordingStubs stubs;
  LoadRollingLinks(PageText::noPage());
  OpenRollingLink(0);
  EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{"xdg-open <http://" + BuiltInLinkCaption() + ">"}));
}

}  // namespace
