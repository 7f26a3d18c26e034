// The folder picker on its real window: confirm, cancel, the path field following the
// tree, typed paths and new folders, on folders made in a fresh temporary tree.
#include "dialogs/dirselect.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "dialogs/addPath.h"
#include "dialogtest.h"
#include "platform/foldertree.h"
#include "support/guitest.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Other test programs make and remove their folders in the shared temporary folder at
// the same time, and the tree follows every change in the folders it shows; so these
// tests keep their folders in a temporary folder of their own.
class PrivateTempFolder final : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zoq-dirselect-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    setenv("TMPDIR", m_folder.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

 private:
  std::string m_folder;
};
::testing::Environment* const privateTempFolder = ::testing::AddGlobalTestEnvironment(new PrivateTempFolder);

// Every folder below root, relative to it, one per line, sorted.
std::string folderListing(const std::string& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_directory()) names.insert(fs::relative(entry.path(), root).string());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

class DirSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"a", "b", "c", "sel/old"}) fs::create_directories(tmp.file(folder));
    tmp.write("sel/file.txt", "x");
  }

  FolderTree* tree() { return picker.findChild<FolderTree*>("ShellTreeView1"); }
  QLineEdit* edtPath() { return picker.findChild<QLineEdit*>("EdtPath"); }
  QToolButton* button(const char* name) { return picker.findChild<QToolButton*>(name); }
  void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

  // Opens the folder in the tree and waits until the tree shows its folders.
  void showFolder(const std::string& folder, int rows) {
    ASSERT_TRUE(picker.SetPath(folder));
    tree()->expand(tree()->itemOf(folder));
    ASSERT_TRUE(waitUntil([&] { return tree()->model()->rowCount(tree()->itemOf(folder)) == rows; }))
        << folder;
  }

  QRect itemRect(const std::string& folder) {
    const QModelIndex item = tree()->itemOf(folder);
    tree()->scrollTo(item);
    return tree()->visualRect(item);
  }

  // The names at the top level of the tree, one per line.
  std::string topOfTree() {
    QAbstractItemModel* model = tree()->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    return names.join('\n').toStdString();
  }

  // Makes a folder through the new-folder button, the prompt given the name.
  void addFolder(const QString& name) {
    runModal(picker, [&] {
      QTimer::singleShot(0, &picker, [&] {
        auto* prompt = picker.findChild<TFormAddPath*>();
        ASSERT_TRUE(prompt && waitUntil([&] { return prompt->isVisible(); }));
        prompt->findChild<QLineEdit*>("EdtName")->setText(name);
        QTest::mouseClick(prompt->findChild<QToolButton*>("BtnConfirm"), Qt::LeftButton);
      });
      click("BtnAddPath");
    });
  }

  TempDir tmp;
  MessageRecorder messages;
  TFrmDirSelect picker{nullptr};
};

// Inside the frame the path row sits at the top, the buttons at the bottom, and the
// tree takes the rest, whatever the window's size.
TEST_F(DirSelectTest, TreeFillsTheWindowBetweenPathRowAndButtons) {
  const struct {
    int width, height;
    const char* places;
  } sizes[] = {
      {421, 363,
       "Panel1 10,15 397x41\nEdtPath 78,23 314x21\nShellTreeView1 10,56 397x260\n"
       "ScrollBox1 10,316 397x36\nBtnAddPath 32,320 105x26\nBtnCancel 293,320 57x26\n"},
      {700, 500,
       "Panel1 10,15 676x41\nEdtPath 78,23 314x21\nShellTreeView1 10,56 676x397\n"
       "ScrollBox1 10,453 676x36\nBtnAddPath 32,457 105x26\nBtnCancel 293,457 57x26\n"},
  };
  picker.show();
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    picker.resize(size.width, size.height);
    QApplication::sendPostedEvents();
    EXPECT_EQ(
        placesOf(picker, {"Panel1", "EdtPath", "ShellTreeView1", "ScrollBox1", "BtnAddPath", "BtnCancel"}),
        size.places);
  }
}

TEST_F(DirSelectTest, ConfirmReturnsTheSelectedFolder) {
  ASSERT_TRUE(picker.SetPath(tmp.file("b")));
  const int result = runModal(picker, [&] { click("BtnConfirm"); });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(picker.SelectedPath, tmp.file("b"));
  EXPECT_EQ(messages.texts(), "");
}

TEST_F(DirSelectTest, ConfirmWithNothingSelectedAsksForAFolderAndStaysOpen) {
  bool openAfterConfirm = false;
  std::string resultWhileOpen = "unset";
  runModal(picker, [&] {
    click("BtnConfirm");
    openAfterConfirm = picker.isVisible();
    resultWhileOpen = picker.SelectedPath;
    ASSERT_TRUE(picker.SetPath(tmp.file("c")));
    click("BtnConfirm");
  });
  EXPECT_TRUE(openAfterConfirm);
  EXPECT_EQ(resultWhileOpen, "");
  EXPECT_EQ(messages.texts(), "请选择一个路径");
  EXPECT_EQ(picker.SelectedPath, tmp.file("c"));
}

TEST_F(DirSelectTest, DoubleClickOnAFolderConfirmsIt) {
  showFolder(tmp.path(), 4);
  // Other folders of the temporary folder come and go; the place is taken just before
  // the click.
  runModal(picker, [&] {
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, itemRect(tmp.file("sel")).center());
  });
  EXPECT_EQ(picker.SelectedPath, tmp.file("sel"));
}

// An opening that ends without a confirm returns nothing, also after a confirmed one;
// the tree and the path field keep what they showed.
TEST_F(DirSelectTest, EndingWithoutConfirmAfterAConfirmedOpeningReturnsNothing) {
  const struct {
    const char* name;
    std::function<void(TFrmDirSelect&)> end;
  } endings[] = {
      {"cancel button",
       [](TFrmDirSelect& p) { QTest::mouseClick(p.findChild<QToolButton*>("BtnCancel"), Qt::LeftButton); }},
      {"title bar close", [](TFrmDirSelect& p) { p.close(); }},
      {"escape", [](TFrmDirSelect& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    ASSERT_TRUE(picker.SetPath(tmp.file("a")));
    runModal(picker, [&] {
      edtPath()->setText("typed");
      click("BtnConfirm");
    });
    ASSERT_EQ(picker.SelectedPath, tmp.file("a"));

    bool closedByEnding = false;
    const int result = runModal(picker, [&] {
      ending.end(picker);
      closedByEnding = !picker.isVisible();
    });
    EXPECT_TRUE(closedByEnding);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(picker.SelectedPath, "");
    EXPECT_EQ(picker.Path(), tmp.file("a"));
    EXPECT_EQ(edtPath()->text(), "typed");
  }
}

TEST_F(DirSelectTest, EnterInThePathFieldSelectsATypedFolder) {
  fs::create_directories(tmp.file(".hidden/inner"));
  const struct {
    const char* name;
    std::string typed;
    std::string selected;
  } cases[] = {
      {"existing folder", tmp.file("sel/old"), tmp.file("sel/old")},
      {"trailing slash", tmp.file("sel") + "/", tmp.file("sel")},
      {"through a dot-folder", tmp.file(".hidden/inner"), tmp.file(".hidden/inner")},
      {"blank after the name", tmp.file("sel") + " ", tmp.file("a")},
      {"missing folder", tmp.file("missing"), tmp.file("a")},
      {"file", tmp.file("sel/file.txt"), tmp.file("a")},
      {"empty", "", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(picker.SetPath(tmp.file("a")));
    bool open = false;
    std::string text;
    runModal(picker, [&] {
      edtPath()->clear();
      QTest::keyClicks(edtPath(), QString::fromStdString(c.typed));
      QTest::keyClick(edtPath(), Qt::Key_Return);
      open = picker.isVisible();
      text = edtPath()->text().toStdString();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(text, c.typed);
    EXPECT_EQ(picker.Path(), c.selected);
    EXPECT_EQ(picker.SelectedPath, "");
    EXPECT_EQ(messages.texts(), "");
  }
}

// The field is written before the tree moves on a key, and after it moved on a click.
// The dot-folder is not listed, so the keys pass over it.
TEST_F(DirSelectTest, PathFieldLagsOneKeyBehindAndFollowsAClick) {
  fs::create_directories(tmp.file(".b"));
  showFolder(tmp.path(), 4);
  ASSERT_TRUE(picker.SetPath(tmp.file("a")));
  std::string trace;
  runModal(picker, [&] {
    const auto note = [&](const char* step) {
      trace +=
          std::string(step) + ": field " + edtPath()->text().toStdString() + ", tree " + picker.Path() + "\n";
    };
    QTest::keyClick(tree(), Qt::Key_Down);
    note("down");
    QTest::keyClick(tree(), Qt::Key_Down);
    note("down");
    QTest::keyClick(tree(), Qt::Key_Up);
    note("up");
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, itemRect(tmp.file("sel")).center());
    note("click");
    QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, itemRect(tmp.file("a")).center());
    note("right click");
  });
  const std::string a = tmp.file("a"), b = tmp.file("b"), c = tmp.file("c"), sel = tmp.file("sel");
  EXPECT_EQ(trace, "down: field " + a + ", tree " + b + "\n" +      //
                       "down: field " + b + ", tree " + c + "\n" +  //
                       "up: field " + c + ", tree " + b + "\n" +    //
                       "click: field " + sel + ", tree " + sel + "\n" + "right click: field " + a +
                       ", tree " + a + "\n");
}

// The prompt's name goes below the selected folder as typed; the picker then selects
// what the file system makes of that path, or stays where it was. One picker serves
// every case, as in one session, and the folders each case made are deleted on disk
// before the next: the tree must come through that whole, with "/" alone at its top.
TEST_F(DirSelectTest, NewFolderIsMadeBelowTheSelectedFolderAndSelected) {
  const std::string before = "a\nb\nc\nsel\nsel/old\n";
  const struct {
    const char* name;
    std::string typed;
    std::string selected;
    std::string folders;
  } cases[] = {
      {"plain name", "new", tmp.file("sel/new"), "a\nb\nc\nsel\nsel/new\nsel/old\n"},
      {"blanks around", "  new  ", tmp.file("sel/new"), "a\nb\nc\nsel\nsel/new\nsel/old\n"},
      {"chain", "x/y/z", tmp.file("sel/x/y/z"), "a\nb\nc\nsel\nsel/old\nsel/x\nsel/x/y\nsel/x/y/z\n"},
      {"existing", "old", tmp.file("sel/old"), before},
      {"absolute", "/abs", tmp.file("sel/abs"), "a\nb\nc\nsel\nsel/abs\nsel/old\n"},
      {"parent", "..", tmp.path(), before},
      {"below a file", "file.txt/x", tmp.file("sel"), before},
      {"too long", std::string(300, 'n'), tmp.file("sel"), before},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* made : {"sel/new", "sel/x", "sel/abs"}) fs::remove_all(tmp.file(made));
    ASSERT_TRUE(picker.SetPath(tmp.file("sel")));
    addFolder(QString::fromStdString(c.typed));
    EXPECT_EQ(picker.Path(), c.selected);
    EXPECT_EQ(folderListing(tmp.path()), c.folders);
    EXPECT_EQ(topOfTree(), "/");
    EXPECT_EQ(picker.SelectedPath, "");
    EXPECT_EQ(messages.texts(), "");
  }
}

TEST_F(DirSelectTest, ClosingThePromptMakesNoFolder) {
  ASSERT_TRUE(picker.SetPath(tmp.file("sel")));
  runModal(picker, [&] {
    QTimer::singleShot(0, &picker, [&] {
      auto* prompt = picker.findChild<TFormAddPath*>();
      ASSERT_TRUE(prompt && waitUntil([&] { return prompt->isVisible(); }));
      QTest::keyClicks(prompt->findChild<QLineEdit*>("EdtName"), "new");
      QTest::mouseClick(prompt->findChild<QToolButton*>("BtnClose"), Qt::LeftButton);
    });
    click("BtnAddPath");
  });
  EXPECT_EQ(picker.Path(), tmp.file("sel"));
  EXPECT_EQ(folderListing(tmp.path()), "a\nb\nc\nsel\nsel/old\n");
}

// With no folder selected there is no place for the new folder: nothing is made,
// also not at the root.
TEST_F(DirSelectTest, NewFolderWithNothingSelectedMakesNothing) {
  const std::string name = fs::path(tmp.path()).filename().string() + "-new";
  addFolder(QString::fromStdString(name));
  const bool madeAtRoot = fs::exists("/" + name);
  if (madeAtRoot) fs::remove("/" + name);
  EXPECT_FALSE(madeAtRoot);
  EXPECT_EQ(picker.Path(), "");
  EXPECT_EQ(folderListing(tmp.path()), "a\nb\nc\nsel\nsel/old\n");
  EXPECT_EQ(messages.texts(), "");
}

}  // namespace

namespace {

// On the first opening the preset folder is selected, its parents are open, and it is
// in view, also when it lies far down a long folder.
TEST(DirSelectFirstOpening, PresetFolderIsSelectedAndInView) {
  TempDir tmp;
  for (int i = 0; i < 80; ++i) fs::create_directories(tmp.file("f" + std::to_string(100 + i) + "/inner"));
  const std::string preset = tmp.file("f175/inner");
  TFrmDirSelect picker(nullptr);
  ASSERT_TRUE(picker.SetPath(preset));
  auto* tree = picker.findChild<FolderTree*>("ShellTreeView1");
  bool inView = false;
  std::string selected;
  runModal(picker, [&] {
    const QModelIndex item = tree->itemOf(preset);
    inView = waitUntil([&] { return tree->viewport()->rect().contains(tree->visualRect(item)); });
    selected = picker.Path();
  });
  EXPECT_TRUE(inView);
  EXPECT_EQ(selected, preset);
}

// The picker and the prompt take their sizes with the frame the window system draws
// around them (the offscreen platform draws one as well); the buttons show a raised
// face, as the main window's picture buttons do, not a flat label on the background.
TEST(DirSelectLooks, OuterSizesAndButtonFaces) {
  TFrmDirSelect picker(nullptr);
  auto* prompt = new TFormAddPath(&picker);
  const struct {
    QDialog* window;
    QSize outer;
    std::vector<const char*> buttons;
  } windows[] = {
      {&picker, {421, 363}, {"BtnConfirm", "BtnCancel", "BtnAddPath"}},
      {prompt, {303, 146}, {"BtnConfirm", "BtnClose"}},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.window->windowTitle().toStdString());
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    EXPECT_TRUE(waitForOuterSize(w.window, w.outer))
        << w.window->frameGeometry().width() << "x" << w.window->frameGeometry().height();
    EXPECT_NE(w.window->frameGeometry().size(), w.window->size()) << "the platform draws no frame";
    for (const char* name : w.buttons) {
      SCOPED_TRACE(name);
      auto* button = w.window->findChild<QToolButton*>(name);
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(drawsButtonFace(button));
    }
    w.window->hide();
  }
}

}  // namespace
