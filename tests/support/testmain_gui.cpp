/*
 * Runs the GUI tests on Qt's offscreen platform, which must be chosen before QApplication is
 * constructed, as that loads the platform.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/startup.h"
#include "platform/codepage.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareApplicationEnvironment();
  QApplication app(argc, argv);
  SetApplicationTitle();
  codepage::setSystemCodePage(codepage::CodePage::Utf8);
  return RUN_ALL_TESTS();
}
