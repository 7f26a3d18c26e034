#pragma once
// Helpers for the tests of the modal dialogs.
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <string>

#include "support/guitest.h"

// Runs the dialog modally; whileOpen runs once it shows and is active. Whatever
// whileOpen leaves open is cancelled afterwards, so a failed step cannot hang the test.
inline int runModal(QDialog& dialog, const std::function<void()>& whileOpen) {
  QTimer::singleShot(0, &dialog, [&dialog, whileOpen] {
    if (waitUntil([&] { return dialog.isVisible(); }) && QTest::qWaitForWindowActive(&dialog)) whileOpen();
    if (dialog.isVisible()) dialog.reject();
  });
  return dialog.exec();
}

// The named controls' places in window coordinates, one per line: "name x,y wxh".
inline std::string placesOf(QWidget& window, std::initializer_list<const char*> names) {
  std::string out;
  for (const char* name : names) {
    auto* w = window.findChild<QWidget*>(name);
    if (!w) {
      out += std::string(name) + " missing\n";
      continue;
    }
    const QPoint at = w->mapTo(&window, QPoint(0, 0));
    out += std::string(name) + " " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
           std::to_string(w->width()) + "x" + std::to_string(w->height()) + "\n";
  }
  return out;
}
