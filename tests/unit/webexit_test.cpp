#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/globalparam.h"
#include "platform/codepage.h"
#include "support/stubpath.h"
#include "web/exitpage.h"

namespace {

const char kHome[] = "http://127.0.0.1:8160/";

struct ExitCase {
  const char* name;
  PageText page;
  const char* opened;
};

const ExitCase kExitCases[] = {
    {"MarkedAddress", PageText::of("<div hidden>zoqexitpop_http://a.example/x?y=1_zoqexitpop</div>"),
     "http://a.example/x?y=1"},
    {"MarkedAddressWithBlanksTabsLineEnds", PageText::of("zoqexitpop_ \t\r\nhttps://b/ \n_zoqexitpop"),
     "https://b/"},
    {"SchemeInCapitalsKeptAsFound", PageText::of("zoqexitpop_HTTP://C/_zoqexitpop"), "HTTP://C/"},
    {"NoMarkers", PageText::of("<body>banner</body>"), kHome},
    {"OnlyBlanksBetween", PageText::of("zoqexitpop_   _zoqexitpop"), kHome},
    {"ClosingBeforeOpening", PageText::of("_zoqexitpop zoqexitpop_http://a/"), kHome},
    {"BareHostName", PageText::of("zoqexitpop_a.example_zoqexitpop"), kHome},
    {"LocalProgram", PageText::of("zoqexitpop_/usr/bin/xterm_zoqexitpop"), kHome},
    {"FileAddress", PageText::of("zoqexitpop_file:///etc/passwd_zoqexitpop"), kHome},
    {"ScriptAddress", PageText::of("zoqexitpop_javascript:alert(1)_zoqexitpop"), kHome},
    {"OptionLikeText", PageText::of("zoqexitpop_--help_zoqexitpop"), kHome},
    // Without an opening marker the cut starts at byte 11 of the page.
    {"ClosingOnlyWebAddressAtByte11", PageText::of("0123456789http://d/_zoqexitpop"), "http://d/"},
    {"ClosingOnlyOtherText", PageText::of("<body>some text http://e/_zoqexitpop"), kHome},
    {"NoPage", PageText::noPage(), kHome},
    {"Unreadable", PageText::unreadable(), kHome},
};

class OpenExitPageTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(OpenExitPageTest, OpensTheMarkedWebAddressOrTheDefault) {
  RecordingStubs stubs;
  ExitPageUrl.clear();
  OpenExitPage(GetParam().page, kHome);
  EXPECT_EQ(ExitPageUrl, GetParam().opened);
  EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{std::string("xdg-open <") + GetParam().opened + ">"}));
}

INSTANTIATE_TEST_SUITE_P(Pages, OpenExitPageTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
