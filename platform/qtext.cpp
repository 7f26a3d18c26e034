#include "qtext.h"

#include "codepage.h"

QString toQString(std::string_view cpBytes) { return QString::fromStdString(codepage::toUtf8(cpBytes)); }

std::string fromQString(const QString& text) { return codepage::fromUtf8(text.toStdString()); }

namespace {

// A control shows its text up to the first NUL, which a paste can bring in.
QStringView upToNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return QStringView(text).left(nul < 0 ? text.size() : nul);
}

// Surrogates never come from well-formed UTF-8, so these stand for raw bytes alone.
constexpr char16_t kRawByteBase = 0xDC00;

bool isRawByte(char16_t unit) { return unit >= kRawByteBase + 0x80 && unit <= kRawByteBase + 0xFF; }

}  // namespace

std::string fromControlText(const QString& text, bool* lost) {
  const QStringView shown = upToNul(text);
  // A lone surrogate has no form in any code page; the UTF-8 encoder would hide it.
  if (lost && !shown.isValidUtf16()) *lost = true;
  return codepage::fromUtf8(shown.toUtf8().toStdString(), codepage::systemCodePage(), lost);
}

QString pathToQString(std::string_view pathBytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(pathBytes.size()));
  std::size_t pos = 0;
  while (pos < pathBytes.size()) {
    // Runs of well-formed characters go through the toolkit's decoder in one piece.
    std::size_t end = pos;
    while (end < pathBytes.size()) {
      const std::size_t len = codepage::utf8CharLength(pathBytes, end);
      if (len == 0) break;
      end += len;
    }
    out += QString::fromUtf8(pathBytes.data() + pos, static_cast<qsizetype>(end - pos));
    if (end < pathBytes.size()) {
      out += QChar(static_cast<char16_t>(kRawByteBase + static_cast<unsigned char>(pathBytes[end])));
      ++end;
    }
    pos = end;
  }
  return out;
}

std::string pathFromQString(const QString& field) {
  const QStringView text = upToNul(field);
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = pos;
    while (end < text.size() && !isRawByte(text[end].unicode())) ++end;
    // A lone surrogate that stands for no byte (typed or pasted) becomes "?", as
    // the toolkit's encoder makes it.
    out += text.mid(pos, end - pos).toUtf8().toStdString();
    if (end < text.size()) out += static_cast<char>(text[end].unicode() - kRawByteBase);
    pos = end + 1;
  }
  return out;
}
