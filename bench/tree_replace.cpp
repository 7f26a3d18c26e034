// Times the folder-tree replacement over a generated tree against cp -r of the same
// tree and perl -0pi with the same three substitutions, and reports peak memory.
//   bench_tree_replace [--small] [--files N] [--mb M] [--largest-kb K] [--dir D]
//                      [--driver window|engine] [--keep]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "benchtree.h"
#include "main/batch.h"
#include "platform/codepage.h"
#include "replacedriver.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  TreeShape shape;
  std::string dir;
  std::string driver = "window";
  bool keep = false;
};

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--small") {
      o.shape.files = 1000;
      o.shape.totalBytes = 30u << 20;
    } else if (arg == "--files") {
      o.shape.files = std::stoi(value());
    } else if (arg == "--mb") {
      o.shape.totalBytes = std::stoul(value()) << 20;
    } else if (arg == "--largest-kb") {
      o.shape.largestBytes = std::stoul(value()) << 10;
    } else if (arg == "--dir") {
      o.dir = value();
    } else if (arg == "--driver") {
      o.driver = value();
    } else if (arg == "--keep") {
      o.keep = true;
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  return o;
}

std::string shellQuoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

struct Timing {
  double wall = 0;
  double user = 0;  // CPU time of this process and of the programs it waited for
  double system = 0;
};

double cpuSeconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

void addCpu(Timing& t, int who, double sign) {
  rusage usage{};
  getrusage(who, &usage);
  t.user += sign * cpuSeconds(usage.ru_utime);
  t.system += sign * cpuSeconds(usage.ru_stime);
}

Timing measure(const std::function<void()>& work) {
  Timing t;
  addCpu(t, RUSAGE_SELF, -1);
  addCpu(t, RUSAGE_CHILDREN, -1);
  const auto start = std::chrono::steady_clock::now();
  work();
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  addCpu(t, RUSAGE_SELF, 1);
  addCpu(t, RUSAGE_CHILDREN, 1);
  return t;
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = parseOptions(argc, argv);
    codepage::setSystemCodePage(codepage::CodePage::Utf8);
    auto driver = MakeReplaceDriver(options.driver);
    if (!driver) throw std::invalid_argument("no driver named " + options.driver);
    if (options.dir.empty()) {
      std::string pattern = (fs::temp_directory_path() / "zoq-bench-XXXXXX").string();
      if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
      options.dir = pattern;
    }
    const std::string pristine = options.dir + "/pristine";
    const std::string run = options.dir + "/run";
    const std::string backup = options.dir + "/bak";

    std::printf("building the tree in %s ...\n", options.dir.c_str());
    const TreeStats stats = BuildBenchTree(pristine, options.shape, 20240601);
    std::printf("tree: %d files (%d listed), %.1f MB, largest %.2f MB\n", stats.files, stats.listedFiles,
                stats.bytes / 1048576.0, stats.largest / 1048576.0);

    auto freshCopy = [&] {
      shell("rm -rf " + shellQuoted(run) + " " + shellQuoted(backup) + " && cp -r " + shellQuoted(pristine) +
            " " + shellQuoted(run));
    };
    auto job = [&](bool withBackup) {
      TreeJob j;
      j.sourceFolder = run;
      j.extensions = BenchExtensions;
      if (withBackup) j.backupFolder = backup;
      j.pairs = BenchPairs();
      return j;
    };

    freshCopy();  // warms the page cache for every run below
    const Timing cpTime = measure([&] {
      shell("rm -rf " + shellQuoted(run) + " && cp -r " + shellQuoted(pristine) + " " + shellQuoted(run));
    });

    freshCopy();
    bool done = false;
    const Timing offTime = measure([&] { done = driver->run(job(false)); });
    if (!done) throw std::runtime_error("the replacement did not reach its end");
    const int saved = driver->savedFiles();

    freshCopy();
    const Timing onTime = measure([&] { done = driver->run(job(true)); });
    if (!done) throw std::runtime_error("the replacement with backups did not reach its end");
    const double enginePeak = peakMegabytes();

    freshCopy();
    const std::string listFile = options.dir + "/perl-files";
    const std::string program = options.dir + "/subst.pl";
    {
      std::ofstream list(listFile, std::ios::binary);
      for (const CollectedFile& f : CollectTree(run + "/", BenchExtensions)) list << f.realPath << '\0';
      std::ofstream(program, std::ios::binary) << BenchPerlProgram();
    }
    const Timing perlTime = measure(
        [&] { shell("xargs -0 -a " + shellQuoted(listFile) + " perl -0pi " + shellQuoted(program)); });

    std::printf("driver: %s, files saved per run: %d\n", driver->name(), saved);
    std::printf("%-22s %8s %8s %8s %10s %8s\n", "", "wall s", "user s", "sys s", "x cp -r", "x perl");
    auto row = [&](const char* what, const Timing& t) {
      std::printf("%-22s %8.3f %8.3f %8.3f %10.2f %8.2f\n", what, t.wall, t.user, t.system,
                  t.wall / cpTime.wall, t.wall / perlTime.wall);
    };
    row("cp -r", cpTime);
    row("replace, backups off", offTime);
    row("replace, backups on", onTime);
    row("perl -0pi", perlTime);
    std::printf("peak memory %.1f MB (limit 200 MB + 4 x largest file = %.1f MB)\n", enginePeak,
                200.0 + 4.0 * stats.largest / 1048576.0);
    if (!options.keep) shell("rm -rf " + shellQuoted(options.dir));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_tree_replace: %s\n", e.what());
    return 1;
  }
}
