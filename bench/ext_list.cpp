// Times the folder-tree collection (the extension field split, then the tree walked)
// for trees of 1,000 and 5,000 files against a short extension list and against one of
// 125,001 entries (about 1 MB, as a paste brings it). The collection runs before any
// file of a folder-tree operation is touched and lets no events run, so its time is
// how long the window stands still.
//   bench_ext_list
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "main/batch.h"
#include "main/extfilter.h"
#include "platform/codepage.h"

namespace {

// files spread over folders of 100, half of them .txt, the rest of ten other kinds.
void buildTree(const std::string& root, int files) {
  for (int i = 0; i < files; ++i) {
    const std::string folder = root + "/d" + std::to_string(i / 100);
    if (i % 100 == 0) std::filesystem::create_directories(folder);
    const std::string ext = (i % 2) ? "txt" : "x" + std::to_string(i % 10);
    std::ofstream(folder + "/f" + std::to_string(i) + "." + ext) << "x";
  }
}

double collectMs(const std::string& root, const std::string& extText, std::size_t& collected) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    collected = CollectTree(root + "/", extText).size();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  codepage::setSystemCodePage(codepage::CodePage::Utf8);
  std::string root = (std::filesystem::temp_directory_path() / "zoq-bench-ext-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  std::string longList;
  for (int i = 0; i < 125000; ++i) longList += "e" + std::to_string(i) + ",";
  longList += "txt";
  const std::string shortList = "htm,html,shtml,asp,php,aspx,jsp,txt,js,css";

  std::printf("%8s %10s %10s %12s\n", "files", "entries", "collected", "best of 3");
  for (int files : {1000, 5000}) {
    const std::string tree = root + "/t" + std::to_string(files);
    buildTree(tree, files);
    for (const std::string* list : std::initializer_list<const std::string*>{&shortList, &longList}) {
      std::size_t collected = 0;
      const double ms = collectMs(tree, *list, collected);
      // The collection has just split the list into ExtList.
      std::printf("%8d %10zu %10zu %9.1f ms\n", files, ExtList.size(), collected, ms);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
