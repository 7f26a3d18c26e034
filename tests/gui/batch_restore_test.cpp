// The restore button after each kind of batch, pressed on the main window; the copies
// and the restored files are read back from the disk.
#include <QApplication>
#include <QCheckBox>

#include "batch_fixture.h"

using BatchRestoreTest = BatchTest;

TEST_F(BatchRestoreTest, NothingToRestoreAfterStartAndOnceBackupsAreTurnedOff) {
  Write("src/a.txt", "a1\n");
  Write("bak/a.txt", "old copy\n");
  StartOn(true);
  EXPECT_EQ(Restore(), kNothingToRestore);

  SetPair(1, "a", "b");
  Select({"a.txt"});
  Click("BtnDavaVozevor");
  auto* box = Find<QCheckBox>("cbBackupWhenTransfter");
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_FALSE(box->isChecked());
  EXPECT_EQ(Restore(), kNothingToRestore);
  // Ticking the box again does not bring the batch back, although its copy is there.
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_TRUE(box->isChecked());
  EXPECT_EQ(Restore(), kNothingToRestore);

  EXPECT_EQ(Tree("src"), "a.txt: b1<CR><LF>\n");
  EXPECT_EQ(Tree("bak"), "a.txt: a1<CR><LF>\n");
  EXPECT_FALSE(BarShown());
}

TEST_F(BatchRestoreTest, QuestionComesBeforeTheBarAndNoChangesNothing) {
  Write("src/a.txt", "a1\n");
  StartOn(true);
  SetPair(1, "a", "b");
  Select({"a.txt"});
  Click("BtnDavaVozevor");
  ASSERT_FALSE(BarShown());

  std::string asked;
  bool barAtQuestion = false;
  bool answer = false;
  msgbox::setHook([&](msgbox::Kind, const QString& text, const QString& caption) {
    asked += caption.toStdString() + "|" + text.toStdString() + "\n";
    barAtQuestion = barAtQuestion || BarShown();
    return answer;
  });
  Click("BtnBatchReturn");
  EXPECT_EQ(asked, "文件恢复|确认要回复到原来的文件吗？\n");
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(Tree("src"), "a.txt: b1<CR><LF>\n");

  answer = true;
  Click("BtnBatchReturn");
  EXPECT_FALSE(barAtQuestion);
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(Tree("src"), "a.txt: a1<CR><LF>\n");
  msgbox::setHook([](msgbox::Kind, const QString&, const QString&) { return true; });
}

TEST_F(BatchRestoreTest, SelectedFilesRestoreTheFilesSelectedNowAndCanBeRepeated) {
  Write("src/0.txt", "zero\n");
  Write("src/a.txt", "a1\n");
  Write("src/b.txt", "a2\n");
  Write("src/c.txt", "a3\n");
  Write("bak/c.txt", "old c\n");
  StartOn(true);
  SetPair(1, "a", "z");
  Select({"a.txt", "b.txt"});
  Click("BtnDavaVozevor");
  ASSERT_EQ(Tree("src"), "0.txt: zero<LF>\na.txt: z1<CR><LF>\nb.txt: z2<CR><LF>\nc.txt: a3<LF>\n");

  // c.txt was never part of the batch: the older copy of its name is what comes back.
  Select({"b.txt", "c.txt"});
  EXPECT_EQ(Restore(), kRestoreQuestion);
  const std::string restored =
      "0.txt: zero<LF>\na.txt: z1<CR><LF>\nb.txt: a2<CR><LF>\nc.txt: old c<CR><LF>\n";
  EXPECT_EQ(Tree("src"), restored);
  const std::vector<std::string> lines = PaneLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"~/src/b.txt", "~/src/c.txt"}));
  EXPECT_EQ(Home(Status()), "已把~/bak/c.txt恢复到~/src/c.txt");
  EXPECT_FALSE(BarShown());
  // Eight steps for the batch, three for each restored file.
  EXPECT_EQ(Bar()->value(), 40);

  Write("src/b.txt", "changed\n");
  EXPECT_EQ(Restore(), kRestoreQuestion);
  EXPECT_EQ(Tree("src"), restored);

  // 0.txt has no copy: the restore ends there, before b.txt.
  Write("src/b.txt", "changed\n");
  Select({"0.txt", "b.txt"});
  EXPECT_EQ(Restore(), kRestoreQuestion);
  EXPECT_EQ(Tree("src"), "0.txt: zero<LF>\na.txt: z1<CR><LF>\nb.txt: changed<LF>\nc.txt: old c<CR><LF>\n");
  EXPECT_FALSE(BarShown());
}

TEST_F(BatchRestoreTest, FolderTreeCopiesEveryBackupToTheTopOfTheSourceFolder) {
  Write("src/sub/page.htm", "a here\n");
  StartOn(true, "htm,txt,png");
  SetPair(1, "a", "z");
  Click("BtnDirDavaVozevor");
  ASSERT_EQ(Tree("bak"), "page.htm: a here<CR><LF>\n");
  Write("bak/x/readme.txt", "x copy\n");
  Write("bak/y/readme.txt", "y copy\n");
  Write("bak/Index.HTM", "index copy");
  Write("bak/skip.png", "picture\n");
  Write("bak/notes.md", "notes\n");

  EXPECT_EQ(Restore(), kRestoreQuestion);
  const std::vector<std::string> lines = PaneLines();
  const auto later = std::find_if(lines.rbegin(), lines.rend(),
                                  [](const std::string& l) { return l.ends_with("readme.txt"); });
  ASSERT_NE(later, lines.rend());
  const std::string laterText = later->find("/x/") != std::string::npos ? "x copy" : "y copy";
  // sub/page.htm keeps its changed text; each copy lands on the top under its own name.
  const std::string restored =
      "Index.HTM: index copy<CR><LF>\npage.htm: a here<CR><LF>\nreadme.txt: " + laterText +
      "<CR><LF>\nsub/page.htm: z here<CR><LF>\n";
  EXPECT_EQ(Tree("src"), restored);
  EXPECT_EQ(
      SortedPaneLines(),
      "~/bak//index.htm\n~/bak//page.htm\n~/bak//x/readme.txt\n~/bak//y/readme.txt\n~/src//sub/page.htm\n");
  EXPECT_EQ(Home(Status()), "恢复" + lines.back());
  EXPECT_FALSE(BarShown());

  Write("src/page.htm", "changed\n");
  EXPECT_EQ(Restore(), kRestoreQuestion);
  EXPECT_EQ(Tree("src"), restored);

  // The extension list and the source folder are those in the fields now.
  Write("other/keep.txt", "");
  Type("EdtEXT", "txt");
  Type("EdtPath", m_home.file("other"));
  EXPECT_EQ(Restore(), kRestoreQuestion);
  EXPECT_EQ(Tree("other"), "keep.txt: \nreadme.txt: " + laterText + "<CR><LF>\n");
}

TEST_F(BatchRestoreTest, EmptyBackupFieldIsAskedForAfterTheQuestion) {
  Write("src/a.txt", "a1\n");
  StartOn(true);
  SetPair(1, "a", "b");
  Select({"a.txt"});
  Click("BtnDavaVozevor");
  Type("EdtBackupPath", "  ");
  Select({"a.txt"});
  ASSERT_NE(QApplication::focusWidget(), Find<QWidget>("EdtBackupPath"));

  EXPECT_EQ(Restore(), std::string(kRestoreQuestion) + kNoBackupFolder);
  EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("EdtBackupPath"));
  EXPECT_EQ(Tree("src"), "a.txt: b1<CR><LF>\n");
  EXPECT_TRUE(BarShown());
}

// A file holding a NUL byte never gets a copy, so the restore passes it over with a
// line, also where an older copy of its name waits in the backup folder, and goes on.
TEST_F(BatchRestoreTest, SelectedNulFileIsPassedOverAndTheRestoreGoesOn) {
  const std::string binary("bin\0ary\n", 8);
  Write("src/bin.dat", binary);
  Write("src/text.txt", "a text\n");
  StartOn(true);
  SetPair(1, "a", "z");
  Select({"bin.dat", "text.txt"});
  Click("BtnDavaVozevor");
  ASSERT_EQ(Tree("bak"), "text.txt: a text<CR><LF>\n");
  Write("bak/bin.dat", "older copy\n");

  Select({"bin.dat", "text.txt"});
  EXPECT_EQ(Restore(), kRestoreQuestion);
  EXPECT_EQ(Tree("src"), "bin.dat: bin<NUL>ary<LF>\ntext.txt: a text<CR><LF>\n");
  EXPECT_EQ(Tree("bak"), "bin.dat: older copy<LF>\ntext.txt: a text<CR><LF>\n");
  const std::vector<std::string> lines = PaneLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"跳过~/src/bin.dat：文件含有NUL字节，未作改动", "~/src/text.txt"}));
  EXPECT_EQ(Home(Status()), "已把~/bak/text.txt恢复到~/src/text.txt");
  EXPECT_FALSE(BarShown());
}
