#include "windowdriver.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/startup.h"
#include "main/batch.h"
#include "main/main.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/memotext.h"
#include "platform/msgbox.h"
#include "platform/qtext.h"

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

class WindowDriver final : public ReplaceDriver {
 public:
  WindowDriver() {
    // A program folder and home folder of its own, the help window off, the banner
    // pointed nowhere, and a stand-in for xdg-open so that closing the window at the
    // end opens no browser.
    std::string pattern = (std::filesystem::temp_directory_path() / "zoq-bench-window-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    writeFile(m_dir + "/defualt.ini", "[defualt]\r\nShowHelpDocWhenRun=0\r\n");
    std::filesystem::create_directories(m_dir + "/bin");
    writeFile(m_dir + "/bin/xdg-open", "#!/bin/sh\nexit 0\n");
    chmod((m_dir + "/bin/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    setenv("PATH", (m_dir + "/bin:" + (path ? path : "")).c_str(), 1);
    setenv("HOME", m_dir.c_str(), 1);
    setenv("ZOQ_WEB_SERVER_BASE", "http://127.0.0.1:9", 1);
    files::setProgramFolder(m_dir + "/");
    msgbox::setHook([this](msgbox::Kind, const QString& text, const QString&) {
      m_boxes += fromQString(text) + "\n";
      return false;
    });

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareApplicationEnvironment();
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    SetApplicationTitle();
    m_form = std::make_unique<TMainForm>();
    MainForm = m_form.get();
    m_form->show();
    // A user clicks well after the start: let the first-run timer load the banner (the
    // browser's processes start then) before anything is timed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  ~WindowDriver() override {
    msgbox::setHook(nullptr);
    m_form.reset();
    MainForm = nullptr;
    m_app.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  const char* name() const override { return "window"; }

  bool run(const TreeJob& job) override {
    Control<QLineEdit>("EdtPath")->setText(toQString(job.sourceFolder));
    Control<QLineEdit>("EdtEXT")->setText(toQString(job.extensions));
    Control<QCheckBox>("cbBackupWhenTransfter")->setChecked(job.backupFolder.has_value());
    if (job.backupFolder) Control<QLineEdit>("EdtBackupPath")->setText(toQString(*job.backupFolder));
    for (int pair = 1; pair <= 3; ++pair) {
      SetMemoText(*m_form->FindMemo(pair), job.pairs.at(pair - 1).first);
      SetMemoText(*m_form->ReplaceMemo(pair), job.pairs.at(pair - 1).second);
    }
    m_form->ClearOutput();
    m_form->SetStatusText({});
    m_boxes.clear();

    Control<QToolButton>("BtnDirDavaVozevor")->click();

    m_saved = static_cast<int>(
        Control<QPlainTextEdit>("MemoHint")->toPlainText().split(u'\n', Qt::SkipEmptyParts).size());
    if (!m_boxes.empty()) throw std::runtime_error("the window asked: " + m_boxes);
    return fromQString(Control<QLabel>("LbHint")->text()) == codepage::fromUtf8(BatchDoneStatus) &&
           Control<QProgressBar>("ProgressBar1")->isHidden();
  }

  int savedFiles() const override { return m_saved; }

 private:
  template <class T>
  T* Control(const char* name) const {
    T* control = m_form->findChild<T*>(QString::fromLatin1(name));
    if (!control) throw std::runtime_error(std::string("the main window has no ") + name);
    return control;
  }

  std::string m_dir;
  int m_argc = 1;
  char m_program[20] = "bench_tree_replace";
  char* m_argv[2] = {m_program, nullptr};
  std::unique_ptr<QApplication> m_app;
  std::unique_ptr<TMainForm> m_form;
  std::string m_boxes;
  int m_saved = 0;
};

}  // namespace

std::unique_ptr<ReplaceDriver> MakeWindowDriver() { return std::make_unique<WindowDriver>(); }
