// The settings file and the pair files: what a start loads, what the normal end
// saves, and the stored values that are odd or broken.
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "mainform_fixture.h"
#include "web/helpFrm.h"

namespace {

// "section.key=value" for every key line of an INI text, in file order.
std::string IniKeys(const std::string& text) {
  std::string out, section;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    if (line.front() == '[')
      section = line.substr(1, line.find(']') - 1);
    else
      out += section + "." + line + "\n";
  }
  return out;
}

}  // namespace

class MainFormSettingsTest : public MainFormTest {
 protected:
  QLineEdit* Field(const char* name) const { return Find<QLineEdit>(name); }

  // Everything that the settings give the window, one item per line.
  std::string Loaded() const {
    std::string out;
    for (const char* name :
         {"EdtPath", "EdtOutput", "EdtBackupPath", "EditOldFileName", "EditNewFileName", "EdtEXT"})
      out += std::string(name) + "=" + Field(name)->text().toStdString() + "\n";
    out += "BackupWhenT=" + std::to_string(Find<QCheckBox>("cbBackupWhenTransfter")->isChecked()) + "\n";
    out += "CbCover=" + std::to_string(Find<QCheckBox>("CbCover")->isChecked()) + "\n";
    out += "tab=" + std::to_string(form->ActiveTabIndex()) + "\n";
    out += "help=" + std::to_string(ShowHelpDocWhenRun) + "\n";
    for (int i = 1; i <= 3; ++i)
      out += "pair" + std::to_string(i) + "=" + form->findText(i) + "|" + form->replaceText(i) + "\n";
    return out;
  }

  std::string Defaults(const std::string& help = "1") const {
    const std::string base = m_home.path() + "/ZOQSoft/DavaVozevor/";
    return "EdtPath=" + base + "source/\nEdtOutput=" + base + "output/\nEdtBackupPath=" + base +
           "bak/\nEditOldFileName=\nEditNewFileName=\n"
           "EdtEXT=htm,html,shtml,asp,php,aspx,jsp,txt,js,css\nBackupWhenT=0\nCbCover=0\ntab=0\nhelp=" +
           help + "\npair1=|\npair2=|\npair3=|\n";
  }

  std::string Ini() const { return IniKeys(m_app.read("defualt.ini")); }
};

TEST_F(MainFormSettingsTest, WithoutFilesEveryFieldHasItsDefault) {
  std::filesystem::remove(m_app.file("defualt.ini"));
  Start();
  EXPECT_EQ(Loaded(), Defaults());
  // The default source folder is made on the way, and the list is empty.
  EXPECT_TRUE(files::folderExists(SourceFolder()));
  EXPECT_EQ(ListText(), "");
  EXPECT_EQ(boxes.texts(), QString());
}

TEST_F(MainFormSettingsTest, EveryValueComesBackAfterANormalEnd) {
  m_app.write("src/b.txt", "");
  m_app.write("src/a.txt", "");
  m_app.write("defualt.ini",
              "[defualt]\r\nShowHelpDocWhenRun=0\r\n[default]\r\nRECPath=" + m_app.file("src") + "\r\n");
  Start();
  Show();
  Field("EdtOutput")->setText(QStringLiteral("/out put"));
  Field("EdtBackupPath")->setText(QStringLiteral("/备份"));
  Field("EdtEXT")->setText(QStringLiteral("txt, md"));
  QTest::mouseClick(Find<QCheckBox>("cbBackupWhenTransfter"), Qt::LeftButton);
  auto* tabs = Find<QTabWidget>("PageControl1");
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  QTest::keyClicks(Field("EditOldFileName"), "old");
  TypeText(Field("EditNewFileName"), QStringLiteral("新"));
  QTest::keyClicks(form->FindMemo(1), "  find one ");
  QTest::keyClick(form->FindMemo(1), Qt::Key_Return);
  QTest::keyClicks(form->FindMemo(1), "second");
  TypeText(form->ReplaceMemo(2), QStringLiteral("替换"));
  QTest::keyClick(form->ReplaceMemo(2), Qt::Key_Return);
  ClickItem(1);
  const std::string shown = Loaded();
  Stop();

  EXPECT_EQ(Ini(),
            "defualt.ShowHelpDocWhenRun=0\n"
            "default.RECPath=" +
                m_app.file("src") +
                "\n"
                "default.OutputPath=/out put\n"
                "default.OldFileName=old\n"
                "default.NewFileName=新\n"
                "default.EdtEXT=txt, md\n"
                "default.BackupWhenT=1\n"
                "default.CbCover=0\n"
                "default.BackupPath=/备份\n"
                "default.BatchType=1\n"
                "default.curListIndex=1\n");
  // The pair files hold the memo texts untrimmed, CR LF between lines and none added.
  std::string pairs;
  for (const char* name : {"KeyText1.txt", "ReplaceText1.txt", "KeyText2.txt", "ReplaceText2.txt",
                           "KeyText3.txt", "ReplaceText3.txt"}) {
    ASSERT_TRUE(files::fileExists(m_app.file(name))) << name;
    pairs += std::string(name) + "=[" + m_app.read(name) + "]\n";
  }
  EXPECT_EQ(pairs,
            "KeyText1.txt=[  find one \r\nsecond]\nReplaceText1.txt=[]\n"
            "KeyText2.txt=[]\nReplaceText2.txt=[替换\r\n]\n"
            "KeyText3.txt=[]\nReplaceText3.txt=[]\n");

  Start();
  EXPECT_EQ(Loaded(), shown);
  EXPECT_EQ(form->ListCaretIndex(), 1);
}

struct StoredCase {
  const char* name;
  std::string ini;
  std::string loaded;  // lines of Loaded() that differ from the defaults, as "key=value"
};

class MainFormStoredValueTest : public MainFormSettingsTest,
                                public ::testing::WithParamInterface<StoredCase> {};

TEST_P(MainFormStoredValueTest, LoadsAsTheSettingsSay) {
  const StoredCase& c = GetParam();
  // "$APP" stands for the program folder, so that no case makes a folder elsewhere.
  auto place = [&](std::string text) {
    for (std::size_t at; (at = text.find("$APP")) != std::string::npos;) text.replace(at, 4, m_app.path());
    return text;
  };
  m_app.write("defualt.ini", place(c.ini));
  Start();
  std::string expected = Defaults();
  const std::string loaded = place(c.loaded);
  for (std::size_t at = 0; at < loaded.size();) {
    const std::size_t end = loaded.find('\n', at);
    const std::string line = loaded.substr(at, end - at);
    at = end + 1;
    const std::string key = line.substr(0, line.find('=') + 1);
    const std::size_t from = expected.find("\n" + key) + 1;
    expected.replace(from, expected.find('\n', from) - from, line);
  }
  EXPECT_EQ(Loaded(), expected);
}

const std::string kLong(3000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Values, MainFormStoredValueTest,
    ::testing::Values(
        StoredCase{"HelpOffInItsOwnSection", "[defualt]\r\nShowHelpDocWhenRun=0\r\n", "help=0\n"},
        // The switch is read from "defualt" alone, not from the section of the other keys.
        StoredCase{"HelpOffInTheOtherSectionIsNotRead", "[default]\r\nShowHelpDocWhenRun=0\r\n", ""},
        StoredCase{"BackupYesReadsAsOff", "[default]\r\nBackupWhenT=yes\r\n", ""},
        StoredCase{"BackupTwoReadsAsOn", "[default]\r\nBackupWhenT=2\r\n", "BackupWhenT=1\n"},
        StoredCase{"BackupHexReadsAsOn", "[default]\r\nBackupWhenT=0x1\r\n", "BackupWhenT=1\n"},
        StoredCase{"FileNameTab", "[default]\r\nBatchType=1\r\n", "tab=1\n"},
        StoredCase{"NoTabForFive", "[default]\r\nBatchType=5\r\n", "tab=-1\n"},
        StoredCase{"NoTabForMinusOne", "[default]\r\nBatchType=-1\r\n", "tab=-1\n"},
        StoredCase{"BatchTypeNotANumber", "[default]\r\nBatchType=one\r\n", ""},
        StoredCase{"CoverCopiesTheNormalizedSourceFolder",
                   "[default]\r\nRECPath=$APP//src\r\nOutputPath=/elsewhere\r\nCbCover=1\r\n",
                   "EdtPath=$APP//src\nEdtOutput=$APP/src/\nCbCover=1\n"},
        StoredCase{"EmptySourceFolderStaysEmpty", "[default]\r\nRECPath=\r\n", "EdtPath=\n"},
        StoredCase{"LongValueIsCut", "[default]\r\nOldFileName=" + kLong + "\r\n",
                   "EditOldFileName=" + kLong.substr(0, 2047) + "\n"},
        StoredCase{"QuotesAndBlanksAroundAValue", "[default]\r\nEdtEXT=  \"txt\"  \r\n", "EdtEXT=txt\n"},
        StoredCase{"SectionAndKeyInOtherCase", "[DEFAULT]\r\nnewfilename=n\r\n", "EditNewFileName=n\n"}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(MainFormSettingsTest, NoActiveTabIsSavedAsMinusOne) {
  m_app.write("defualt.ini", std::string(kHelpOffSettings) + "[default]\r\nBatchType=5\r\n");
  Start();
  Show();
  auto* tabs = Find<QTabWidget>("PageControl1");
  EXPECT_FALSE(tabs->currentWidget()->isVisible());
  Stop();
  EXPECT_NE(Ini().find("default.BatchType=-1\n"), std::string::npos) << Ini();

  // Picking a tab, even the one marked current, shows its page again.
  Start();
  Show();
  tabs = Find<QTabWidget>("PageControl1");
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                    tabs->tabBar()->tabRect(tabs->currentIndex()).center());
  EXPECT_TRUE(tabs->currentWidget()->isVisible());
  EXPECT_EQ(form->ActiveTabIndex(), tabs->currentIndex());
}

TEST_F(MainFormSettingsTest, CoverAtStartReplacesTheStoredOutputFolderAtTheNextSave) {
  m_app.write("defualt.ini", std::string(kHelpOffSettings) + "[default]\r\nRECPath=" + m_app.file("src") +
                                 "\r\nOutputPath=/else\r\nCbCover=1\r\n");
  Start();
  Stop();
  EXPECT_NE(Ini().find("default.OutputPath=" + m_app.file("src") + "/\n"), std::string::npos) << Ini();
}

TEST_F(MainFormSettingsTest, PairFilesComeBackWithCrLfAndUpToANul) {
  m_app.write("KeyText1.txt", "a\nb\n");
  m_app.write("ReplaceText1.txt", "c\rd");
  m_app.write("KeyText2.txt", std::string("before\0after", 12));
  m_app.write("ReplaceText3.txt", "\n  blank lines and spaces  \n\n");
  Start();
  EXPECT_EQ(form->findText(1), "a\r\nb\r\n");
  EXPECT_EQ(form->replaceText(1), "c\r\nd");
  EXPECT_EQ(form->findText(2), "before");
  EXPECT_EQ(form->replaceText(3), "\r\n  blank lines and spaces  \r\n\r\n");
  EXPECT_EQ(form->FindMemo(1)->blockCount(), 3);
  Stop();
  EXPECT_EQ(m_app.read("KeyText1.txt"), "a\r\nb\r\n");
  EXPECT_EQ(m_app.read("ReplaceText1.txt"), "c\r\nd");
  EXPECT_EQ(m_app.read("KeyText2.txt"), "before");
  EXPECT_EQ(m_app.read("ReplaceText3.txt"), "\r\n  blank lines and spaces  \r\n\r\n");
}

// A pair file that exists but cannot be read ends the load there: the later pair files
// are not read and the current folder stays empty, so no source folder is made.
TEST_F(MainFormSettingsTest, UnreadablePairFileEndsTheLoadQuietly) {
  m_app.write("ReplaceText1.txt", "later");
  ASSERT_EQ(symlink("/proc/self/mem", m_app.file("KeyText1.txt").c_str()), 0);
  Start();
  std::filesystem::remove(m_app.file("KeyText1.txt"));
  EXPECT_EQ(form->replaceText(1), "");
  EXPECT_EQ(ShowHelpDocWhenRun, false);
  EXPECT_FALSE(files::folderExists(SourceFolder()));
  EXPECT_EQ(ListText(), "");
  EXPECT_EQ(boxes.texts(), QString());
}

// The load ends at an unreadable first pair file, so none of the six was read: the end
// must leave all six as they are, also a memo typed into meanwhile, instead of emptying
// the five it never read.
TEST_F(MainFormSettingsTest, PairFilesThatWereNotLoadedAreNotWritten) {
  const std::pair<const char*, std::string> kept[] = {
      {"ReplaceText1.txt", "r1\r\n"}, {"KeyText2.txt", "k2"},         {"ReplaceText2.txt", "r2\n"},
      {"KeyText3.txt", "k3\rx"},      {"ReplaceText3.txt", "r3\xff"},
  };
  for (const auto& [name, bytes] : kept) m_app.write(name, bytes);
  ASSERT_EQ(symlink("/proc/self/mem", m_app.file("KeyText1.txt").c_str()), 0);
  Start();
  QTest::keyClicks(form->FindMemo(2), "typed");
  Stop();
  EXPECT_EQ(std::filesystem::read_symlink(m_app.file("KeyText1.txt")), "/proc/self/mem");
  for (const auto& [name, bytes] : kept) EXPECT_EQ(m_app.read(name), bytes) << name;
  EXPECT_EQ(boxes.texts(), QString());
}

// Pair files in GBK under a UTF-8 code page: the memos show "?" for what they cannot
// show, and a memo nobody edited gives back its file's own bytes, to the batches and to
// the end, which then leaves the file as it was. An edited memo saves what it shows.
TEST_F(MainFormSettingsTest, UneditedPairFileKeepsBytesTheCodePageCannotShow) {
  const std::string gbk = "\xC4\xE3\xBA\xC3\r\n\xCA\xC0\xBD\xE7";  // 你好, 世界 in GBK
  const std::string lf = "\xD6\xD0\n";                             // 中 and a line feed
  m_app.write("KeyText1.txt", gbk);
  m_app.write("ReplaceText1.txt", gbk);
  m_app.write("KeyText2.txt", lf);
  m_app.write("ReplaceText2.txt", gbk);
  Start();
  ASSERT_TRUE(form->FindMemo(1)->toPlainText().contains(QLatin1Char('?')));
  EXPECT_EQ(form->findText(1), gbk);
  EXPECT_EQ(form->findText(2), "\xD6\xD0\r\n");
  QTest::keyClick(form->ReplaceMemo(2), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(form->ReplaceMemo(2), "!");
  Stop();
  EXPECT_EQ(m_app.read("KeyText1.txt"), gbk);
  EXPECT_EQ(m_app.read("ReplaceText1.txt"), gbk);
  // Line ends become CR LF as for any pair file; the bytes themselves stay.
  EXPECT_EQ(m_app.read("KeyText2.txt"), "\xD6\xD0\r\n");
  EXPECT_EQ(m_app.read("ReplaceText2.txt"),
            "???\r\n????"
            "!");
  EXPECT_EQ(m_app.read("KeyText3.txt"), "");
}

// A program folder where nothing can be written: the end saves nothing and says nothing.
TEST_F(MainFormSettingsTest, UnwritableProgramFolderSavesNothing) {
  m_app.write("plain", "not a folder");
  files::setProgramFolder(m_app.file("plain") + "/");
  Start();
  EXPECT_TRUE(ShowHelpDocWhenRun);
  QTest::keyClicks(form->FindMemo(1), "text");
  Stop();
  EXPECT_EQ(m_app.read("plain"), "not a folder");
  EXPECT_EQ(m_app.read("defualt.ini"), std::string(kHelpOffSettings));
  EXPECT_FALSE(files::fileExists(m_app.file("KeyText1.txt")));
  EXPECT_EQ(boxes.texts(), QString());
}

// A line break pasted into a field cannot reach the settings file, where it would cut
// the value and start a key or section of its own.
TEST_F(MainFormSettingsTest, LineBreakInAFieldStaysOutOfTheSettingsFile) {
  Start();
  Field("EditOldFileName")->setText(QStringLiteral("first\r\n[defualt]\r\nShowHelpDocWhenRun=1"));
  Field("EdtEXT")->setText(QStringLiteral("txt\nBatchType=1"));
  Stop();
  EXPECT_EQ(IniKeys(m_app.read("defualt.ini")).find("defualt.ShowHelpDocWhenRun=1"), std::string::npos);
  Start();
  EXPECT_EQ(Field("EditOldFileName")->text(), QStringLiteral("first"));
  EXPECT_EQ(Field("EdtEXT")->text(), QStringLiteral("txt"));
  EXPECT_FALSE(ShowHelpDocWhenRun);
  EXPECT_EQ(form->ActiveTabIndex(), 0);
}

// Settings are written by the normal end alone.
TEST_F(MainFormSettingsTest, NothingIsWrittenBeforeTheEnd) {
  Start();
  Show();
  QTest::keyClicks(Field("EditOldFileName"), "x");
  form->close();
  EXPECT_EQ(m_app.read("defualt.ini"), std::string(kHelpOffSettings));
  EXPECT_FALSE(files::fileExists(m_app.file("KeyText1.txt")));
}
