#pragma once
// JPEG decoding through libjpeg.
#include <QByteArray>
#include <QImage>

namespace jpeg {

// True when bytes begin with a JPEG start-of-image marker.
bool looksLikeJpeg(const QByteArray& bytes);

// Decodes a JPEG file held in memory: RGB pictures become Format_RGB888, greyscale
// ones Format_Grayscale8, CMYK ones Format_RGB888. Damaged, truncated or oversized
// data gives a null image; nothing is reported.
QImage decode(const QByteArray& bytes);

}  // namespace jpeg
