/*
 * Records message boxes through a hook and runs Qt's event loop by hand, so that a test can wait
 * on the thread that owns its windows. The waits run events in short slices with a sleep between
 * them.
 */
#include "guitest.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QThread>
#include <QWidget>

MessageRecorder::MessageRecorder(bool answer) : m_answer(answer) {
  msgbox::setHook([this](msgbox::Kind kind, const QString& text, const QString& caption) {
    m_boxes.push_back({kind, text, caption});
    return m_answer;
  });
}

// The hook holds this object's address, so it must go with it. No earlier hook is put back, so
// recorders must not overlap.
MessageRecorder::~MessageRecorder() { msgbox::setHook(nullptr); }

QString MessageRecorder::texts() const {
  QStringList out;
  for (const Box& b : m_boxes) out << b.text;
  return out.join('\n');
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    // One last look, as pred may have come true since the loop's test.
    if (t.elapsed() > timeoutMs) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

bool waitForOuterSize(const QWidget* window, const QSize& outer) {
  return waitUntil([&] { return window->frameGeometry().size() == outer; });
}

void pumpEvents(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

bool drawsButtonFace(QWidget* button) {
  const QImage face = button->grab().toImage();
  const QColor behind = button->parentWidget()->palette().color(QPalette::Window);
  int drawn = 0;
  // Counts the rows of column 0 that differ: a face 20 rows high needs at least 11.
  for (int y = 0; y < face.height(); ++y) drawn += face.pixelColor(0, y) != behind;
  return drawn > face.height() / 2;
}
