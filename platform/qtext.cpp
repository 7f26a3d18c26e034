#include "qtext.h"

#include "codepage.h"

QString toQString(std::string_view cpBytes) { return QString::fromStdString(codepage::toUtf8(cpBytes)); }

std::string fromQString(const QString& text) { return codepage::fromUtf8(text.toStdString()); }
