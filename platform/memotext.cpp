#include "memotext.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "codepage.h"
#include "qtext.h"

namespace {

// The document's characters as they stand, block breaks as "\n". toPlainText() would
// also turn no-break spaces into blanks, which a find text must not lose.
QString RawText(const QPlainTextEdit& memo) {
  QString text = memo.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

QString WithLineBreaks(std::string_view bytes) {
  QString text = toQString(bytes.substr(0, bytes.find('\0')));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// CR LF where the text has a block break; neither byte can be part of a double-byte
// character, so the replacement works on the converted bytes.
std::string JoinWithCrLf(std::string bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A line as the memo's line list adds it: into an empty last line with its own break,
// otherwise behind a new break.
void AppendLine(QTextCursor& cursor, std::string_view line) {
  const QString text = WithLineBreaks(line);
  cursor.insertText(cursor.block().text().isEmpty() ? text + QLatin1Char('\n') : QLatin1Char('\n') + text);
}

// The bytes up to their first NUL with each CR LF, lone CR and lone LF made CR LF, as
// WithLineBreaks and JoinWithCrLf give them back; neither byte can be part of a
// double-byte character.
std::string WithCrLf(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      out += bytes[i];
      continue;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    out += "\r\n";
  }
  return out;
}

}  // namespace

std::string MemoText(const QPlainTextEdit& memo, const MemoOrigin* origin, bool* lost) {
  QString text = RawText(memo);
  if (origin && text == origin->shown) return origin->bytes;
  return JoinWithCrLf(fromControlText(text, lost));
}

void SetMemoText(QPlainTextEdit& memo, std::string_view bytes) { memo.setPlainText(WithLineBreaks(bytes)); }

MemoOrigin LoadMemoText(QPlainTextEdit& memo, std::string_view bytes) {
  SetMemoText(memo, bytes);
  return {WithCrLf(bytes), RawText(memo)};
}

void AddMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  QTextCursor cursor(memo.document());
  cursor.movePosition(QTextCursor::End);
  // Inside an edit block the document reports one change at its end, so the layout
  // and the scroll to the caret happen once for all the lines.
  cursor.beginEditBlock();
  for (const std::string& line : lines) AppendLine(cursor, line);
  cursor.endEditBlock();
  memo.setTextCursor(cursor);
}

void SelectMemoBytes(QPlainTextEdit& memo, std::size_t start, std::size_t length) {
  const QString text = RawText(memo);
  const std::string bytes = JoinWithCrLf(fromQString(text));
  const codepage::CodePage cp = codepage::systemCodePage();
  const std::size_t end = start + length;
  // Walk the characters and their bytes side by side: a line break is one character of
  // two bytes, every other character as many bytes as the code page gives it.
  int from = -1;
  int to = -1;
  std::size_t b = 0;
  int i = 0;
  while (i < text.size() && b < bytes.size()) {
    const int units =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    const std::size_t n = text.at(i) == QLatin1Char('\n') ? 2 : codepage::charLength(cp, bytes, b);
    if (from < 0 && start < b + n) from = i;
    if (to < 0 && end <= b) to = i;
    if (to < 0 && end < b + n) to = i + units;
    if (from >= 0 && to >= 0) break;
    b += n;
    i += units;
  }
  if (from < 0) from = static_cast<int>(text.size());
  if (to < 0) to = static_cast<int>(text.size());
  if (to < from) to = from;
  QTextCursor cursor(memo.document());
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  memo.setTextCursor(cursor);
}
