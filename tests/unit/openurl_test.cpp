#include "web/openurl.h"

#include <gtest/gtest.h>

#include "support/stubpath.h"

namespace {

struct OpenCase {
  const char* input;
  const char* opened;  // the argument xdg-open receives
};

// "://" anywhere leaves the text as it is; only a text without it gets a scheme.
const OpenCase kOpenCases[] = {
    {"http://127.0.0.1:8160/tr/", "http://127.0.0.1:8160/tr/"},
    {"https://example.org/a?b=1", "https://example.org/a?b=1"},
    {"file:///tmp/a b.html", "file:///tmp/a b.html"},
    {"example.org/go?to=ftp://x", "example.org/go?to=ftp://x"},
    {"a://", "a://"},
    {"example.org/tr/", "http://example.org/tr/"},
    {"127.0.0.1:8160/tr/", "http://127.0.0.1:8160/tr/"},
    {"mailto:someone@example.org", "http://mailto:someone@example.org"},
    {"http:/example.org", "http://http:/example.org"},
    {"http//example.org", "http://http//example.org"},
    {"例子.中国/页面", "http://例子.中国/页面"},
    {"", "http://"},
    {"-x", "http://-x"},
    // Never an option for xdg-open, even when the text keeps its form.
    {"--help://x", "./--help://x"},
};

TEST(OpenUrl, HandsTheAddressToTheDefaultProgram) {
  RecordingStubs stubs;
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(std::string("input \"") + c.input + "\"");
    stubs.clear();
    OpenUrl(c.input);
    EXPECT_EQ(stubs.lines(1), std::vector<std::string>{std::string("xdg-open <") + c.opened + ">"});
  }
}

TEST(OpenUrl, EveryCallOpensAgain) {
  RecordingStubs stubs;
  OpenUrl("example.org");
  OpenUrl("example.org");
  EXPECT_EQ(stubs.lines(2),
            (std::vector<std::string>{"xdg-open <http://example.org>", "xdg-open <http://example.org>"}));
}

}  // namespace
