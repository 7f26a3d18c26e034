#pragma once
// The main window's banner strip: the banner browser over its panel, the two rolling
// labels in the status strip, and the timers that load the banner, reload it and turn
// the labels. The strip owns the timers and hands the timers', the browser's and the
// labels' events to the window's handlers; each label keeps its width to its text.
#include <QObject>

class QEvent;
class QLabel;
class QTimer;
class TMainForm;
class WebBrowser;

class BannerStrip final : public QObject {
 public:
  // Each label sits alone in a panel of its own, which keeps it at the right edge.
  BannerStrip(TMainForm& window, WebBrowser& browser, QLabel& rightLabel, QLabel& leftLabel);
  BannerStrip(const BannerStrip&) = delete;
  BannerStrip& operator=(const BannerStrip&) = delete;

  // Children of the window under the names the layout gives them.
  QTimer* const firstRun;  // once, about a second after the start
  QTimer* const reload;    // every three minutes from the start
  QTimer* const roll;      // every five seconds from the start
  QTimer* const checkTop;  // declared by the layout; nothing starts it

  // The browser waits off the window for its first page, which the first-run timer
  // asks for; the labels show nothing until the first turn.
  void start();
  // No reload and no turn after this.
  void stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitLabel(QLabel& label);

  TMainForm& m_window;
  WebBrowser& m_browser;
  QLabel& m_rightLabel;
  QLabel& m_leftLabel;
};
