#pragma once
// The main window over a source folder "src" and a backup folder "bak" of the test's
// home folder: pairs filled, fields typed, list items picked and the batch buttons
// pressed as a user does it; the results are read back from the disk and the controls.
#include <sys/stat.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "mainform_fixture.h"
#include "unit/visiblebytes.h"

// The boxes of the batches as Boxes() gives them.
inline constexpr const char* kNoBackupFolder = "ok ZOQ批量处理助手|请选择一个备份路径\n";
inline constexpr const char* kNothingToRestore = "ok ZOQ批量处理助手|没有任何需要恢复 的文件\n";
inline constexpr const char* kRestoreQuestion = "yesno 文件恢复|确认要回复到原来的文件吗？\n";

class BatchTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    src = m_home.path() + "/src";
    bak = m_home.path() + "/bak";
    std::filesystem::create_directories(src);
  }

  // Starts the window on src, backups on or off into bak, with the extension field and
  // further settings lines.
  void StartOn(bool backups, const std::string& extensions = "htm,txt", const std::string& more = "") {
    m_app.write("defualt.ini", std::string(kHelpOffSettings) + "[default]\r\nRECPath=" + src +
                                   "\r\nBackupPath=" + bak + "\r\nBackupWhenT=" + (backups ? "1" : "0") +
                                   "\r\nEdtEXT=" + extensions + "\r\n" + more);
    Start();
    Show();
  }

  void SetPair(int pair, const std::string& find, const std::string& repl) const {
    form->FindMemo(pair)->setPlainText(QString::fromStdString(find));
    form->ReplaceMemo(pair)->setPlainText(QString::fromStdString(repl));
  }

  // Pastes the text where the control's caret stands, as Ctrl+V does: a paste is how a
  // NUL character gets into a memo or a field.
  static void Paste(QWidget* control, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    control->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
  }

  // Selects all of the field's text and types the new text over it.
  void Type(const char* field, const std::string& text) const {
    auto* edit = Find<QLineEdit>(field);
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
  }

  void Click(const char* button) const { QTest::mouseClick(Find<QToolButton>(button), Qt::LeftButton); }

  // Clicks the tab as the user does; the file-name buttons sit on the second one.
  void ShowTab(int index) const {
    QTabBar* bar = Find<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  // Presses the restore button and answers its question; the boxes of that press only.
  std::string Restore(bool answer = true) {
    boxes.clear();
    boxes.setAnswer(answer);
    Click("BtnBatchReturn");
    boxes.setAnswer(true);
    const std::string shown = Boxes();
    boxes.clear();
    return shown;
  }

  // Picks the named items of the file list: a click on the first, Ctrl+click on the rest.
  void Select(std::initializer_list<const char*> names) const {
    bool first = true;
    for (const char* name : names) {
      const int row = Row(name);
      ASSERT_GE(row, 0) << name;
      ClickItem(row, first ? Qt::NoModifier : Qt::ControlModifier);
      first = false;
    }
  }
  int Row(const std::string& name) const {
    for (int i = 0; i < form->itemCount(); ++i)
      if (form->itemText(i) == name) return i;
    return -1;
  }

  std::string Pane() const { return Find<QPlainTextEdit>("MemoHint")->toPlainText().toStdString(); }
  std::string Status() const { return Find<QLabel>("LbHint")->text().toStdString(); }
  QProgressBar* Bar() const { return Find<QProgressBar>("ProgressBar1"); }
  bool BarShown() const { return Bar()->isVisible(); }

  std::string Write(const std::string& relative, std::string_view bytes) const {
    return m_home.write(relative, bytes);
  }
  std::string Read(const std::string& relative) const { return m_home.read(relative); }
  void MakeReadOnly(const std::string& relative) const {
    ASSERT_EQ(chmod(m_home.file(relative).c_str(), 0444), 0) << relative;
  }

  // Every file below the folder of the home folder, sorted: "path: bytes" with the line
  // ends spelled out, so a comparison shows at once which file differs and where.
  std::string Tree(const std::string& relative) const { return TreeAt(m_home.file(relative)); }
  static std::string TreeAt(const std::string& top) {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(top)) return "";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
      if (!entry.is_regular_file()) continue;
      lines.push_back(entry.path().lexically_relative(top).string() + ": " +
                      visible(readBytes(entry.path().string())));
    }
    return Sorted(std::move(lines));
  }

  // The message boxes so far, one per line, each as "kind caption|text".
  std::string Boxes() const {
    std::string out;
    for (const MessageRecorder::Box& box : boxes.boxes()) {
      const char* kind = box.kind == msgbox::Kind::YesNo   ? "yesno"
                         : box.kind == msgbox::Kind::Error ? "error"
                                                           : "ok";
      out += std::string(kind) + " " + box.caption.toStdString() + "|" + box.text.toStdString() + "\n";
    }
    return out;
  }

  // The text with the home folder written as "~".
  std::string Home(std::string text) const {
    for (std::size_t at; (at = text.find(m_home.path())) != std::string::npos;)
      text.replace(at, m_home.path().size(), "~");
    return text;
  }
  // The text's lines that are not empty, in their order.
  static std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
  // The output pane's lines that are not empty, in their order.
  std::vector<std::string> PaneLines() const { return LinesOf(Home(Pane())); }
  // The same sorted, one per line, for batches that go in the file system's order.
  std::string SortedPaneLines() const { return Sorted(PaneLines()); }

  static std::string Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }

  std::string src;
  std::string bak;
};
