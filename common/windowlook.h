#pragma once
// The fonts and background colours that the tool's windows share.
#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// "宋体" at a character height of px pixels; base gives the font's other properties.
QFont SongTi(int px, QFont base = QFont());
// "黑体" at a character height of px pixels.
QFont HeiTi(int px);

// The background of the windows and of their fields and lists.
inline const QColor kWindowColour(245, 250, 254);
// The background of the frame's strips and of the banner strip.
inline const QColor kStripColour(245, 254, 250);

// Gives the widget this colour for the role, its other colours kept.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
