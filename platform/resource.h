#pragma once
// The program's built-in resources (the Qt resource system) and its pictures.
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

class QLabel;

namespace resource {

// The bytes of the resource `name` in the folder `type`, both matched without regard
// to case: ("toolbuttons", "bmp") finds ":/BMP/TOOLBUTTONS". Empty when there is no
// such resource or it cannot be read.
QByteArray find(const QString& name, const QString& type);

// The bytes of the resource at `path` (":/pictures/about.jpg"); empty when missing.
QByteArray read(const QString& path);

// A picture from its bytes: JPEG through libjpeg, any other format through Qt's own
// readers. A null image when the bytes are no picture.
QImage decodePicture(const QByteArray& bytes);

// The picture at `path`, decoded as above; null when missing or unreadable.
QImage picture(const QString& path);
QPixmap pixmap(const QString& path);

// Shows the picture at `path` in `label` the way the windows draw pictures: at its
// natural size from the label's top-left corner, cut off at the label's edge, never
// deciding the label's size. A missing picture leaves the label empty.
void showPicture(QLabel* label, const QString& path);

}  // namespace resource
