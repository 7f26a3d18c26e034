#include "platform/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"

namespace {

// Programs that log their name and arguments ("kate <a b>") to one file, in a PATH of
// their own for the life of the object, so that the real programs are never reached.
class StubPrograms final {
 public:
  StubPrograms() : m_log(m_dir.file("calls.log")) {
    writeBytes(m_log, "");
    const char* old = std::getenv("PATH");
    m_oldPath = old ? old : "";
  }
  ~StubPrograms() { setenv("PATH", m_oldPath.c_str(), 1); }
  StubPrograms(const StubPrograms&) = delete;
  StubPrograms& operator=(const StubPrograms&) = delete;

  // A logging program `name` in the PATH folder `folder`.
  void add(const std::string& folder, const std::string& name, mode_t mode = 0755) const {
    std::string script = "#!/bin/sh\nline='" + name + "'\nfor a in \"$@\"; do line=\"$line <$a>\"; done\n" +
                         "printf '%s\\n' \"$line\" >> '" + m_log + "'\n";
    chmod(m_dir.write(folder + "/" + name, script).c_str(), mode);
  }
  void usePath(const std::vector<std::string>& folders) const {
    std::string path;
    for (const std::string& f : folders) path += (path.empty() ? "" : ":") + m_dir.file(f);
    setenv("PATH", path.c_str(), 1);
  }
  std::string folder(const std::string& name) const { return m_dir.file(name); }

  // The first logged line, waiting for it since the programs run detached.
  std::string firstLine() const {
    for (int attempt = 0; attempt < 150; ++attempt) {
      std::string log = readBytes(m_log);
      std::size_t end = log.find('\n');
      if (end != std::string::npos) return log.substr(0, end);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "(nothing started)";
  }

 private:
  TempDir m_dir;
  std::string m_log;
  std::string m_oldPath;
};

TEST(Shell, SafeArgument) {
  struct Case {
    const char* arg;
    const char* safe;
  } cases[] = {
      {"-x", "./-x"}, {"--help", "./--help"}, {"-", "./-"}, {"a-b", "a-b"}, {"/-x", "/-x"},
      {"", ""},       {" -x", " -x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(shell::safeArgument(c.arg), c.safe);
  }
}

TEST(Shell, TextEditorIsTheFirstOfTheListOnPath) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> programs;  // folder, program
    std::vector<std::string> path;
    std::string file;
    std::string line;
  } cases[] = {
      {"list order wins over path order",
       {{"a", "leafpad"}, {"a", "kate"}, {"b", "gedit"}, {"b", "xdg-open"}},
       {"a", "b"},
       "/tmp/a b.txt",
       "gedit </tmp/a b.txt>"},
      {"gnome editor first",
       {{"a", "gnome-text-editor"}, {"a", "gedit"}},
       {"a"},
       "/x",
       "gnome-text-editor </x>"},
      {"last of the list", {{"a", "leafpad"}, {"a", "xdg-open"}}, {"a"}, "f", "leafpad <f>"},
      {"no editor", {{"a", "xdg-open"}}, {"a"}, "/x.txt", "xdg-open </x.txt>"},
      {"leading dash", {{"a", "mousepad"}}, {"a"}, "-n.txt", "mousepad <./-n.txt>"},
      {"shell text stays one argument", {{"a", "xed"}}, {"a"}, "/a;b $(c) 'd'", "xed </a;b $(c) 'd'>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StubPrograms stubs;
    for (const auto& [folder, program] : c.programs) stubs.add(folder, program);
    stubs.usePath(c.path);
    shell::openInTextEditor(c.file);
    EXPECT_EQ(stubs.firstLine(), c.line);
  }
}

TEST(Shell, EditorThatCannotRunIsPassedOver) {
  StubPrograms stubs;
  stubs.add("a", "gedit", 0644);
  mkdir((stubs.folder("a") + "/kate").c_str(), 0755);
  stubs.add("a", "pluma");
  stubs.usePath({"a"});
  shell::openInTextEditor("/f");
  EXPECT_EQ(stubs.firstLine(), "pluma </f>");
}

TEST(Shell, StartDetached) {
  StubPrograms stubs;
  stubs.add("a", "prog");
  stubs.usePath({"a"});
  EXPECT_FALSE(shell::startDetached({}));
  EXPECT_FALSE(shell::startDetached({""}));
  EXPECT_FALSE(shell::startDetached({"no-such-program-here", "x"}));
  EXPECT_TRUE(shell::startDetached({"prog", "one two", "", "\"q\"", "$HOME", "*"}));
  EXPECT_EQ(stubs.firstLine(), "prog <one two> <> <\"q\"> <$HOME> <*>");
}

TEST(Shell, OpenWithDefault) {
  StubPrograms stubs;
  stubs.add("a", "xdg-open");
  stubs.usePath({"a"});
  shell::openWithDefault("-v");
  EXPECT_EQ(stubs.firstLine(), "xdg-open <./-v>");
}

}  // namespace
