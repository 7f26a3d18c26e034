#include "common/windowlook.h"

#include <QWidget>
#include <utility>

namespace {

// The first family that the machine has is drawn, so the Windows names come first.
QFont withFamilies(QFont font, const QStringList& families, int px) {
  font.setFamilies(families);
  font.setPixelSize(px);
  return font;
}

}  // namespace

QFont SongTi(int px, QFont base) {
  return withFamilies(std::move(base),
                      {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("AR PL UMing CN"),
                       QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")},
                      px);
}

QFont HeiTi(int px) {
  return withFamilies(QFont(),
                      {QStringLiteral("SimHei"), QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC"),
                       QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                       QStringLiteral("WenQuanYi Micro Hei")},
                      px);
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}
