#include "windowframe.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "common/windowlook.h"
#include "platform/alignlayout.h"
#include "platform/resource.h"

namespace {

constexpr int kBottomHeight = 11;
constexpr int kCornerWidth = 14;
constexpr int kLeftWidth = 10;
constexpr int kRightWidth = 14;

QFrame* makeStrip(QWidget* form, const QString& name, const char* align, const QRect& geometry) {
  auto* strip = new QFrame(form);
  strip->setObjectName(name);
  strip->setFrameShape(QFrame::NoFrame);
  SetColour(strip, QPalette::Window, kStripColour);
  strip->setAutoFillBackground(true);
  strip->setGeometry(geometry);
  strip->setProperty("align", QString::fromLatin1(align));
  return strip;
}

QLabel* makePiece(QWidget* parent, const char* name, const char* align, const QRect& geometry,
                  const char* picture) {
  auto* piece = new QLabel(parent);
  piece->setObjectName(QString::fromLatin1(name));
  resource::showPicture(piece, QString::fromLatin1(picture));
  piece->setGeometry(geometry);
  piece->setProperty("align", QString::fromLatin1(align));
  return piece;
}

}  // namespace

void InstallWindowFrame(QWidget* form, int topHeight, const QString& bottomName) {
  if (!form || form->findChild<QWidget*>(QStringLiteral("PnlTop"), Qt::FindDirectChildrenOnly)) return;
  const int width = form->width();
  const int height = form->height();
  const int middle = std::max(0, height - topHeight - kBottomHeight);

  QFrame* top = makeStrip(form, QStringLiteral("PnlTop"), "top", QRect(0, 0, width, topHeight));
  makePiece(top, "Image4", "left", QRect(0, 0, kCornerWidth, topHeight), ":/pictures/frame-top-left.png");
  makePiece(top, "ImgCenter", "client",
            QRect(kCornerWidth, 0, std::max(0, width - 2 * kCornerWidth), topHeight),
            ":/pictures/frame-top.png");
  makePiece(top, "ImgTopRight", "right", QRect(width - kCornerWidth, 0, kCornerWidth, topHeight),
            ":/pictures/frame-top-right.png");

  QFrame* bottom =
      makeStrip(form, bottomName, "bottom", QRect(0, height - kBottomHeight, width, kBottomHeight));
  makePiece(bottom, "ImgBottomLeft2", "left", QRect(0, 0, kCornerWidth, kBottomHeight),
            ":/pictures/frame-bottom-left.png");
  makePiece(bottom, "ImgBottomLeft", "client",
            QRect(kCornerWidth, 0, std::max(0, width - 2 * kCornerWidth), kBottomHeight),
            ":/pictures/frame-bottom.png");
  makePiece(bottom, "bot", "right", QRect(width - kCornerWidth, 0, kCornerWidth, kBottomHeight),
            ":/pictures/frame-bottom-right.png");

  QLabel* left = makePiece(form, "ImgLeft", "left", QRect(0, topHeight, kLeftWidth, middle),
                           ":/pictures/frame-left.png");
  QLabel* right =
      makePiece(form, "ImgRight", "right", QRect(width - kRightWidth, topHeight, kRightWidth, middle),
                ":/pictures/frame-right.png");

  // Where the form's own content shares an edge with the frame, the earlier child is the
  // outer one: the frame goes first, as it lines the edges.
  for (QWidget* piece : {static_cast<QWidget*>(right), static_cast<QWidget*>(left),
                         static_cast<QWidget*>(bottom), static_cast<QWidget*>(top)})
    piece->lower();

  alignlayout::apply(form);
}
