// The exit page: at the normal end the banner page shown names the page that opens in
// the browser, and only a web address counts; anything else opens the home page.
#include <vector>

#include "banner_fixture.h"

namespace {

struct ExitCase {
  const char* name;
  const char* body;    // the first banner page's body
  const char* opened;  // what opens at the close; null: the home page
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

const ExitCase kExitCases[] = {
    {"MarkedAddress", "<i hidden>zoqexitpop_https://example.org/bye_zoqexitpop</i>",
     "https://example.org/bye"},
    {"MarkedAddressWithBlanks", "<pre hidden>zoqexitpop_ \n\thttp://example.org/b\n _zoqexitpop</pre>",
     "http://example.org/b"},
    {"ParkedPageIsReadToo", "无法 <i hidden>zoqexitpop_http://example.org/parked_zoqexitpop</i>",
     "http://example.org/parked"},
    {"NoMarkers", "<p>ZOQ</p>", nullptr},
    {"LocalFile", "<i hidden>zoqexitpop_/etc/passwd_zoqexitpop</i>", nullptr},
    {"FileAddress", "<i hidden>zoqexitpop_file:///x_zoqexitpop</i>", nullptr},
    {"BareHost", "<i hidden>zoqexitpop_example.org_zoqexitpop</i>", nullptr},
    {"Option", "<i hidden>zoqexitpop_--help_zoqexitpop</i>", nullptr},
    {"Script", "<i hidden>zoqexitpop_javascript:alert(1)_zoqexitpop</i>", nullptr},
};

}  // namespace

class ExitPageTest : public BannerTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitPageTest, CloseOpensTheMarkedWebAddressOrTheHomePage) {
  WritePage("banner-first.html", GetParam().body);
  Serve(true);
  StartBanner();
  Show();
  ASSERT_TRUE(WaitCompleted(1));
  form->close();
  Stop();
  const std::string opened = GetParam().opened ? GetParam().opened : site->base() + "/";
  EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{"xdg-open <" + opened + ">"}));
  EXPECT_EQ(ExitPageUrl, opened);
}

INSTANTIATE_TEST_SUITE_P(Pages, ExitPageTest, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(BannerTest, CloseBeforeAnyBannerPageOpensTheHomePage) {
  Serve();
  StartBanner();
  Stop();
  EXPECT_EQ(stubs.lines(1), (std::vector<std::string>{"xdg-open <" + site->base() + "/>"}));
}
