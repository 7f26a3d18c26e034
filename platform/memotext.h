#pragma once
// A memo's text as the tool handles it: one byte string in the system code page whose
// lines are joined by CR LF, as the platform's memo control gives and takes it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;

// The memo's whole text, lines joined by CR LF, no line end added after the last line.
std::string MemoText(const QPlainTextEdit& memo);
// Replaces the memo's text by the bytes up to their first NUL; CR LF, a lone CR and a
// lone LF each break a line.
void SetMemoText(QPlainTextEdit& memo, std::string_view bytes);
// Adds a line as the memo's line list does: when the text ends with a line break (or
// is empty) the line fills the empty last line and gets its own break, otherwise it
// follows a new break. The caret goes behind it, so the line comes into view.
void AddMemoLine(QPlainTextEdit& memo, std::string_view line);
// The same for each line in turn, as one edit: the memo lays out and scrolls once
// instead of once a line, which is what makes a long list of lines slow to add.
void AddMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines);
// Selects the bytes [start, start + length) of MemoText(memo). A boundary that falls
// inside a double-byte character, or between the CR and the LF of a line break, widens
// the selection to the whole characters it touches.
void SelectMemoBytes(QPlainTextEdit& memo, std::size_t start, std::size_t length);
