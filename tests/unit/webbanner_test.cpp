#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <optional>
#include <string>
#include <tuple>

#include "platform/codepage.h"
#include "support/codepagescope.h"
#include "web/bannercheck.h"
#include "web/webserver.h"

namespace {

using codepage::CodePage;

struct MarkerCase {
  const char* name;
  const char* text;
  const char* expected;
};

// The rolling-link markers: the opening one is 12 bytes long.
const MarkerCase kMarkerCases[] = {
    {"BothInOrder", "<p>zoqrollaver_a,b,c,d_zoqrollaver</p>", "a,b,c,d"},
    {"BlanksTabsLineEndsTrimmed", "zoqrollaver_ \t\r\n a b \r\n_zoqrollaver", "a b"},
    {"OnlyBlanksBetween", "zoqrollaver_  \n _zoqrollaver", ""},
    {"NothingBetween", "zoqrollaver__zoqrollaver", ""},
    {"ClosingBeforeOpening", "_zoqrollaver x zoqrollaver_a,b", ""},
    // The closing marker is searched from the start, so a later pair after an early
    // closing marker is not seen.
    {"EarlyClosingHidesLaterPair", "_zoqrollaver zoqrollaver_a,b_zoqrollaver", ""},
    {"Neither", "<html><body>plain</body></html>", ""},
    {"OpeningOnly", "zoqrollaver_a,b,c,d", ""},
    // Without an opening marker the cut begins at the 12th byte.
    {"ClosingOnly", "0123456789ABCDEFGH_zoqrollaver", "BCDEFGH"},
    {"ClosingOnlyRightAfterPosition12", "0123456789AB_zoqrollaver", "B"},
    {"ClosingOnlyAtPosition12", "0123456789A_zoqrollaver", ""},
    {"ClosingOnlyBeforePosition12", "0123_zoqrollaver", ""},
    {"SecondOpeningIgnored", "zoqrollaver_a zoqrollaver_b_zoqrollaver", "a zoqrollaver_b"},
    {"MarkersCaseSensitive", "ZOQROLLAVER_a_ZOQROLLAVER", ""},
};

class TextBetweenMarkersTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(TextBetweenMarkersTest, CutsTrimmedText) {
  const MarkerCase& c = GetParam();
  EXPECT_EQ(TextBetweenMarkers(c.text, "zoqrollaver_", "_zoqrollaver"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rolling, TextBetweenMarkersTest, ::testing::ValuesIn(kMarkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextBetweenMarkers, ExitMarkersAndDoubleByteText) {
  const CodePageScope scope(CodePage::Gbk);
  const std::string gbk = codepage::fromUtf8("网页 zoqexitpop_  http://x/页  _zoqexitpop 尾");
  EXPECT_EQ(TextBetweenMarkers(gbk, "zoqexitpop_", "_zoqexitpop"), codepage::fromUtf8("http://x/页"));
  // Control bytes below a blank are trimmed too; bytes of double-byte characters are not.
  EXPECT_EQ(TextBetweenMarkers(std::string("zoqexitpop_\x01\x1f") + "\xb0\xa1" + "\x7f_zoqexitpop",
                               "zoqexitpop_", "_zoqexitpop"),
            "\xb0\xa1\x7f");
}

struct FailureCase {
  const char* name;
  const char* utf8Body;
  const char* expected;  // the failure word found, "" for none
};

const FailureCase kFailureCases[] = {
    {"ChineseCannotInText", "<body><p>该网页无法显示</p></body>", "无法"},
    {"ChineseCannotInScript", "<body><script>var s='无法';</script>ok</body>", "无法"},
    {"ChineseCancelInAttribute", "<body><a title=\"取消\">x</a></body>", "取消"},
    {"PageNotFoundChinese", "<body>找不到网页</body>", "找不到网页"},
    {"FirstListedWordWins", "<body>取消 无法 找不到网页</body>", "找不到网页"},
    {"NotFoundLower", "<body>not found</body>", "not found"},
    {"NotFoundCapitals", "<body><h1>404 NOT FOUND</h1></body>", "not found"},
    {"NotFoundMixedCase", "<body>Not Found</body>", "not found"},
    {"NotFoundInIdentifier", "<body><div id=\"PageNotFound\"></div></body>", "notfound"},
    {"NotFoundTwoBlanks", "<body>not  found</body>", ""},
    {"NotFoundTab", "<body>not\tfound</body>", ""},
    {"GoodBanner", "<body><div>ZOQ批量处理助手 1.5</div></body>", ""},
    {"Empty", "", ""},
};

class BannerFailureTest : public ::testing::TestWithParam<std::tuple<FailureCase, CodePage>> {};

TEST_P(BannerFailureTest, FindsWordOnLowerCasedPage) {
  const auto& [c, cp] = GetParam();
  const CodePageScope scope(cp);
  const std::string html = codepage::fromUtf8(c.utf8Body);
  const std::optional<std::string> word = FindBannerFailureWord(html);
  EXPECT_EQ(word ? codepage::toUtf8(*word) : std::string(), c.expected);
  EXPECT_EQ(JudgeBannerPage(PageText::of(html)), *c.expected ? BannerVerdict::Park : BannerVerdict::Fit);
}

INSTANTIATE_TEST_SUITE_P(Pages, BannerFailureTest,
                         ::testing::Combine(::testing::ValuesIn(kFailureCases),
                                            ::testing::Values(CodePage::Gbk, CodePage::Utf8)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == CodePage::Gbk ? "Gbk" : "Utf8");
                         });

TEST(LowerPageText, LowersEveryCapitalByteEvenInsideDoubleByteCharacters) {
  // 0xB0 0x41 is one GBK character whose second byte is 'A'; the page rule lowers it
  // anyway, unlike the file-name rule.
  EXPECT_EQ(LowerPageText("AZaz@[\xb0\x41\xff"), "azaz@[\xb0\x61\xff");
}

TEST(JudgeBannerPage, PagesThatCannotBeReadKeepTheBanner) {
  EXPECT_EQ(JudgeBannerPage(PageText::noPage()), BannerVerdict::Keep);
  EXPECT_EQ(JudgeBannerPage(PageText::unreadable()), BannerVerdict::Keep);
}

TEST(BannerBounds, FittedAndParked) {
  const BannerBounds b = FittedBannerBounds(900, 62);
  EXPECT_EQ((std::array{b.left, b.top, b.width, b.height}), (std::array{-4, -4, 908, 70}));

  struct Case {
    int left, top;
    bool parked;
  };
  const Case cases[] = {
      {-2000, -2000, true},
      {-100, -100, true},
      {-99, -100, false},
      {-100, -99, false},
      {-4, -4, false},
      // The start position: left from the layout, top -2000; a resize then fits it.
      {592, -2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
    EXPECT_EQ(LiesParked(c.left, c.top), c.parked);
  }
}

TEST(BannerPageForTick, Bands) {
  struct Case {
    int r;
    bool nextShown;
    std::optional<BannerPage> page;
  };
  const Case cases[] = {
      {0, false, std::nullopt},      {18, false, std::nullopt},    {18, true, std::nullopt},
      {19, false, BannerPage::Next}, {19, true, BannerPage::Now},  {65, false, BannerPage::Next},
      {65, true, BannerPage::Now},   {66, false, BannerPage::Now}, {66, true, BannerPage::Now},
      {99, false, BannerPage::Now},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("r=" + std::to_string(c.r) + (c.nextShown ? " next shown" : ""));
    EXPECT_EQ(BannerPageForTick(c.r, c.nextShown), c.page);
  }
}

// The draw picks each reload tick's page through the bands above, so every number from
// 0 to 99 must come up and no other: a narrower range would shift the bands' shares, a
// fixed seed or a constant would load the same band every time. Missing one of the 100
// numbers in 5000 fair draws has a chance of about 1e-20.
TEST(DrawBannerTick, DrawsEveryNumberFrom0To99AndNoOther) {
  std::array<int, 100> seen{};
  for (int i = 0; i < 5000; ++i) {
    const int r = DrawBannerTick();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 99);
    ++seen[r];
  }
  std::string never;
  for (int r = 0; r < 100; ++r) {
    if (seen[r] == 0) never += " " + std::to_string(r);
  }
  EXPECT_EQ(never, "");
}

class WebServerBaseTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("ZOQ_WEB_SERVER_BASE"); }
};

TEST_F(WebServerBaseTest, EnvironmentOverridesAndAddressesAreFormedFromIt) {
  setenv("ZOQ_WEB_SERVER_BASE", "http://127.0.0.1:5555", 1);
  EXPECT_EQ(WebServerUrl(kHelpPagePath), "http://127.0.0.1:5555/demo/vuduviduzodo/");
  EXPECT_EQ(BannerAddress(BannerPage::First), "http://127.0.0.1:5555/gg/bp/first/");
  EXPECT_EQ(BannerAddress(BannerPage::Now), "http://127.0.0.1:5555/gg/bp/now/");
  EXPECT_EQ(BannerAddress(BannerPage::Next), "http://127.0.0.1:5555/gg/bp/next/");
  // A base written with a closing "/" does not double it.
  setenv("ZOQ_WEB_SERVER_BASE", "http://h:1//", 1);
  EXPECT_EQ(WebServerUrl(kProductPagePath), "http://h:1/tr/");
}

TEST_F(WebServerBaseTest, EmptyOrUnsetGivesTheBuiltInWebAddress) {
  unsetenv("ZOQ_WEB_SERVER_BASE");
  const std::string builtIn = WebServerBase();
  EXPECT_TRUE(IsWebAddress(builtIn)) << builtIn;
  setenv("ZOQ_WEB_SERVER_BASE", "", 1);
  EXPECT_EQ(WebServerBase(), builtIn);
  EXPECT_EQ(WebServerUrl(kHomePagePath), builtIn + "/");
}

}  // namespace
