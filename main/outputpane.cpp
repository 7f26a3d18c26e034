#include "main/outputpane.h"

#include <QPlainTextEdit>
#include <utility>

#include "platform/memotext.h"

void OutputPane::queueLine(std::string_view line) { m_waiting.emplace_back(line); }

void OutputPane::clear() {
  m_waiting.clear();
  m_memo.clear();
}

void OutputPane::setText(std::string_view bytes) {
  m_waiting.clear();
  SetMemoText(m_memo, bytes);
}

std::string OutputPane::text() {
  flush();
  return MemoText(m_memo);
}

void OutputPane::selectBytes(std::size_t start, std::size_t length) {
  flush();
  SelectMemoBytes(m_memo, start, length);
}

void OutputPane::flush() {
  if (m_waiting.empty()) return;
  const std::vector<std::string> lines = std::exchange(m_waiting, {});
  AddMemoLines(m_memo, lines);
}
