// Times the folder-tree operations over a generated tree: the replacement with backups
// off and on, the restore after it and the tree rename, against cp -r of the same tree
// and perl -0pi with the same three substitutions, in rounds that each start from a
// fresh copy of the same tree. Prints a table per round and one of medians over the
// rounds, with peak memory and the longest time the window went without running events.
//   bench_tree_replace [--runs N] [--small] [--files N] [--mb M] [--largest-kb K]
//                      [--dir D] [--driver window|engine] [--keep]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchtree.h"
#include "main/batch.h"
#include "platform/codepage.h"
#include "treedriver.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  TreeShape shape;
  int runs = 1;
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
    if (arg == "--runs") {
      o.runs = std::stoi(value());
      if (o.runs < 1) throw std::invalid_argument("--runs needs a number of at least 1");
    } else if (arg == "--small") {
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

// One timed step. The figures that do not apply to it stay negative.
struct Timing {
  double wall = 0;
  double user = 0;  // CPU time of this process and of the programs it waited for
  double system = 0;
  double peakMb = -1;  // the process's peak resident memory during the step
  double lines = -1;   // output lines the step left in the pane
  double gapMs = -1;   // the longest time without an event run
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

double maxrssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The highest peak read so far: a restart of the peak lowers maxrss too.
double peakSeenMb = 0;

// The peak over the whole process since it started.
double processPeakMb() { return peakSeenMb = std::max(peakSeenMb, maxrssMb()); }

// Starts the kernel's peak resident memory of this process over from what it holds
// now, so that the peak read after a step is the step's own; false where the kernel
// does not allow it.
bool restartPeak() {
  processPeakMb();
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

double peakSinceRestartMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      const double peak = std::stod(line.substr(6)) / 1024.0;
      peakSeenMb = std::max(peakSeenMb, peak);
      return peak;
    }
  }
  return -1;
}

// Files directly in folder, or in its whole tree, whose names begin with prefix.
int countFiles(const std::string& folder, bool wholeTree, const std::string& prefix) {
  int count = 0;
  auto counts = [&](const fs::directory_entry& entry) {
    return entry.is_regular_file() && entry.path().filename().string().starts_with(prefix);
  };
  if (wholeTree) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) count += counts(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(folder)) count += counts(entry);
  }
  return count;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each figure of the timings taken apart.
Timing medianTiming(const std::vector<Timing>& timings) {
  auto of = [&](double Timing::*field) {
    std::vector<double> values;
    for (const Timing& t : timings) values.push_back(t.*field);
    return median(values);
  };
  Timing m;
  for (double Timing::*field :
       {&Timing::wall, &Timing::user, &Timing::system, &Timing::peakMb, &Timing::lines, &Timing::gapMs})
    m.*field = of(field);
  return m;
}

enum Figure { kCopy, kRemove, kReplaceOff, kReplaceOn, kRestore, kRename, kPerl, kFigures };
const char* const kFigureNames[kFigures] = {
    "cp -r",       "rm -rf (apart)", "replace, backups off", "replace, backups on", "restore folder",
    "tree rename", "perl -0pi",
};

struct Row {
  Timing t;
  double xCopy = 0;  // wall time against the same round's cp -r
  double xPerl = 0;  // and its perl -0pi
};
using Table = std::array<Row, kFigures>;

Table tableOfRound(const std::array<Timing, kFigures>& round) {
  Table table;
  for (int f = 0; f < kFigures; ++f) {
    table[f].t = round[f];
    table[f].xCopy = round[f].wall / round[kCopy].wall;
    table[f].xPerl = round[f].wall / round[kPerl].wall;
  }
  return table;
}

// Every figure the median of its values over the rounds; the ratios too, so each one
// still compares figures of one round.
Table medianTable(const std::vector<Table>& tables) {
  Table m;
  for (int f = 0; f < kFigures; ++f) {
    std::vector<Timing> timings;
    std::vector<double> xCopy, xPerl;
    for (const Table& t : tables) {
      timings.push_back(t[f].t);
      xCopy.push_back(t[f].xCopy);
      xPerl.push_back(t[f].xPerl);
    }
    m[f] = {medianTiming(timings), median(xCopy), median(xPerl)};
  }
  return m;
}

std::string cell(double value, const char* format) {
  if (value < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void printTable(const std::string& title, const Table& table) {
  std::printf("\n%s\n", title.c_str());
  std::printf("%-21s %8s %8s %8s %8s %8s %7s %7s %8s\n", "", "wall s", "user s", "sys s", "x cp -r", "x perl",
              "lines", "gap ms", "peak MB");
  for (int f = 0; f < kFigures; ++f) {
    const Row& r = table[f];
    std::printf("%-21s %8.3f %8.3f %8.3f %8.2f %8.2f %7s %7s %8s\n", kFigureNames[f], r.t.wall, r.t.user,
                r.t.system, r.xCopy, r.xPerl, cell(r.t.lines, "%.0f").c_str(),
                cell(r.t.gapMs, "%.0f").c_str(), cell(r.t.peakMb, "%.1f").c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = parseOptions(argc, argv);
    codepage::setSystemCodePage(codepage::CodePage::Utf8);
    auto driver = MakeTreeDriver(options.driver);
    if (!driver) throw std::invalid_argument("no driver named " + options.driver);
    if (options.dir.empty()) {
      std::string pattern = (fs::temp_directory_path() / "zoq-bench-XXXXXX").string();
      if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
      options.dir = pattern;
    }
    const std::string pristine = options.dir + "/pristine";
    const std::string run = options.dir + "/run";
    const std::string backup = options.dir + "/bak";

    // The rename moves every file from "file<n>" to "doc<n>"; a folder part holding the
    // old text would point the moves at folders that do not exist.
    const std::string oldName = "file";
    if (run.find(oldName) != std::string::npos)
      throw std::invalid_argument("the folder of the trees must not hold \"" + oldName + "\" in its path");

    std::printf("building the tree in %s ...\n", options.dir.c_str());
    const TreeStats stats = BuildBenchTree(pristine, options.shape, 20240601);
    std::printf("tree: %d files (%d listed), %.1f MB, largest file %.2f MB\n", stats.files, stats.listedFiles,
                stats.bytes / 1048576.0, stats.largest / 1048576.0);
    std::printf("driver: %s; %d round%s, each from a fresh copy of the same tree\n", driver->name(),
                options.runs, options.runs == 1 ? "" : "s");

    const std::string listFile = options.dir + "/perl-files";
    const std::string program = options.dir + "/subst.pl";
    std::ofstream(program, std::ios::binary) << BenchPerlProgram();

    TreeJob job;
    job.sourceFolder = run;
    job.extensions = BenchExtensions;
    job.pairs = BenchPairs();
    job.oldFileName = oldName;
    job.newFileName = "doc";
    TreeJob backupJob = job;
    backupJob.backupFolder = backup;

    const bool peakPerStep = restartPeak();
    std::vector<Table> tables;
    for (int round = 1; round <= options.runs; ++round) {
      // Nothing written by an earlier step is still waiting for the disk when a step
      // starts, so no step pays for another's writes.
      std::vector<Timing> copies, removals;
      auto freshCopy = [&] {
        removals.push_back(measure([&] { shell("rm -rf " + shellQuoted(run) + " " + shellQuoted(backup)); }));
        ::sync();
        copies.push_back(measure([&] { shell("cp -r " + shellQuoted(pristine) + " " + shellQuoted(run)); }));
        ::sync();
      };
      auto step = [&](TreeOperation operation, const TreeJob& j, const char* what) {
        driver->prepare(j);
        ::sync();
        if (peakPerStep) restartPeak();
        bool done = false;
        Timing t = measure([&] { done = driver->run(operation); });
        if (!done) throw std::runtime_error(std::string(what) + " did not reach its end");
        if (peakPerStep) t.peakMb = peakSinceRestartMb();
        t.lines = driver->lines();
        t.gapMs = driver->longestEventGap() * 1000;
        return t;
      };

      std::array<Timing, kFigures> figures;
      freshCopy();
      figures[kReplaceOff] = step(TreeOperation::Replace, job, "the replacement");
      freshCopy();
      figures[kReplaceOn] = step(TreeOperation::Replace, backupJob, "the replacement with backups");
      // The restore copies the backup copies of that batch back over the same tree.
      figures[kRestore] = step(TreeOperation::Restore, backupJob, "the restore");
      // Whatever the pane says, a copy not written back or a file not moved shows on disk.
      if (countFiles(run, false, "") != stats.listedFiles)
        throw std::runtime_error("the restore did not write every backup copy");
      freshCopy();
      figures[kRename] = step(TreeOperation::Rename, job, "the tree rename");
      if (countFiles(run, true, job.newFileName) != stats.listedFiles)
        throw std::runtime_error("the tree rename did not move every listed file");
      freshCopy();
      {
        std::ofstream list(listFile, std::ios::binary);
        for (const CollectedFile& f : CollectTree(run + "/", BenchExtensions)) list << f.realPath << '\0';
      }
      figures[kPerl] = measure(
          [&] { shell("xargs -0 -a " + shellQuoted(listFile) + " perl -0pi " + shellQuoted(program)); });
      figures[kCopy] = medianTiming(copies);
      figures[kRemove] = medianTiming(removals);

      tables.push_back(tableOfRound(figures));
      printTable("round " + std::to_string(round) + " of " + std::to_string(options.runs) +
                     " (cp -r and rm -rf: " + std::to_string(copies.size()) + " copies this round, median)",
                 tables.back());
      std::fflush(stdout);
    }
    printTable("medians over " + std::to_string(options.runs) + " round" + (options.runs == 1 ? "" : "s"),
               medianTable(tables));

    std::printf(
        "\nx cp -r, x perl: wall time against the cp -r (the copy alone) and perl -0pi of the same round\n");
    std::printf(
        "gap ms: the longest time without an event run of the window%s\n",
        options.driver == "engine" ? " (engine: between two of the loop's offers to run events)" : "");
    std::printf("peak MB: the process's peak resident memory during the step%s\n",
                peakPerStep ? "" : " (not available: /proc/self/clear_refs cannot be written)");
    std::printf(
        "peak memory of the whole process from its start, the tree building included (getrusage "
        "maxrss): %.1f MB\n",
        processPeakMb());
    std::printf("largest file %.2f MB: target 200 MB + 4 x largest file = %.1f MB\n",
                stats.largest / 1048576.0, 200.0 + 4.0 * stats.largest / 1048576.0);
    if (!options.keep) shell("rm -rf " + shellQuoted(options.dir));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_tree_replace: %s\n", e.what());
    return 1;
  }
}
