#pragma once
// Helpers for window tests under the offscreen platform.
#include <QString>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/msgbox.h"

// Records every message box instead of showing it; Yes/No questions get `answer`.
class MessageRecorder final {
 public:
  struct Box {
    msgbox::Kind kind;
    QString text;
    QString caption;
  };
  explicit MessageRecorder(bool answer = true);
  ~MessageRecorder();
  void setAnswer(bool answer) { m_answer = answer; }
  const std::vector<Box>& boxes() const { return m_boxes; }
  // The texts of the boxes so far, one per line.
  QString texts() const;
  void clear() { m_boxes.clear(); }

 private:
  bool m_answer;
  std::vector<Box> m_boxes;
};

// Runs pending events until pred holds or timeoutMs has passed; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// Runs pending events for about ms milliseconds.
void pumpEvents(int ms = 50);

class QSize;
class QWidget;

// Runs pending events until the window's outer size, the frame that the window system
// draws included, is `outer` or the wait's time has passed; returns whether it is.
bool waitForOuterSize(const QWidget* window, const QSize& outer);

// True when the button, shown, draws a raised face: its left column is mostly not the
// colour behind it, as a picture button's edge is, unlike a flat label.
bool drawsButtonFace(QWidget* button);

// Failed comparisons of QStrings print the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
