// Folder names in every locale: under C (the GBK code page), C.UTF-8 and zh_CN.GBK, a
// folder picked in the picker, typed into the source field or listed names the folder
// on disk, with names that are UTF-8, GBK and neither. The locale is taken when the
// program starts, so each locale runs this program again as a child with that locale.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <clocale>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "dialogs/dirselect.h"
#include "dialogtest.h"
#include "mainform_fixture.h"
#include "platform/codepage.h"
#include "platform/foldertree.h"
#include "platform/memotext.h"
#include "platform/qtext.h"
#include "support/codepagescope.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "ZOQ_LOCALE_CHILD";

// The folder names, made with these very bytes: UTF-8 as Linux makes names, GBK as a
// GBK system makes them, and Latin-1.
const std::vector<std::string> kFolderNames = {
    "\xE4\xB8\xAD\xE6\x96\x87\xE7\x9B\xAE\xE5\xBD\x95",  // 中文目录 in UTF-8
    "\xD6\xD0\xCE\xC4",                                  // 中文 in GBK
    "caf\xE9",                                           // café in Latin-1
};
// Each holds a file with an ASCII name and one with a GBK name (表).
const std::set<std::string> kFileNames = {"a.txt", "\xB1\xED.txt"};

// Every entry below root, relative to it, one per line, sorted.
std::string listing(const std::string& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.insert(fs::relative(entry.path(), root).string());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs the program with the arguments and these variables added to its environment.
Outcome spawn(const std::vector<std::string>& args, const std::vector<std::string>& variables) {
  std::vector<std::string> env = variables;
  for (char** v = environ; *v; ++v) {
    const std::string entry = *v;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = name == "LANGUAGE";
    for (const std::string& own : variables) replaced = replaced || own.substr(0, own.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int pipeFds[2];
  Outcome run;
  if (::pipe(pipeFds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    run.status = -rc;
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

bool localeAvailable(const char* name) {
  locale_t l = ::newlocale(LC_ALL_MASK, name, nullptr);
  if (!l) return false;
  ::freelocale(l);
  return true;
}

// ---------------------------------------------------------------------------
// In the parent: one child per locale.

struct LocaleCase {
  const char* name;
  const char* locale;
  const char* codeset;  // what the child must find in force
};

class LocaleNames : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleNames, WindowsNameTheFoldersOnDisk) {
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "a child runs the window tests only";
  const LocaleCase& c = GetParam();
  TempDir locales;
  std::vector<std::string> variables = {std::string("LANG=") + c.locale, std::string("LC_ALL=") + c.locale,
                                        std::string(kChildVariable) + "=" + c.codeset};
  if (!localeAvailable(c.locale)) {
    // Made for this run in a folder of its own; the system's locales stay as they are.
    const Outcome made =
        spawn({"localedef", "-i", "zh_CN", "-f", "GBK", locales.path() + "/" + c.locale}, {});
    if (made.status == -ENOENT)
      GTEST_SKIP() << "localedef is not installed, so " << c.locale << " cannot be made";
    ASSERT_EQ(made.status, 0) << made.output;
    variables.push_back("LOCPATH=" + locales.path());
  }
  const Outcome child = spawn({"/proc/self/exe", "--gtest_filter=LocaleWindows.*"}, variables);
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 2 tests."), std::string::npos) << child.output;
  EXPECT_EQ(child.output.find("SKIPPED"), std::string::npos) << child.output;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleNames,
                         ::testing::Values(LocaleCase{"C", "C", "ANSI_X3.4-1968"},
                                           LocaleCase{"CUtf8", "C.UTF-8", "UTF-8"},
                                           LocaleCase{"ZhCnGbk", "zh_CN.GBK", "GBK"}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// In the child: the windows in the locale it was started with.

class LocaleWindows : public MainFormTest {
 protected:
  void SetUp() override {
    const char* codeset = std::getenv(kChildVariable);
    if (!codeset) GTEST_SKIP() << "runs in a child started with its own locale";
    // As the program does at start: the locale from the environment decides the code page.
    std::setlocale(LC_ALL, "");
    ASSERT_STREQ(nl_langinfo(CODESET), codeset);
    m_codePage.emplace(codepage::fromCodeset(nl_langinfo(CODESET)));
    MainFormTest::SetUp();
    root = m_home.path() + "/names";
    for (std::size_t i = 0; i < kFolderNames.size(); ++i) {
      for (const std::string& file : kFileNames)
        m_home.write("names/" + kFolderNames[i] + "/" + file, "in folder " + std::to_string(i));
    }
    before = listing(root);
  }

  void TearDown() override {
    if (!std::getenv(kChildVariable)) return;
    MainFormTest::TearDown();
  }

  // The names of the list's items as bytes.
  std::set<std::string> listedNames() const {
    std::set<std::string> names;
    for (int i = 0; i < form->itemCount(); ++i) names.insert(form->itemText(i));
    return names;
  }

  std::string root;
  std::string before;
  std::optional<CodePageScope> m_codePage;
};

// The picker lists each folder under its shown name, and a click on it and a confirm
// give back its bytes; the path field shows it and, typed back, selects it.
TEST_F(LocaleWindows, PickerShowsAndReturnsEveryName) {
  TFrmDirSelect picker(nullptr);
  auto* tree = picker.findChild<FolderTree*>("ShellTreeView1");
  auto* field = picker.findChild<QLineEdit*>("EdtPath");
  for (const std::string& name : kFolderNames) {
    SCOPED_TRACE(pathToQString(name).toStdString());
    const std::string folder = root + "/" + name;
    ASSERT_TRUE(picker.SetPath(root));
    tree->expand(tree->itemOf(root));
    const QModelIndex item = tree->itemOf(folder);
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(item.data().toString(), pathToQString(name));
    std::string typedBack;
    runModal(picker, [&] {
      tree->scrollTo(item);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(item).center());
      EXPECT_EQ(field->text(), pathToQString(folder));
      // The field's text, entered again, selects the same folder.
      ASSERT_TRUE(picker.SetPath(root));
      QTest::keyClick(field, Qt::Key_Return);
      typedBack = picker.Path();
      QTest::mouseClick(picker.findChild<QToolButton*>("BtnConfirm"), Qt::LeftButton);
    });
    EXPECT_EQ(typedBack, folder);
    EXPECT_EQ(picker.SelectedPath, folder);
  }
  EXPECT_EQ(listing(root), before);
  EXPECT_EQ(boxes.texts(), QString());
}

// The main window: each folder typed into the source field, and each picked through the
// source-folder button, lists its own files with their bytes and shows their contents;
// no folder is made on the way.
TEST_F(LocaleWindows, SourceFieldAndPickerListTheFolderOnDisk) {
  m_app.write("defualt.ini", std::string(kHelpOffSettings) + "[default]\r\nRECPath=" + root + "\r\n");
  Start();
  Show();
  auto* path = Find<QLineEdit>("EdtPath");
  auto* list = Find<QListWidget>("LbDocList");
  for (std::size_t i = 0; i < kFolderNames.size(); ++i) {
    const std::string folder = root + "/" + kFolderNames[i];
    SCOPED_TRACE(pathToQString(folder).toStdString());

    path->setFocus(Qt::MouseFocusReason);
    path->setText(pathToQString(folder));
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_EQ(listedNames(), kFileNames);
    const QList<QListWidgetItem*> ascii = list->findItems(QStringLiteral("a.txt"), Qt::MatchExactly);
    ASSERT_EQ(ascii.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(ascii.front()).center());
    EXPECT_EQ(MemoText(*Find<QPlainTextEdit>("MemoHint")), "in folder " + std::to_string(i));

    path->setText(pathToQString(root));
    QTest::keyClick(path, Qt::Key_Return);
    bool picked = false;
    QTimer::singleShot(0, [&] {
      TFrmDirSelect* picker = nullptr;
      if (!waitUntil([&] { return (picker = form->findChild<TFrmDirSelect*>()) && picker->isVisible(); }))
        return;
      picked = picker->SetPath(folder);
      QTest::mouseClick(picker->findChild<QToolButton*>("BtnConfirm"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QToolButton>("BtnSelectDir"), Qt::LeftButton);
    EXPECT_TRUE(picked);
    EXPECT_EQ(path->text(), pathToQString(folder));
    EXPECT_EQ(listedNames(), kFileNames);
  }
  EXPECT_EQ(listing(root), before);
  EXPECT_EQ(boxes.texts(), QString());
}

}  // namespace
