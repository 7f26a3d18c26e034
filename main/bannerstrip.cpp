#include "main/bannerstrip.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTimer>

#include "main/main.h"
#include "platform/browser.h"

namespace {

QTimer* MakeTimer(QObject* window, const char* name, int interval, bool running) {
  auto* timer = new QTimer(window);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setInterval(interval);
  if (running) timer->start();
  return timer;
}

}  // namespace

BannerStrip::BannerStrip(TMainForm& window, WebBrowser& browser, QLabel& rightLabel, QLabel& leftLabel)
    : firstRun(MakeTimer(&window, "TimerFirstRun", 1000, false)),
      reload(MakeTimer(&window, "TimerRunAvert", 180000, true)),
      roll(MakeTimer(&window, "TimerRoll", 5000, true)),
      checkTop(MakeTimer(&window, "TimerCheckTopBrowser", 2000, false)),
      m_window(window),
      m_browser(browser),
      m_rightLabel(rightLabel),
      m_leftLabel(leftLabel) {
  connect(firstRun, &QTimer::timeout, &window, &TMainForm::TimerFirstRunTimer);
  connect(roll, &QTimer::timeout, &window, &TMainForm::TimerRollTimer);
  connect(reload, &QTimer::timeout, &window, &TMainForm::TimerRunAvertTimer);
  connect(&browser, &WebBrowser::NavigateComplete2, &window, &TMainForm::WebBrowserTopNavigateComplete2);
  for (QLabel* label : {&rightLabel, &leftLabel}) {
    label->installEventFilter(this);
    label->parentWidget()->installEventFilter(this);
  }
}

void BannerStrip::start() {
  m_browser.move(m_browser.x(), -2000);
  firstRun->start();
  m_rightLabel.clear();
  m_leftLabel.clear();
}

void BannerStrip::stop() {
  reload->stop();
  roll->stop();
}

// A new text asks the label's panel for a new layout, which comes here first.
void BannerStrip::fitLabel(QLabel& label) {
  const int width = label.text().isEmpty() ? 0 : label.sizeHint().width();
  if (width == label.width()) return;
  label.resize(width, label.height());
  if (QLayout* layout = label.parentWidget()->layout()) {
    layout->invalidate();
    layout->activate();
  }
}

bool BannerStrip::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  for (QLabel* label : {&m_rightLabel, &m_leftLabel}) {
    if (watched == label->parentWidget()) {
      if (type == QEvent::LayoutRequest) fitLabel(*label);
      return false;
    }
    if (watched == label) {
      // The second press of a double click comes as the double-click event alone.
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        m_window.LbRollersMouseDown(label);
      if (type == QEvent::Enter) m_window.LbRollersMouseEnter(label);
      if (type == QEvent::Leave) m_window.LbRollersMouseLeave(label);
      return false;
    }
  }
  return false;
}
