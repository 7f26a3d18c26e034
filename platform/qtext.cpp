#include "qtext.h"

#include "codepage.h"

QString toQString(std::string_view cpBytes) { return QString::fromStdString(codepage::toUtf8(cpBytes)); }

std::string fromQString(const QString& text) { return codepage::fromUtf8(text.toStdString()); }

std::string fromControlText(const QString& text, bool* lost) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  const QStringView shown = QStringView(text).left(nul < 0 ? text.size() : nul);
  // A lone surrogate has no form in any code page; the UTF-8 encoder would hide it.
  if (lost && !shown.isValidUtf16()) *lost = true;
  return codepage::fromUtf8(shown.toUtf8().toStdString(), codepage::systemCodePage(), lost);
}
