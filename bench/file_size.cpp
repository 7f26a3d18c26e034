// Time per megabyte of one file through the work text: load, the three pairs, save.
// Flat figures across the sizes mean the work grows linearly with the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchtree.h"
#include "main/pattern.h"
#include "main/textmatch.h"
#include "main/worktext.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMegabyte = 1u << 20;

// A file of the given size in a fresh folder, removed at the end.
class SampleFile final {
 public:
  SampleFile(std::size_t megabytes, bool crlf) {
    std::string pattern = (fs::temp_directory_path() / "zoq-bench-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in this buffer, so pattern holds the real folder
    // path afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    m_dir = pattern;
    m_text = MakeBenchText(megabytes * kMegabyte, crlf, true, 7);
    std::ofstream(source(), std::ios::binary)
        .write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
  }
  ~SampleFile() { fs::remove_all(m_dir); }
  std::string source() const { return m_dir + "/source.htm"; }
  std::string target() const { return m_dir + "/target.htm"; }
  const std::string& text() const { return m_text; }

 private:
  std::string m_dir;
  std::string m_text;
};

// Reports the throughput and, as a counter, milliseconds per megabyte. The library multiplies the
// value by the iterations, divides by the time and then inverts the result. For 10 MB at 50 ms an
// iteration, 0.01 / 0.05 s = 0.2, which inverts to 5 ms/MB.
void setRate(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["ms/MB"] =
      benchmark::Counter(static_cast<double>(bytes) / kMegabyte / 1000.0,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReplaceOneFile(benchmark::State& state) {
  // The setting is global and must precede the load, because the sample and the pairs are UTF-8.
  // The other two benchmarks pass their code page as an argument instead.
  codepage::setSystemCodePage(codepage::CodePage::Utf8);
  const SampleFile file(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    // Removing the previous target outside the timing makes every iteration save to a new file
    // without charging for the removal.
    state.PauseTiming();
    fs::remove(file.target());
    state.ResumeTiming();
    WorkText work;
    if (!work.load(file.source())) state.SkipWithError("sample holds a NUL byte");
    for (const auto& [find, repl] : BenchPairs()) ReplaceInWorkText(work, find, repl);
    work.save(file.target());
  }
  setRate(state, file.text().size());
}

void BM_PatternOneText(benchmark::State& state) {
  // The file on disk is not read here: only the search over the text in memory is timed, always
  // with CR LF line ends.
  const SampleFile file(static_cast<std::size_t>(state.range(0)), true);
  for (auto _ : state) {
    Replaced result = ReplaceKeyPattern(file.text(), "<!--#key#-->", "", codepage::CodePage::Utf8);
    benchmark::DoNotOptimize(result.text.data());
  }
  setRate(state, file.text().size());
}

// GBK text where nearly every byte starts a candidate match that lies on a second byte.
void BM_GbkCandidates(benchmark::State& state) {
  std::string text;
  // The bytes run B0 A1 B0 A1, so the find text A1 B0 turns up at offsets 1, 3, 5 and so on, each
  // time straddling two characters.
  for (std::size_t i = 0; text.size() < static_cast<std::size_t>(state.range(0)) * kMegabyte; ++i)
    text += "\xB0\xA1";
  for (auto _ : state) {
    Replaced result = ReplaceMatches(text, "\xA1\xB0", "x", codepage::CodePage::Gbk);
    benchmark::DoNotOptimize(result.text.data());
  }
  setRate(state, text.size());
}

}  // namespace

// The first argument is the size and the second the line end, which gives eight runs. Real time is
// used so that waiting for the disk counts in the rates.
BENCHMARK(BM_ReplaceOneFile)
    ->ArgsProduct({{1, 10, 50, 200}, {0, 1}})
    ->ArgNames({"MB", "crlf"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PatternOneText)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("MB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkCandidates)->Arg(1)->Arg(10)->Arg(50)->ArgName("MB")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
