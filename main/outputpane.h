#pragma once
// The main window's output pane: the memo that shows a file's text or a batch's lines.
// A batch's lines wait here and reach the memo in one edit: a line at a time, the memo's
// layout would cost more than the files. Every read and every replacement of the memo's
// text goes through this class, so the waiting lines always come first.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;

class OutputPane final {
 public:
  explicit OutputPane(QPlainTextEdit& memo) : m_memo(memo) {}
  OutputPane(const OutputPane&) = delete;
  OutputPane& operator=(const OutputPane&) = delete;

  // Waits for the next flush.
  void queueLine(std::string_view line);
  // Drops the waiting lines with the text.
  void clear();
  // Replaces the text, the waiting lines with it.
  void setText(std::string_view bytes);
  // The whole text, code-page bytes with CR LF line ends, waiting lines included.
  std::string text();
  // Selects bytes of text(), as SelectMemoBytes does.
  void selectBytes(std::size_t start, std::size_t length);
  // The one place where waiting lines reach the memo.
  void flush();

 private:
  QPlainTextEdit& m_memo;
  std::vector<std::string> m_waiting;
};
