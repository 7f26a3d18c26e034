#pragma once
// Conversion between the code-page byte strings of the tool and the QStrings of widgets.
#include <QString>
#include <string>
#include <string_view>

QString toQString(std::string_view cpBytes);
std::string fromQString(const QString& text);
