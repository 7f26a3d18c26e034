#include "windowdriver.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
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

class WindowDriver final : public TreeDriver {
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
    // The restore asks before it starts and is answered Yes; any other box is a fault.
    msgbox::setHook([this](msgbox::Kind kind, const QString& text, const QString&) {
      if (kind == msgbox::Kind::YesNo) {
        ++m_questions;
        return true;
      }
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

  void prepare(const TreeJob& job) override {
    m_boxes.clear();
    auto* path = Control<QLineEdit>("EdtPath");
    path->setText(toQString(job.sourceFolder));
    // The tree rename works in the current folder, which the user sets this way.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(path, &enter);
    Control<QLineEdit>("EdtEXT")->setText(toQString(job.extensions));
    Control<QCheckBox>("cbBackupWhenTransfter")->setChecked(job.backupFolder.has_value());
    if (job.backupFolder) Control<QLineEdit>("EdtBackupPath")->setText(toQString(*job.backupFolder));
    for (int pair = 1; pair <= 3; ++pair) {
      SetMemoText(*m_form->FindMemo(pair), job.pairs.at(pair - 1).first);
      SetMemoText(*m_form->ReplaceMemo(pair), job.pairs.at(pair - 1).second);
    }
    Control<QLineEdit>("EditOldFileName")->setText(toQString(job.oldFileName));
    Control<QLineEdit>("EditNewFileName")->setText(toQString(job.newFileName));
    m_form->clearOutput();
    m_form->setStatus({});
    if (!m_boxes.empty()) throw std::runtime_error("the window said: " + m_boxes);
  }

  bool run(TreeOperation operation) override {
    m_boxes.clear();
    m_questions = 0;
    const char* button = operation == TreeOperation::Replace   ? "BtnDirDavaVozevor"
                         : operation == TreeOperation::Restore ? "BtnBatchReturn"
                                                               : "BtnRplaceNameOfDIR";
    // Each tick is an event run of the window: the longest time between two is the
    // longest the window did not answer.
    LongestGap gap;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&gap] { gap.tick(); });
    gap.start();
    ticks.start();
    Control<QToolButton>(button)->click();
    gap.tick();
    ticks.stop();
    m_gap = gap.seconds();

    m_lines = static_cast<int>(
        Control<QPlainTextEdit>("MemoHint")->toPlainText().split(u'\n', Qt::SkipEmptyParts).size());
    if (!m_boxes.empty()) throw std::runtime_error("the window said: " + m_boxes);
    const std::string status = fromQString(Control<QLabel>("LbHint")->text());
    const bool barHidden = Control<QProgressBar>("ProgressBar1")->isHidden();
    switch (operation) {
      case TreeOperation::Replace:
        return status == codepage::fromUtf8(BatchDoneStatus) && barHidden;
      case TreeOperation::Restore:
        // The status names the last file copied back.
        return m_questions == 1 && status.starts_with(codepage::fromUtf8("恢复")) && barHidden;
      case TreeOperation::Rename:
        return true;
    }
    return false;
  }

  int lines() const override { return m_lines; }
  double longestEventGap() const override { return m_gap; }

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
  int m_questions = 0;
  int m_lines = 0;
  double m_gap = 0;
};

}  // namespace

std::unique_ptr<TreeDriver> MakeWindowDriver() { return std::make_unique<WindowDriver>(); }
