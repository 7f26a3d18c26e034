#include <gtest/gtest.h>

#include "platform/codepage.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests that depend on the code page choose it themselves; this is the default.
  codepage::setSystemCodePage(codepage::CodePage::Gbk);
  return RUN_ALL_TESTS();
}
