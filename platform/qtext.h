#pragma once
// Conversion between the byte strings of the tool and the QStrings of widgets. Two
// rules, one for each kind of text:
// - a text (file contents, find and replacement texts, messages) is in the system
//   code page, whatever the locale;
// - a path or a name in one is what the file system holds: bytes, shown as UTF-8,
//   as the file manager and the terminal show them. A byte that is not part of a
//   well-formed UTF-8 character shows as the lone surrogate U+DC00 plus the byte and
//   turns back into that byte, so every name on disk, valid UTF-8 or not, comes back
//   from its shown text with the very bytes it has.
#include <QString>
#include <string>
#include <string_view>

QString toQString(std::string_view cpBytes);
std::string fromQString(const QString& text);
// A control's text as the platform's controls give it: up to its first NUL, which a
// paste can bring into a memo or a one-line field. lost, when given, is set true when
// a character had no form in the code page and became "?".
std::string fromControlText(const QString& text, bool* lost = nullptr);

QString pathToQString(std::string_view pathBytes);
std::string pathFromQString(const QString& text);
