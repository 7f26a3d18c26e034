#include "resource.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include "jpeg.h"

namespace resource {
namespace {

// The entry of `folder` whose name equals `name` without regard to case, or empty.
QString entryNoCase(const QString& folder, const QString& name, QDir::Filters kind) {
  if (name.isEmpty()) return {};
  const QDir dir(folder);
  for (const QString& entry : dir.entryList(kind | QDir::Hidden | QDir::System))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

}  // namespace

QByteArray read(const QString& path) {
  if (!path.startsWith(QLatin1Char(':'))) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray find(const QString& name, const QString& type) {
  const QString folder = entryNoCase(QStringLiteral(":/"), type, QDir::Dirs | QDir::NoDotAndDotDot);
  if (folder.isEmpty()) return {};
  const QString path = entryNoCase(folder, name, QDir::Files);
  return path.isEmpty() ? QByteArray() : read(path);
}

QImage decodePicture(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  if (jpeg::looksLikeJpeg(bytes)) return jpeg::decode(bytes);
  return QImage::fromData(bytes);
}

QImage picture(const QString& path) { return decodePicture(read(path)); }

QPixmap pixmap(const QString& path) {
  const QImage image = picture(path);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void showPicture(QLabel* label, const QString& path) {
  if (!label) return;
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setScaledContents(false);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  label->setMinimumSize(0, 0);
  const QPixmap shown = pixmap(path);
  if (shown.isNull())
    label->clear();
  else
    label->setPixmap(shown);
}

}  // namespace resource
