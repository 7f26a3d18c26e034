#pragma once
// A BatchHost for the tests of the batch loops.
#include <algorithm>
#include <array>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "main/batch.h"
#include "platform/codepage.h"

// Records every call of the loop in order, with the temporary folder written as "T"
// and texts shown in UTF-8.
class RecordingHost final : public BatchHost {
 public:
  explicit RecordingHost(std::string root) : m_root(std::move(root)) {}

  struct Item {
    std::string text;
    bool selected;
  };
  std::array<std::string, 4> find;  // pairs 1 to 3
  std::array<std::string, 4> repl;
  std::array<bool, 4> representable{true, true, true, true};
  std::vector<Item> items;
  std::function<void()> onEvents;
  int failFindAtPair = 0;            // findText throws for this pair
  std::function<void()> onFindText;  // runs first in every findText

  std::string findText(int pair) override {
    if (onFindText) onFindText();
    if (pair == failFindAtPair) throw std::runtime_error("memo gone");
    return find.at(pair);
  }
  std::string replaceText(int pair) override { return repl.at(pair); }
  bool pairRepresentable(int pair) override { return representable.at(pair); }
  int itemCount() override { return static_cast<int>(items.size()); }
  bool itemSelected(int index) override { return index < itemCount() && items[index].selected; }
  std::string itemText(int index) override { return index < itemCount() ? items[index].text : ""; }
  void progressStep() override { ++steps; }
  void addOutputLine(std::string_view line) override { record("line " + shown(line)); }
  void clearOutput() override { record("clear"); }
  void setStatus(std::string_view text) override { record("status " + shown(text)); }
  void processEvents() override {
    ++eventRuns;
    if (onEvents) onEvents();
  }

  std::string log;
  int steps = 0;
  int eventRuns = 0;

  // The output lines alone, sorted, for batches whose order is the file system's.
  std::string sortedLines() const {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("line ", 0) == 0) lines.push_back(l);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }

 private:
  std::string shown(std::string_view bytes) const {
    std::string text = codepage::toUtf8(bytes);
    for (std::size_t at; (at = text.find(m_root)) != std::string::npos;) text.replace(at, m_root.size(), "T");
    return text;
  }
  void record(const std::string& entry) { log += entry + "\n"; }
  std::string m_root;
};

// The end status that the window shows for the batch's result, in UTF-8.
inline std::string ShownEndStatus(const BatchResult& result) {
  return codepage::toUtf8(EndStatus(BatchDoneStatus, BatchFailedStatus, result.failed));
}
