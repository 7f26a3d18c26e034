#include <QApplication>

#include "startup.h"

int main(int argc, char** argv) {
  PrepareApplicationEnvironment();
  QApplication app(argc, argv);
  SetApplicationTitle();
  return 0;
}
