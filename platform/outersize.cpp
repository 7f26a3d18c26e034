/*
 * Sizes a window at once, then shrinks it by its frame when that is known. An event filter retries
 * fit() until a frame appears, then goes away. It is the window's child, so without a frame it
 * lives as long as the window.
 */
#include "outersize.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

class OuterSizeKeeper final : public QObject {
 public:
  OuterSizeKeeper(QWidget* window, QSize outer) : QObject(window), m_window(window), m_outer(outer) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
      case QEvent::UpdateRequest:
        fit();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The frame is known only some time after the window is mapped; each event that
  // may follow that news looks again.
  void fit() {
    if (!m_window->isVisible() || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
      return;
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    // Removed before the resize, whose own Resize event could otherwise enter fit() again.
    m_window->removeEventFilter(this);
    // For 800x600 and a frame adding 2x30, the inner size becomes 798x570.
    m_window->resize(m_outer - frame);
    deleteLater();
  }

  QWidget* m_window;
  QSize m_outer;
};

}  // namespace

void SetOuterSize(QWidget* window, int width, int height) {
  window->resize(width, height);
  new OuterSizeKeeper(window, QSize(width, height));
}
