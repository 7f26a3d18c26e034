/*
 * Shows modal message boxes, or passes their text to the hook while one is set. The hook is tested
 * before a box is built, so no widget is created then. ShowCurrentError ends in ShowError, so
 * caught exceptions reach the hook too.
 */
#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "errors.h"
#include "qtext.h"

namespace msgbox {
namespace {
Hook& hook() {
  // Built on first use, so a hook can be set even during static initialization.
  static Hook h;
  return h;
}

QWidget* owner() { return QApplication::activeWindow(); }
}  // namespace

void setHook(Hook h) { hook() = std::move(h); }

void ShowMessage(const QString& text) {
  const QString caption = QApplication::applicationName();
  if (hook()) {
    hook()(Kind::Plain, text, caption);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner());
  box.exec();
}

bool AskYesNo(const QString& text, const QString& caption) {
  if (hook()) return hook()(Kind::YesNo, text, caption);
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, owner());
  return box.exec() == QMessageBox::Yes;
}

void ShowError(const QString& text) {
  const QString caption = QObject::tr("Error");
  if (hook()) {
    hook()(Kind::Error, text, caption);
    return;
  }
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner());
  box.exec();
}

void ShowCurrentError() noexcept {
  DropErrors([] {
    try {
      // Rethrows the exception being handled to learn its type; with none in flight, this ends in
      // std::terminate.
      throw;
    } catch (const std::exception& e) {
      ShowError(toQString(e.what()));
      return;
    } catch (...) {
    }
    ShowError(QStringLiteral("未知错误"));
  });
}

}  // namespace msgbox
