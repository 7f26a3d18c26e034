#include "browser.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

namespace {

constexpr int kDefaultLoadTimeoutMs = 30000;
// How long a load that was stopped at its time-out may take to report its end before
// the browser completes it on its own.
constexpr int kStopGraceMs = 2000;
// How long the body read may take before the navigation completes without it.
constexpr int kScriptTimeoutMs = 10000;

const QString kBodyScript = QStringLiteral("(function(){var b=document.body;return b?b.outerHTML:null;})()");

// A page that opens nothing over the window that holds it: the engine's own script
// dialogs are modal boxes that hold the page's load and the window's close until they
// are answered, and a page's new window or file picker would stand beside the tool. So
// alert() returns at once, confirm() and prompt() as if cancelled, window.open() and a
// link to a new window open nothing, and a file picker picks nothing. A page that asks
// before it is left is always left: the tool itself navigates its browsers.
class QuietPage final : public QWebEnginePage {
 public:
  explicit QuietPage(QObject* parent) : QWebEnginePage(parent) {
    // Page icons are never shown, so they are not asked for either.
    settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings()->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  }

 protected:
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString& msg) override { return msg == leaveQuestion(); }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

 private:
  // The engine asks whether to leave a page through the confirm dialog, with this text.
  static QString leaveQuestion() {
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
  }
};

}  // namespace

struct WebBrowser::Impl {
  QWebEngineView* view = nullptr;
  QTimer loadTimer;
  QTimer graceTimer;
  QTimer scriptTimer;
  std::optional<QString> body;
  bool loading = false;
  // Each body read carries the number of its completion, so a late answer for a
  // completion that was already given up is dropped.
  quint64 completion = 0;
  bool scriptPending = false;
  // Pending script callbacks hold a weak reference; it expires before anything of the
  // browser is destroyed.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent), m_impl(new Impl) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_impl->view = new QWebEngineView(this);
  m_impl->view->setPage(new QuietPage(m_impl->view));
  layout->addWidget(m_impl->view);

  m_impl->loadTimer.setSingleShot(true);
  m_impl->graceTimer.setSingleShot(true);
  m_impl->scriptTimer.setSingleShot(true);
  m_impl->loadTimer.setInterval(kDefaultLoadTimeoutMs);
  m_impl->graceTimer.setInterval(kStopGraceMs);
  m_impl->scriptTimer.setInterval(kScriptTimeoutMs);

  QWebEnginePage* page = m_impl->view->page();
  Impl* d = m_impl;

  auto complete = [this, d](std::optional<QString> body) {
    d->scriptPending = false;
    d->scriptTimer.stop();
    d->body = std::move(body);
    emit NavigateComplete2();
  };

  auto readBody = [this, d, complete]() {
    d->loading = false;
    d->loadTimer.stop();
    d->graceTimer.stop();
    std::weak_ptr<int> alive = d->alive;
    // A completion whose body read is still out is given up for the new one; a slot
    // of that completion may have destroyed the browser.
    if (d->scriptPending) {
      complete(std::nullopt);
      if (alive.expired()) return;
    }
    const quint64 id = ++d->completion;
    d->scriptPending = true;
    d->scriptTimer.start();
    d->view->page()->runJavaScript(kBodyScript, QWebEngineScript::ApplicationWorld,
                                   [alive, d, id, complete](const QVariant& v) {
                                     if (alive.expired() || !d->scriptPending || d->completion != id) return;
                                     if (v.typeId() == QMetaType::QString)
                                       complete(v.toString());
                                     else
                                       complete(std::nullopt);
                                   });
  };

  connect(page, &QWebEnginePage::loadStarted, this, [d]() {
    d->loading = true;
    d->graceTimer.stop();
    d->loadTimer.start();
  });
  connect(page, &QWebEnginePage::loadFinished, this, [readBody](bool) { readBody(); });
  connect(&m_impl->loadTimer, &QTimer::timeout, this, [d]() {
    if (!d->loading) return;
    d->view->stop();
    d->graceTimer.start();
  });
  // A stopped load normally reports its end at once; when it does not, the browser
  // completes the navigation itself, so a caller waiting for it is never left hanging.
  connect(&m_impl->graceTimer, &QTimer::timeout, this, [d, readBody]() {
    if (d->loading) readBody();
  });
  connect(&m_impl->scriptTimer, &QTimer::timeout, this, [d, complete]() {
    if (d->scriptPending) complete(std::nullopt);
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [d, complete](QWebEnginePage::RenderProcessTerminationStatus, int) {
            // The page is gone; the next Navigate starts a new render process.
            const bool pending = d->loading || d->scriptPending;
            d->loading = false;
            d->loadTimer.stop();
            d->graceTimer.stop();
            if (pending)
              complete(std::nullopt);
            else
              d->body.reset();
          });
}

WebBrowser::~WebBrowser() {
  m_impl->alive.reset();
  disconnect(m_impl->view->page(), nullptr, this, nullptr);
  m_impl->loadTimer.stop();
  m_impl->graceTimer.stop();
  m_impl->scriptTimer.stop();
  // The view goes first, while everything that its signals reach still exists.
  delete m_impl->view;
  delete m_impl;
}

void WebBrowser::Navigate(const QString& url) {
  // The navigation counts as under way from the request on, so that the time-out and a
  // render process that dies before the load even starts still complete it.
  m_impl->loading = true;
  m_impl->graceTimer.stop();
  m_impl->loadTimer.start();
  m_impl->view->setUrl(QUrl(url));
}

QString WebBrowser::LocationURL() const {
  const QUrl url = m_impl->view->url();
  return url.isEmpty() ? QString() : url.toString();
}

std::optional<QString> WebBrowser::BodyHtml() const { return m_impl->body; }

void WebBrowser::setLoadTimeoutMs(int ms) {
  m_impl->loadTimer.setInterval(ms > 0 ? ms : kDefaultLoadTimeoutMs);
}

void WebBrowser::PreparePage() { m_impl->view->page()->runJavaScript(QString()); }
