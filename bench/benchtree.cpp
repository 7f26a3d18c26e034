/*
 * Builds the inputs that the benchmarks measure: the three find and replace pairs, a perl program
 * for the same substitutions, and files that contain those find texts. BuildBenchTree picks each
 * file's folder, extension and line end from its index, draws most sizes from one random stream,
 * and gets the contents from MakeBenchText. The pairs, the perl program and the match lines spell
 * out the same texts separately, so a change to one must be made in all three.
 */
#include "benchtree.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

const std::array<std::pair<std::string, std::string>, 3>& BenchPairs() {
  static const std::array<std::pair<std::string, std::string>, 3> pairs = {{
      {"http://old.example.com", "https://new.example.org"},
      {"旧公司名称", "新公司名称有限公司"},
      {"<!-- begin -->\r\n<div class=\"ad\">", "<div class=\"clean\">"},
  }};
  return pairs;
}

std::string BenchPerlProgram() {
  // The optional \r lets the third substitution match in LF and CR LF files alike, and \Q...\E
  // keeps the dots of the address literal.
  return "s/\\Qhttp:\\/\\/old.example.com\\E/https:\\/\\/new.example.org/g;\n"
         "s/旧公司名称/新公司名称有限公司/g;\n"
         "s/<!-- begin -->\\r?\\n<div class=\"ad\">/<div class=\"clean\">/g;\n";
}

namespace {

const char* const kAsciiLines[] = {
    "<p>The quick brown fox jumps over the lazy dog, again and again.</p>",
    "  var total = items.reduce(function (a, b) { return a + b; }, 0);",
    "body { margin: 0; padding: 0; font-family: sans-serif; }",
    "<a href=\"/index.html\">Home</a> | <a href=\"/about.html\">About</a>",
    "",
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.",
};
const char* const kChineseLines[] = {
    "这是一个用于测试批量替换的中文段落，包含常见的汉字和标点符号。",
    "<p>欢迎访问我们的网站，了解更多产品和服务信息。</p>",
    "文本批量处理工具可以一次修改许多文件，节省大量时间。",
    "<li>联系我们：电话、邮件或者在线留言。</li>",
};
const char* const kMatchLines[] = {
    "<a href=\"http://old.example.com/page.html\">link</a>",
    "<p>版权所有 旧公司名称 保留一切权利。</p>",
    "<!-- begin -->\n<div class=\"ad\">",
};

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string MakeBenchText(std::size_t size, bool crlf, bool withMatches, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, 99);
  const char* lineEnd = crlf ? "\r\n" : "\n";
  std::string text;
  text.reserve(size + 256);
  while (text.size() < size) {
    const int r = pick(rng);
    std::string_view line;
    // About 6 lines in 100 carry a find text, each of the three equally often: r = 0 and r = 3
    // both give the first.
    if (withMatches && r < 6) {
      line = kMatchLines[r % 3];
    } else if (r < 50) {
      line = kAsciiLines[r % std::size(kAsciiLines)];
    } else {
      line = kChineseLines[r % std::size(kChineseLines)];
    }
    // The third match line holds a line feed of its own; writing it as lineEnd gives the break
    // inside the find text the same form as the file's other breaks.
    for (char c : line) {
      if (c == '\n') {
        text += lineEnd;
      } else {
        text += c;
      }
    }
    text += lineEnd;
  }
  return text;
}

TreeStats BuildBenchTree(const std::string& root, const TreeShape& shape, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // A few files at the largest size, the rest spread evenly on a log scale from 200
  // bytes to the size that brings the total near the target.
  const int large = std::max(1, shape.files / 250);
  const std::size_t largeTotal = static_cast<std::size_t>(large) * shape.largestBytes;
  const std::size_t restTarget =
      shape.totalBytes > largeTotal ? shape.totalBytes - largeTotal : shape.files * 200;
  const double restMean = static_cast<double>(restTarget) / std::max(1, shape.files - large);
  // Mean of a log-uniform size on [200, top] is (top - 200) / ln(top / 200): solve for top.
  double top = 400;
  // With the default shape, 40 large files take 80 MiB, the other 9,960 need a mean of about
  // 23,160 bytes, and the loop stops with top near 160,000.
  while (top < static_cast<double>(shape.largestBytes) && (top - 200) / std::log(top / 200) < restMean)
    top *= 1.05;

  const char* const listed[] = {".htm", ".html", ".txt", ".js", ".css", ".HTM"};
  TreeStats stats;
  fs::create_directories(root);
  for (int i = 0; i < shape.files; ++i) {
    // Folders three levels deep at most, with capitals and blanks in some names.
    fs::path folder = fs::path(root) / ("Site " + std::to_string(i % 37));
    if (i % 3 != 0) folder /= "pages" + std::to_string(i % 11);
    if (i % 7 == 0) folder /= "Deep.dir";
    fs::create_directories(folder);

    // Index 5 of a block of 250 is never a .png or .dat and always gets match lines, so the large
    // files all give the replacement work to do.
    std::size_t size = i % 250 == 5 && i / 250 < large
                           ? shape.largestBytes
                           : static_cast<std::size_t>(200 * std::pow(top / 200, unit(rng)));
    std::string ext;
    const int kind = i % 50;
    if (kind == 0) {
      ext = ".png";
    } else if (kind == 1) {
      ext = ".dat";
    } else {
      ext = listed[i % std::size(listed)];
      ++stats.listedFiles;
    }
    // Parity also ties line ends to extensions: listed .htm, .txt and .css files get CR LF, while
    // .html, .js and .HTM get LF.
    const bool crlf = i % 2 == 0;
    const bool withMatches = i % 10 != 0;
    const std::string text = MakeBenchText(size, crlf, withMatches, seed + static_cast<std::uint32_t>(i));
    // The tree rename benchmark replaces "file" in names, so the folder names above must stay free
    // of that text.
    writeFile(folder / ("file" + std::to_string(i) + ext), text);
    ++stats.files;
    stats.bytes += text.size();
    stats.largest = std::max(stats.largest, text.size());
  }
  return stats;
}
