#include "startup.h"

#include <unistd.h>

#include <QApplication>
#include <QLocale>

void PrepareApplicationEnvironment() {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  // The browser's sandbox refuses to run as root; users are not root, so only then.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-background-networking --disable-component-update");
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void SetApplicationTitle() { QApplication::setApplicationName(QStringLiteral("ZOQ批量处理助手")); }
