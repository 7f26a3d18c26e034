// The replacement batches pressed on the main window: in the selected files of the
// list, in the whole folder tree and the pattern run; the files are read back from
// the disk, the pane, status line and progress bar from the window.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "common/globalparam.h"
#include "main/batch.h"
#include "main/extfilter.h"
#include "platform/codepage.h"
#include "support/codepagescope.h"

// Restore(false), a restore answered with No, tells whether a batch kind is recorded
// and changes no file.
using BatchReplaceTest = BatchTest;

TEST_F(BatchReplaceTest, SelectedFilesGetThePairsInOrderAndTheirBackups) {
  Write("src/a.txt", "a1\n");
  Write("src/b.txt", "a2\n");
  Write("src/c.htm", "a3\rb");
  Write("src/d.md", "");
  StartOn(true);
  SetPair(1, "a", "b");
  SetPair(2, "  b\r\n", "c ");
  SetPair(3, "1", "one");
  // The caret ends on d.md, the last one clicked; the extension list plays no part.
  Select({"a.txt", "c.htm", "d.md"});
  Click("BtnDavaVozevor");

  EXPECT_EQ(Tree("src"), "a.txt: cone<CR><LF>\nb.txt: a2<LF>\nc.htm: c3<CR><LF>c<CR><LF>\nd.md: \n");
  EXPECT_EQ(Tree("bak"), "a.txt: a1<CR><LF>\nc.htm: a3<CR><LF>b<CR><LF>\nd.md: \n");
  EXPECT_EQ(Status(), "所有代替已经完成。");
  EXPECT_FALSE(BarShown());
  // Four steps of ten for each of the three files: past 100 the bar starts over.
  EXPECT_EQ(Bar()->value(), 20);
  // The end shows the caret file, as a click on it does.
  EXPECT_EQ(Home(Find<QGroupBox>("GbHint")->title().toStdString()), "当前文件：~/src/d.md");
  EXPECT_EQ(Pane(), "");
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(Restore(false), kRestoreQuestion);
}

TEST_F(BatchReplaceTest, SelectedFilePassedOverWhenDeletedAndThePaneKeepsItsLines) {
  Write("src/a.txt", "a");
  Write("src/gone.txt", "a");
  StartOn(false);
  SetPair(1, "a", "b");
  Select({"a.txt", "gone.txt"});
  std::filesystem::remove(src + "/gone.txt");
  Click("BtnDavaVozevor");

  EXPECT_EQ(Tree("src"), "a.txt: b<CR><LF>\n");
  // The caret file cannot be shown, so the pane keeps what the clicks showed and the
  // line of the saved file.
  EXPECT_EQ(PaneLines(), (std::vector<std::string>{"a", "~/src//a.txt"}));
  EXPECT_EQ(Home(Find<QGroupBox>("GbHint")->title().toStdString()), "当前文件：~/src/gone.txt");
  EXPECT_EQ(Status(), "所有代替已经完成。");
  EXPECT_EQ(Bar()->value(), 40);
}

TEST_F(BatchReplaceTest, SelectedFilesStopAtAReadOnlyFileAfterItsBackup) {
  Write("src/a.txt", "a1\n");
  Write("src/b.txt", "a2\n");
  MakeReadOnly("src/a.txt");
  StartOn(true);
  SetPair(1, "a", "b");
  Select({"a.txt", "b.txt"});
  Click("BtnDavaVozevor");

  EXPECT_EQ(Tree("src"), "a.txt: a1<LF>\nb.txt: a2<LF>\n");
  EXPECT_EQ(Tree("bak"), "a.txt: a1<CR><LF>\n");
  // The batch ended early: no end status, the bar stays, no batch kind recorded.
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(BarShown());
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(Restore(false), kNothingToRestore);
}

// A source field of blanks names no folder: normalized it would name a folder "  "
// below the working folder (and an empty one the root folder).
TEST_F(BatchReplaceTest, BlankSourceFieldProcessesNoFileAndRestoresNone) {
  Write("src/a.txt", "a1\n");
  Write("cwd/  /a.txt", "a in blanks\n");
  Write("bak/a.txt", "copy\n");
  const WorkingFolder cwd(m_home.file("cwd"));
  StartOn(true);
  SetPair(1, "a", "b");
  Select({"a.txt"});
  Type("EdtPath", "  ");
  Click("BtnDavaVozevor");
  EXPECT_EQ(Status(), "所有代替已经完成。");
  EXPECT_FALSE(BarShown());

  Click("BtnBatchReturn");
  EXPECT_EQ(Boxes(), kRestoreQuestion);
  EXPECT_EQ(Tree("cwd"), "  /a.txt: a in blanks<LF>\n");
  EXPECT_EQ(Tree("src"), "a.txt: a1<LF>\n");
  EXPECT_EQ(Tree("bak"), "a.txt: copy<LF>\n");
  EXPECT_FALSE(BarShown());
}

// A NUL pasted into a replacement memo ends the replacement text there, as the memo
// shows it; taken whole, it would have cut the file off at its first match.
TEST_F(BatchReplaceTest, PastedNulEndsTheReplacementText) {
  Write("src/n.txt", "aKEYb\nc\n");
  Write("src/other.txt", "KEY\n");
  StartOn(false);
  SetPair(1, "KEY", "");
  Paste(form->ReplaceMemo(1), QString::fromUtf16(u"X\0Y", 3));
  ASSERT_EQ(form->ReplaceMemo(1)->toPlainText().size(), 3);
  Select({"n.txt"});
  Click("BtnDavaVozevor");
  EXPECT_EQ(Tree("src"), "n.txt: aXb<CR><LF>c<CR><LF>\nother.txt: KEY<LF>\n");
  EXPECT_EQ(Status(), "所有代替已经完成。");
  EXPECT_EQ(Boxes(), "");
}

// A folder field with a leading blank keeps it and so is a relative path: it names no
// folder. The backup field asks for one, as an empty one does, and the source field
// processes nothing, although the relative folders exist below the working folder.
TEST_F(BatchReplaceTest, FolderFieldsWithALeadingBlankNameNoFolder) {
  Write("src/a.txt", "a\n");
  Write("bak/a.txt", "copy\n");
  const std::string relativeSrc = "cwd/ " + src + "/a.txt";
  Write(relativeSrc, "relative a\n");
  Write("cwd/ " + bak + "/a.txt", "relative copy\n");
  const WorkingFolder cwd(m_home.file("cwd"));
  const std::string before = "src:\n" + Tree("src") + "bak:\n" + Tree("bak") + "cwd:\n" + Tree("cwd");
  StartOn(true);
  SetPair(1, "a", "b");
  Select({"a.txt"});
  Type("EdtBackupPath", " " + bak);
  for (const char* button : {"BtnDavaVozevor", "BtnDirDavaVozevor"}) {
    SCOPED_TRACE(button);
    boxes.clear();
    Click(button);
    EXPECT_EQ(Boxes(), kNoBackupFolder);
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("EdtBackupPath"));
  }

  Type("EdtBackupPath", bak);
  Type("EdtPath", " " + src);
  Select({"a.txt"});
  Click("BtnDavaVozevor");
  EXPECT_EQ(Status(), "所有代替已经完成。");
  // The restore asks for its backup folder the same way, and restores nothing into a
  // source folder that the field does not name.
  Type("EdtBackupPath", " " + bak);
  EXPECT_EQ(Restore(), std::string(kRestoreQuestion) + kNoBackupFolder);
  Type("EdtBackupPath", bak);
  EXPECT_EQ(Restore(), kRestoreQuestion);
  // F5 on the list refills it from the field, and would make a missing folder first.
  Type("EdtPath", " " + m_home.file("made"));
  QTest::keyClick(Find<QListWidget>("LbDocList"), Qt::Key_F5);
  EXPECT_FALSE(std::filesystem::exists(m_home.file("cwd/ " + m_home.file("made"))));
  EXPECT_EQ("src:\n" + Tree("src") + "bak:\n" + Tree("bak") + "cwd:\n" + Tree("cwd"), before);
}

// Under GBK a find or replacement text with a character that GBK has no form for
// would reach the batch with "?" in its place, and then match, or put in, every "?".
// Such a pair is passed over, named once in the pane however many files follow.
TEST_F(BatchReplaceTest, PairThatGbkCannotHoldIsPassedOverWithOneLine) {
  CodePageScope gbk(codepage::CodePage::Gbk);
  const std::string middle = "\xD6\xD0";  // 中 in GBK
  Write("src/a.txt", "a?" + middle + "\n");
  Write("src/b.txt", "?" + middle + "a\n");
  StartOn(false, "txt");
  form->FindMemo(1)->setPlainText(QStringLiteral("한"));
  form->ReplaceMemo(1)->setPlainText(QStringLiteral("X"));
  form->FindMemo(2)->setPlainText(QStringLiteral("中"));
  form->ReplaceMemo(2)->setPlainText(QStringLiteral("?한"));
  SetPair(3, "a", "b?");
  Click("BtnDirDavaVozevor");

  EXPECT_EQ(Tree("src"),
            "a.txt: b??\xD6\xD0<CR><LF>\nb.txt: ?\xD6\xD0"
            "b?<CR><LF>\n");
  EXPECT_EQ(SortedPaneLines(),
            "~/src//a.txt\n~/src//b.txt\n"
            "跳过第1组代替：原来的文本或代替的文本含有当前代码页不能表示的字符\n"
            "跳过第2组代替：原来的文本或代替的文本含有当前代码页不能表示的字符\n");
  EXPECT_EQ(Status(), "所有代替已经完成。");
  EXPECT_EQ(Boxes(), "");
}

struct BackupFieldCase {
  const char* name;
  const char* button;
  const char* field;  // "~" stands for the home folder
  bool asks;          // the batch asks for a backup folder and touches no file
};

void PrintTo(const BackupFieldCase& c, std::ostream* os) { *os << c.name; }

class BatchBackupField : public BatchTest, public ::testing::WithParamInterface<BackupFieldCase> {};

TEST_P(BatchBackupField, MissingFolderIsAskedForOrCreated) {
  const BackupFieldCase& c = GetParam();
  Write("src/a.htm", "a\n");
  Write("file", "a file, no folder\n");
  StartOn(true, "htm");
  SetPair(1, "a", "b");
  const bool pattern = std::string(c.button) == "BtnPiPeiDir";
  if (pattern) Find<QToolButton>(c.button)->show();
  std::string field = c.field;
  if (field.starts_with("~")) field = m_home.path() + field.substr(1);
  Type("EdtBackupPath", field);
  Select({"a.htm"});
  ASSERT_NE(QApplication::focusWidget(), Find<QWidget>("EdtBackupPath"));
  Click(c.button);

  if (c.asks) {
    EXPECT_EQ(Boxes(), kNoBackupFolder);
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("EdtBackupPath"));
    EXPECT_EQ(Tree("src"), "a.htm: a<LF>\n");
    EXPECT_EQ(Status(), "");
    // The pattern run never shows the bar; the others leave it shown.
    EXPECT_EQ(BarShown(), !pattern);
  } else {
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Tree("src"), "a.htm: b<CR><LF>\n");
    EXPECT_EQ(readBytes(NormalizeFolderPath(field) + "a.htm"), "a\r\n");
  }
}

const BackupFieldCase kBackupFieldCases[] = {
    {"SelectedEmpty", "BtnDavaVozevor", "", true},
    {"SelectedBlanks", "BtnDavaVozevor", "   ", true},
    {"SelectedUnderAFile", "BtnDavaVozevor", "~/file/bak", true},
    {"SelectedNewFolders", "BtnDavaVozevor", "~/new/deeper/bak", false},
    {"TreeEmpty", "BtnDirDavaVozevor", "", true},
    {"TreeBlanks", "BtnDirDavaVozevor", " \t ", true},
    {"TreeUnderAFile", "BtnDirDavaVozevor", "~/file/bak", true},
    {"TreeNewFolders", "BtnDirDavaVozevor", "~/new/deeper/bak", false},
    {"PatternEmpty", "BtnPiPeiDir", "", true},
    {"PatternUnderAFile", "BtnPiPeiDir", "~/file/bak", true},
    {"PatternNewFolders", "BtnPiPeiDir", "~/new/deeper/bak", false},
};

INSTANTIATE_TEST_SUITE_P(Buttons, BatchBackupField, ::testing::ValuesIn(kBackupFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder-tree button runs the batch on the source field, the extension field and
// the backup folder, and the window shows each file; which files the tree gives, in
// which form, and which copy of a name wins are the engine's cases.
TEST_F(BatchReplaceTest, FolderTreeButtonRunsOnTheFieldsAndShowsEveryFile) {
  Write("src/top.htm", "a top\n");
  Write("src/sub/b.txt", "a sub\n");
  Write("src/sub/c.htm", "a c");
  Write("src/notes.md", "a\n");
  Write("src/other.css", "a\n");
  // Not the default list: "md" in, "css" out.
  StartOn(true, "htm,txt,md");
  SetPair(1, "a", "A");
  Click("BtnDirDavaVozevor");

  EXPECT_EQ(Tree("src"),
            "notes.md: A<CR><LF>\nother.css: a<LF>\nsub/b.txt: A sub<CR><LF>\nsub/c.htm: A c<CR><LF>\n"
            "top.htm: A top<CR><LF>\n");
  EXPECT_EQ(SortedPaneLines(), "~/src//notes.md\n~/src//sub/b.txt\n~/src//sub/c.htm\n~/src//top.htm\n");
  EXPECT_EQ(Tree("bak"),
            "b.txt: a sub<CR><LF>\nc.htm: a c<CR><LF>\nnotes.md: a<CR><LF>\ntop.htm: a top<CR><LF>\n");
  EXPECT_EQ(Status(), "所有代替已经完成。");
  EXPECT_FALSE(BarShown());
  // Four steps of ten for each of the four files: past 100 the bar starts over.
  EXPECT_EQ(Bar()->value(), 60);
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(Restore(false), kRestoreQuestion);
}

// The window keeps each memo's text between files; a memo changed while events run
// between files must still take effect from the next file that has not been read yet.
// Files are read ahead of the window, so in the batch's order (the pane's lines) the
// files read before the change keep the old replacement and every later one takes the
// new one.
TEST_F(BatchReplaceTest, FolderTreeTakesAPairChangedWhileEventsRunFromTheNextFileNotRead) {
  constexpr int kFiles = 80;
  for (int i = 0; i < kFiles; ++i) Write("src/f" + std::to_string(i) + ".txt", "a");
  StartOn(false, "txt");
  SetPair(1, "a", "b");
  // Slow steps make events run after every file; the first run changes the pair.
  QObject::connect(Bar(), &QProgressBar::valueChanged, [] { usleep(2000); });
  QTimer::singleShot(0, [this] { SetPair(1, "a", "c"); });
  Click("BtnDirDavaVozevor");

  std::string order;  // one letter a file, in the batch's order
  for (const std::string& line : PaneLines()) {
    const std::string bytes = readBytes(line.substr(0, 2) == "~/" ? m_home.file(line.substr(2)) : line);
    order += bytes == "b\r\n" ? 'b' : bytes == "c\r\n" ? 'c' : '?';
  }
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kFiles));
  const std::size_t firstNew = order.find('c');
  EXPECT_NE(firstNew, std::string::npos) << order;
  EXPECT_GT(firstNew, 0u) << order;
  EXPECT_EQ(order.find_first_not_of('c', firstNew), std::string::npos) << order;
  EXPECT_EQ(order.find_first_not_of('b'), firstNew) << order;
}

// The pane's lines may wait and go in together, but whatever runs while events run
// between files (a search, a click) must find the pane as a line at a time leaves it.
TEST_F(BatchReplaceTest, FolderTreePaneHoldsEveryEarlierLineWheneverEventsRun) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) Write(std::string("src/") + name, "a\n");
  StartOn(false, "txt");
  SetPair(1, "a", "b");
  const std::string before = Pane();
  ASSERT_EQ(before, "\n");
  // Slow steps make the window's wait between event runs pass at every file, and a
  // timer looks at the pane each time events run.
  QObject::connect(Bar(), &QProgressBar::valueChanged, [] { usleep(40000); });
  std::vector<std::string> seen;
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] { seen.push_back(Pane()); });
  watcher.start();
  Click("BtnDirDavaVozevor");
  watcher.stop();

  const std::vector<std::string> lines = LinesOf(Pane());
  std::string prefix = before;
  std::vector<std::string> prefixes{prefix};
  for (const std::string& line : lines) prefixes.push_back(prefix += line + "\n");
  ASSERT_EQ(lines.size(), 4u) << Pane();
  EXPECT_EQ(Pane(), prefixes.back());
  ASSERT_FALSE(seen.empty());
  for (const std::string& text : seen)
    EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), text), prefixes.end()) << text;
  // The last file's event run saw the lines of all the files before it.
  EXPECT_EQ(seen.back(), prefixes[3]);
}

TEST_F(BatchReplaceTest, FolderTreePassesOverAReadOnlyFileAndItsOwnBackupFolder) {
  Write("src/a.htm", "a1\n");
  Write("src/ro.htm", "a2\n");
  Write("src/c.htm", "a3\n");
  MakeReadOnly("src/ro.htm");
  StartOn(true, "htm");
  SetPair(1, "a", "ab");
  Type("EdtBackupPath", src + "/bak");
  Click("BtnDirDavaVozevor");

  // The copies made inside the tree are not processed: every path was collected first.
  EXPECT_EQ(Tree("src"),
            "a.htm: ab1<CR><LF>\nbak/a.htm: a1<CR><LF>\nbak/c.htm: a3<CR><LF>\nbak/ro.htm: a2<CR><LF>\n"
            "c.htm: ab3<CR><LF>\nro.htm: a2<LF>\n");
  EXPECT_EQ(SortedPaneLines(), "~/src//a.htm\n~/src//c.htm\n保存~/src//ro.htm失败：the file is read-only\n");
  EXPECT_EQ(Status(), "代替结束，1个文件失败（见输出窗口）");
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(Restore(false), kRestoreQuestion);
}

TEST_F(BatchReplaceTest, FolderTreeWithAnEmptyExtensionFieldChangesNothingAndEnds) {
  Write("src/a.htm", "a\n");
  Write("src/b.txt", "a\n");
  StartOn(false);
  SetPair(1, "a", "b");
  Type("EdtEXT", "");
  Click("BtnDirDavaVozevor");

  EXPECT_EQ(Tree("src"), "a.htm: a<LF>\nb.txt: a<LF>\n");
  EXPECT_EQ(PaneLines(), std::vector<std::string>{});
  EXPECT_EQ(Status(), "所有代替已经完成。");
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(Restore(false), kRestoreQuestion);
}

TEST_F(BatchReplaceTest, DefaultExtensionButtonFillsTheField) {
  StartOn(false, "md");
  Click("BtnDefaultExt");
  EXPECT_EQ(Find<QLineEdit>("EdtEXT")->text().toStdString(), "htm,html,shtml,asp,php,aspx,jsp,txt,js,css");
}

TEST_F(BatchReplaceTest, PatternRunReplacesSpansKeepsTheKindAndTheBarHidden) {
  Write("src/a.htm", "a{x}b{y}c\n");
  Write("src/sub/b.htm", "[a]b]\n");
  StartOn(true, "htm");
  EXPECT_TRUE(Find<QToolButton>("BtnPiPeiDir")->isHidden());
  Find<QToolButton>("BtnPiPeiDir")->show();
  SetPair(1, "{#key#}", "");
  SetPair(2, "[#key#]", "X");
  Click("BtnPiPeiDir");

  EXPECT_EQ(Tree("src"), "a.htm: abc<CR><LF>\nsub/b.htm: Xb]<CR><LF>\n");
  EXPECT_EQ(Tree("bak"), "a.htm: a{x}b{y}c<CR><LF>\nb.htm: [a]b]<CR><LF>\n");
  EXPECT_EQ(SortedPaneLines(), "~/src//a.htm\n~/src//sub/b.htm\n");
  EXPECT_EQ(Status(), "代替完成");
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(Bar()->value(), 80);
  EXPECT_EQ(Restore(false), kNothingToRestore);
}

TEST_F(BatchReplaceTest, PatternRunStopsAtAReadOnlyFile) {
  for (const char* name : {"f1.htm", "f2.htm", "f3.htm", "f4.htm"})
    Write(std::string("src/") + name, "(a)\n");
  MakeReadOnly("src/f2.htm");
  StartOn(false, "htm");
  Find<QToolButton>("BtnPiPeiDir")->show();
  SetPair(1, "(#key#)", "X");
  Click("BtnPiPeiDir");

  // The files go in the file system's order: those before the read-only one are done.
  std::vector<std::string> expected;
  std::string status;
  bool stopped = false;
  for (const CollectedFile& file : CollectTree(src + "/", "htm")) {
    const std::string name(FileNamePart(file.realPath));
    stopped = stopped || name == "f2.htm";
    expected.push_back(name + (stopped ? ": (a)<LF>" : ": X<CR><LF>"));
    if (!stopped) status = "保存~/src//" + name;
  }
  EXPECT_EQ(Tree("src"), Sorted(expected));
  EXPECT_EQ(Home(Status()), status);
  EXPECT_EQ(Boxes(), "");
}

// While a batch, restore or rename lets events run, every button that starts one is
// pressed again and again; the result must be the one of an undisturbed run.
struct OverlapCase {
  const char* name;
  const char* button;
  const char* before;  // a batch that runs first, undisturbed, or ""
  bool selectFirst;    // a.htm and b.htm selected before anything runs
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class BatchOverlap : public BatchTest, public ::testing::WithParamInterface<OverlapCase> {
 protected:
  // Builds the same tree, starts a fresh window and runs the case; with pressAgain,
  // a timer presses every batch button whenever the running operation lets events run.
  std::string Run(bool pressAgain) {
    const OverlapCase& c = GetParam();
    Stop();
    std::filesystem::remove_all(src);
    std::filesystem::remove_all(bak);
    Write("src/a.htm", "a1\n");
    Write("src/b.htm", "a2\n");
    Write("src/sub/c.htm", "a3\n");
    boxes.clear();
    StartOn(true, "htm", "OldFileName=.htm\r\nNewFileName=.html\r\n");
    SetPair(1, "a", "ab");
    Find<QToolButton>("BtnPiPeiDir")->show();
    if (c.selectFirst) Select({"a.htm", "b.htm"});
    if (*c.before) Click(c.before);
    if (std::string(c.button).starts_with("BtnRplace")) ShowTab(1);

    int presses = 0;
    QTimer again;
    again.setInterval(0);
    QObject::connect(&again, &QTimer::timeout, [&] {
      ++presses;
      for (const char* name : {"BtnDavaVozevor", "BtnDirDavaVozevor", "BtnBatchReturn", "BtnPiPeiDir",
                               "BtnReplaceFileName", "BtnRplaceNameOfDIR"})
        Find<QToolButton>(name)->click();
    });
    if (pressAgain) again.start();
    Click(c.button);
    again.stop();
    pumpEvents(20);
    if (pressAgain) {
      EXPECT_GT(presses, 0) << "the operation let no events run";
    }
    return "src:\n" + Tree("src") + "bak:\n" + Tree("bak") + "pane:\n" + SortedPaneLines() +
           "status: " + Home(Status()) + "\nbar: " + (BarShown() ? "shown" : "hidden") + "\nboxes:\n" +
           Boxes() + "list:\n" + ListText();
  }
};

TEST_P(BatchOverlap, SecondStartWhileOneRunsIsIgnored) {
  const std::string undisturbed = Run(false);
  EXPECT_EQ(Run(true), undisturbed);
}

const OverlapCase kOverlapCases[] = {
    {"SelectedFiles", "BtnDavaVozevor", "", true},
    {"FolderTree", "BtnDirDavaVozevor", "", false},
    {"RestoreSelected", "BtnBatchReturn", "BtnDavaVozevor", true},
    {"RestoreFolder", "BtnBatchReturn", "BtnDirDavaVozevor", false},
    {"TreeRename", "BtnRplaceNameOfDIR", "", false},
    {"Pattern", "BtnPiPeiDir", "", false},
};

INSTANTIATE_TEST_SUITE_P(Operations, BatchOverlap, ::testing::ValuesIn(kOverlapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two selected items that lead to one file: the file gets the pairs once and the second
// item is passed over with a line. The batch's end shows the caret file in the pane, so
// the line is looked for while events run at the file after it.
TEST_F(BatchReplaceTest, TwoSelectedItemsOfOneFileChangeItOnce) {
  struct Case {
    const char* name;
    bool symbolic;  // l.txt a symbolic link to t.txt, else a second hard link
    const char* src;
    // The pane's lines at the last event run: the caret file's text as the clicks showed
    // it, then the batch's lines.
    std::vector<std::string> lines;
  } cases[] = {
      {"symbolic link beside its target",
       true,
       "l.txt: xx<CR><LF>\nt.txt: xx<CR><LF>\nz.txt: xx<CR><LF>\n",
       {"x", "~/src//l.txt", "跳过~/src//t.txt：与~/src//l.txt是同一个文件，已处理过"}},
      {"two hard links",
       false,
       "l.txt: xx<CR><LF>\nt.txt: x<LF>\nz.txt: xx<CR><LF>\n",
       {"x", "~/src//l.txt", "~/src//l.txt另有硬链接：新内容只在这个名字下，其他名字保留原来的内容",
        "跳过~/src//t.txt：与~/src//l.txt是同一个文件，已处理过"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stop();
    std::filesystem::remove_all(src);
    std::filesystem::remove_all(bak);
    Write("src/t.txt", "x\n");
    Write("src/z.txt", "x\n");
    if (c.symbolic) {
      ASSERT_EQ(symlink("t.txt", (src + "/l.txt").c_str()), 0);
    } else {
      ASSERT_EQ(link((src + "/t.txt").c_str(), (src + "/l.txt").c_str()), 0);
    }
    StartOn(true);
    SetPair(1, "x", "xx");
    Select({"l.txt", "t.txt", "z.txt"});
    // Slow steps make events run at z.txt, where a timer looks at the pane.
    const QMetaObject::Connection slow =
        QObject::connect(Bar(), &QProgressBar::valueChanged, [] { usleep(40000); });
    std::string seen;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] { seen = Pane(); });
    watcher.start();
    Click("BtnDavaVozevor");
    watcher.stop();
    QObject::disconnect(slow);

    EXPECT_EQ(Tree("src"), c.src);
    EXPECT_EQ(std::filesystem::is_symlink(src + "/l.txt"), c.symbolic);
    // One backup copy, of the item that was processed.
    EXPECT_EQ(Tree("bak"), "l.txt: x<CR><LF>\nz.txt: x<CR><LF>\n");
    EXPECT_EQ(LinesOf(Home(seen)), c.lines);
    EXPECT_EQ(Pane(), "xx\n");
    EXPECT_EQ(Status(), "所有代替已经完成。");
    EXPECT_FALSE(BarShown());

    if (!c.symbolic) continue;
    // The restore brings the text back once, and passes over the second item too.
    EXPECT_EQ(Restore(), kRestoreQuestion);
    EXPECT_EQ(Tree("src"), "l.txt: x<CR><LF>\nt.txt: x<CR><LF>\nz.txt: x<CR><LF>\n");
    EXPECT_TRUE(std::filesystem::is_symlink(src + "/l.txt"));
    const std::vector<std::string> restored = PaneLines();
    ASSERT_GE(restored.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(restored.end() - 3, restored.end()),
              (std::vector<std::string>{"~/src/l.txt", "跳过~/src/t.txt：与~/src/l.txt是同一个文件，已处理过",
                                        "~/src/z.txt"}));
    EXPECT_EQ(Home(Status()), "已把~/bak/z.txt恢复到~/src/z.txt");
  }
}
