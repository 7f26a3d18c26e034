#pragma once
// A memo's text as the tool handles it: one byte string in the system code page whose
// lines are joined by CR LF, as the platform's memo control gives and takes it.
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;

// What a memo was given from bytes, and the text it showed for them.
struct MemoOrigin {
  std::string bytes;  // up to the first NUL, every line break made CR LF
  QString shown;
};

// The memo's whole text up to its first NUL, lines joined by CR LF, no line end added
// after the last line. While the memo shows exactly what origin gave it, the text is the
// origin's bytes, also those that the code page could not show. lost as for
// fromControlText.
std::string MemoText(const QPlainTextEdit& memo, const MemoOrigin* origin = nullptr, bool* lost = nullptr);
// Replaces the memo's text by the bytes up to their first NUL; CR LF, a lone CR and a
// lone LF each break a line.
void SetMemoText(QPlainTextEdit& memo, std::string_view bytes);
// The same, giving back what the memo was given.
MemoOrigin LoadMemoText(QPlainTextEdit& memo, std::string_view bytes);
// Adds each line in turn as the memo's line list does: when the text ends with a line
// break (or is empty) the line fills the empty last line and gets its own break,
// otherwise it follows a new break. The caret goes behind the last, so it comes into
// view. One edit: the memo lays out and scrolls once instead of once a line, which is
// what makes a long list of lines slow to add.
void AddMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines);
// Selects the bytes [start, start + length) of MemoText(memo). A boundary that falls
// inside a double-byte character, or between the CR and the LF of a line break, widens
// the selection to the whole characters it touches.
void SelectMemoBytes(QPlainTextEdit& memo, std::size_t start, std::size_t length);
