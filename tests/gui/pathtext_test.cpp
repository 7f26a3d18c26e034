// How a path's bytes show in a widget and come back: UTF-8 shows as its characters,
// every other byte as a stand-in that turns back into it, in either code page.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "platform/codepage.h"
#include "platform/qtext.h"
#include "support/codepagescope.h"
#include "support/guitest.h"

namespace {

// The shown text as its UTF-16 units, ASCII as itself and the rest as <hex>.
std::string units(const QString& text) {
  std::string out;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "<%04X>", u);
      out += buffer;
    }
  }
  return out;
}

TEST(PathText, BytesShowAsUtf8AndComeBackExactly) {
  const struct {
    const char* name;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"empty", "", ""},
      {"ascii", "/tmp/a b.txt", "/tmp/a b.txt"},
      {"utf-8 chinese", "/home/\xE4\xB8\xAD\xE6\x96\x87\xE7\x9B\xAE\xE5\xBD\x95",
       "/home/<4E2D><6587><76EE><5F55>"},
      {"gbk chinese", "/d/\xD6\xD0\xCE\xC4", "/d/<DCD6><DCD0><DCCE><DCC4>"},
      {"latin-1", "caf\xE9", "caf<DCE9>"},
      {"byte ff", "\xFF", "<DCFF>"},
      {"cut off sequence", "a\xE4\xB8", "a<DCE4><DCB8>"},
      {"overlong slash", "\xC0\xAF", "<DCC0><DCAF>"},
      {"encoded surrogate", "\xED\xA0\x80", "<DCED><DCA0><DC80>"},
      {"four bytes", "\xF0\x9F\x98\x80!", "<D83D><DE00>!"},
      {"valid after invalid", "\x80\xE4\xB8\xAD", "<DC80><4E2D>"},
  };
  for (const codepage::CodePage cp : {codepage::CodePage::Gbk, codepage::CodePage::Utf8}) {
    CodePageScope scope(cp);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const QString shown = pathToQString(c.bytes);
      EXPECT_EQ(units(shown), c.shown);
      EXPECT_EQ(pathFromQString(shown), c.bytes);
    }
  }
}

// What the user types is Unicode; it becomes UTF-8, and a stand-in typed beside it
// keeps its byte. A lone surrogate that stands for no byte cannot be a name's part.
TEST(PathText, TypedTextBecomesUtf8) {
  EXPECT_EQ(pathFromQString(QStringLiteral("/tmp/中文")), "/tmp/\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(pathFromQString(QStringLiteral("x") + QChar(0xDCB1) + QChar(0xDCED) + QStringLiteral("中")),
            "x\xB1\xED\xE4\xB8\xAD");
  EXPECT_EQ(pathFromQString(QString(QChar(0xD800)) + QStringLiteral("a")), "?a");
  EXPECT_EQ(pathFromQString(QString(QChar(0xDC41))), "?");
}

}  // namespace
