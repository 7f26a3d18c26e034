#pragma once
// The embedded web browser: a widget over Qt WebEngine with the few members the
// windows use. Reads of the page are synchronous: the body HTML is taken by script
// when each navigation completes and kept until the next one.
#include <QString>
#include <QWidget>
#include <optional>

class QWebEngineView;

class WebBrowser final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY(WebBrowser)

 public:
  explicit WebBrowser(QWidget* parent = nullptr);
  ~WebBrowser() override;

  // Starts loading the address; returns at once.
  void Navigate(const QString& url);
  // The address of the page shown; empty while nothing has been navigated.
  QString LocationURL() const;
  // document.body.outerHTML as read when the last navigation completed; nullopt when
  // there was no document or body to read (nothing loaded yet, page gone, no body).
  std::optional<QString> BodyHtml() const;

  // Every load is given up after this long and then completes as a failed one.
  void setLoadTimeoutMs(int ms);
  // Sets up the page's drawing surface now. Call it while the window that holds the
  // browser has no native window yet: a page set up later, from the event loop after
  // the first show, makes Qt re-create that window and so put it on the screen.
  void PreparePage();

 signals:
  // After every completed navigation, successful or not (an error page included),
  // once the body HTML has been read.
  void NavigateComplete2();

 private:
  struct Impl;
  Impl* m_impl;
};
