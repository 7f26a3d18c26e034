#include <QApplication>

#include "main/main.h"
#include "platform/codepage.h"
#include "startup.h"
#include "web/aboutus.h"
#include "web/helpFrm.h"

int main(int argc, char** argv) {
  PrepareApplicationEnvironment();
  QApplication app(argc, argv);
  SetApplicationTitle();
  codepage::systemCodePage();

  MainForm = new TMainForm;
  FrmVersion = new TFrmVersion;
  FrmHelp = new TFrmHelp;
  // Closing the main window ends the program, whatever other window is still open.
  FrmVersion->setAttribute(Qt::WA_QuitOnClose, false);
  FrmHelp->setAttribute(Qt::WA_QuitOnClose, false);

  MainForm->showMaximized();
  const int result = app.exec();

  delete FrmHelp;
  FrmHelp = nullptr;
  delete FrmVersion;
  FrmVersion = nullptr;
  // Destroying the main window saves the settings and opens the exit page.
  delete MainForm;
  MainForm = nullptr;
  return result;
}
