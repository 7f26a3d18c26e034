#pragma once
// Conversion between the code-page byte strings of the tool and the QStrings of widgets.
#include <QString>
#include <string>
#include <string_view>

QString toQString(std::string_view cpBytes);
std::string fromQString(const QString& text);
// A control's text as the platform's controls give it: up to its first NUL, which a
// paste can bring into a memo or a one-line field. lost, when given, is set true when
// a character had no form in the code page and became "?".
std::string fromControlText(const QString& text, bool* lost = nullptr);
