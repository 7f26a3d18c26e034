#pragma once
// Sample texts and folder trees for the benchmarks: UTF-8 Chinese and ASCII lines, LF
// and CR LF files, with the texts of the three benchmark pairs in most files.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

// The three pairs that the benchmarks replace; the third find text spans two lines,
// written with CR LF as a memo gives it.
const std::array<std::pair<std::string, std::string>, 3>& BenchPairs();
// The same substitutions as one perl program, for perl -0pi.
std::string BenchPerlProgram();
// The extensions of the files that the tree replacement collects.
inline constexpr const char* BenchExtensions = "htm,html,txt,js,css";

// About size bytes of text; the same seed gives the same text.
std::string MakeBenchText(std::size_t size, bool crlf, bool withMatches, std::uint32_t seed);

struct TreeShape {
  int files = 10000;
  std::size_t totalBytes = 300u << 20;
  std::size_t largestBytes = 2u << 20;
};

struct TreeStats {
  int files = 0;        // all files written, listed or not
  int listedFiles = 0;  // files whose extension the tree replacement collects
  std::size_t bytes = 0;
  std::size_t largest = 0;
};

// Writes a tree of nested folders under root (created): files from 200 bytes to
// shape.largestBytes, most of them listed, a few pictures and unlisted files.
TreeStats BuildBenchTree(const std::string& root, const TreeShape& shape, std::uint32_t seed);
