// Times the refill of the main window's file list for a folder of many files (50,000 by
// default): the window offscreen, its source folder set by the settings file, the list
// refilled through its "刷新" command. A refill blocks the window while it runs, so its
// time is how long the window stands still.
//   bench_file_list [--files N]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "main/main.h"
#include "platform/files.h"

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 50000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--files") count = std::atoi(argv[i + 1]);

  std::string root = (std::filesystem::temp_directory_path() / "zoq-bench-list-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  const std::string source = root + "/source";
  std::filesystem::create_directories(source);
  for (int i = 0; i < count; ++i) {
    // Mixed case, so that the sort without regard to case has work to do.
    char name[64];
    std::snprintf(name, sizeof name, "%s%07d.%s", (i % 3 == 0) ? "Page" : "page", (i * 7919) % count,
                  (i % 2) ? "htm" : "TXT");
    writeFile(source + "/" + name, "");
  }
  writeFile(root + "/defualt.ini",
            "[default]\r\nRECPath=" + source + "\r\n[defualt]\r\nShowHelpDocWhenRun=0\r\n");
  setenv("HOME", root.c_str(), 1);
  setenv("ZOQ_WEB_SERVER_BASE", "http://127.0.0.1:9", 1);
  files::setProgramFolder(root + "/");

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareApplicationEnvironment();
  QApplication app(argc, argv);
  SetApplicationTitle();
  {
    QElapsedTimer start;
    start.start();
    TMainForm form;
    MainForm = &form;
    form.show();
    QCoreApplication::processEvents();
    const double startMs = static_cast<double>(start.elapsed());

    auto* list = form.findChild<QListWidget*>(QStringLiteral("LbDocList"));
    double worst = 0;
    double total = 0;
    const int runs = 5;
    for (int run = 0; run < runs; ++run) {
      QElapsedTimer t;
      t.start();
      form.N1Click();
      QCoreApplication::processEvents();
      const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
      worst = std::max(worst, ms);
      total += ms;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files listed: %d of %d\n", list ? list->count() : -1, count);
    std::printf("window start with the list filled: %.0f ms\n", startMs);
    std::printf("refill (刷新): mean %.0f ms, worst %.0f ms over %d runs\n", total / runs, worst, runs);
    std::printf("peak memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    form.hide();
    MainForm = nullptr;
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
