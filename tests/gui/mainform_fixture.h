#pragma once
// The main window started offscreen as the program starts it: a program folder and a
// home folder of its own, recording stand-ins for the programs it starts, and every
// message box recorded. The settings file turns the help window off unless a test
// writes another one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "main/main.h"
#include "platform/files.h"
#include "support/guitest.h"
#include "support/stubpath.h"
#include "support/tempdir.h"

inline constexpr std::string_view kHelpOffSettings = "[defualt]\r\nShowHelpDocWhenRun=0\r\n";

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    if (home) m_oldHome = home;
    setenv("HOME", m_home.path().c_str(), 1);
    // Whatever the banner or the help window may load goes nowhere.
    setenv("ZOQ_WEB_SERVER_BASE", "http://127.0.0.1:9", 1);
    files::setProgramFolder(m_app.path() + "/");
    m_app.write("defualt.ini", kHelpOffSettings);
  }

  void TearDown() override {
    Stop();
    if (m_oldHome) setenv("HOME", m_oldHome->c_str(), 1);
  }

  // Creates the main window as the program does; it stays hidden until Show().
  void Start() {
    form = std::make_unique<TMainForm>();
    MainForm = form.get();
  }
  void Show() {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // Destroying the window is the program's normal end: the settings are saved.
  void Stop() {
    form.reset();
    MainForm = nullptr;
  }
  void Restart() {
    Stop();
    Start();
  }

  template <class T>
  T* Find(const char* name) const {
    T* found = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // The names of the file list, one per line, the caret item marked with ">" and the
  // selected ones with "*".
  std::string ListText() const {
    auto* list = Find<QListWidget>("LbDocList");
    std::string out;
    for (int i = 0; i < list->count(); ++i) {
      out += i == list->currentRow() ? ">" : " ";
      out += list->item(i)->isSelected() ? "*" : " ";
      out += list->item(i)->text().toStdString() + "\n";
    }
    return out;
  }

  void ClickItem(int row, Qt::KeyboardModifiers modifiers = {},
                 Qt::MouseButton button = Qt::LeftButton) const {
    auto* list = Find<QListWidget>("LbDocList");
    QTest::mouseClick(list->viewport(), button, modifiers, list->visualItemRect(list->item(row)).center());
  }

  // Asks the file list for its context menu at a point of its viewport, as a right click
  // there does; the menu shows once the events have run.
  QMenu* OpenListMenu(QPoint at) const {
    auto* list = Find<QListWidget>("LbDocList");
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    return Find<QMenu>("PopupMenu1");
  }

  // Types the text key by key, also where it holds characters that no key gives.
  static void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  std::string SourceFolder() const { return m_home.path() + "/ZOQSoft/DavaVozevor/source"; }

  TempDir m_home;
  TempDir m_app;
  RecordingStubs stubs;
  MessageRecorder boxes;
  std::unique_ptr<TMainForm> form;

 private:
  std::optional<std::string> m_oldHome;
};
