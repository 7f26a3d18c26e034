// The two rename buttons of the file-name tab, pressed on the main window; the names
// are read back from the disk and the file list.
#include <memory>

#include "batch_fixture.h"

namespace {

// A folder whose own path holds none of the letters that the renames replace, so that
// only the names below it can match.
std::unique_ptr<TempDir> FolderWithout(std::string_view letters) {
  for (;;) {
    auto dir = std::make_unique<TempDir>();
    if (dir->path().find_first_of(letters) == std::string::npos) return dir;
  }
}

}  // namespace

struct RenameCase {
  const char* name;
  const char* button;
  const char* oldText;
  const char* newText;
  const char* tree;  // the files afterwards
  const char* pane;  // the output pane's lines, sorted, the folder written as "R"
  const char* list;  // the refilled file list
  int barValue;      // the progress bar's position: stepped, never shown
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class BatchRename : public BatchTest, public ::testing::WithParamInterface<RenameCase> {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    m_root = FolderWithout("abcx");
    src = m_root->path();
    writeBytes(src + "/Data.txt", "d");
    writeBytes(src + "/Alpha.htm", "h");
    writeBytes(src + "/Beta.md", "m");
    writeBytes(src + "/sub/Gamma.TXT", "g");
  }

  void Rename(const char* button, const std::string& oldText, const std::string& newText) const {
    ShowTab(1);
    Type("EditOldFileName", oldText);
    Type("EditNewFileName", newText);
    Click(button);
  }

  std::string RenamedPaths() const {
    std::string text = SortedPaneLines();
    for (std::size_t at; (at = text.find(src)) != std::string::npos;) text.replace(at, src.size(), "R");
    return text;
  }

  std::unique_ptr<TempDir> m_root;
};

TEST_P(BatchRename, RenamesByReplacingInThePath) {
  const RenameCase& c = GetParam();
  StartOn(false, "htm,txt");
  Rename(c.button, c.oldText, c.newText);

  EXPECT_EQ(TreeAt(src), c.tree);
  EXPECT_EQ(RenamedPaths(), c.pane);
  // The pane is cleared first, also when nothing is added to it.
  if (!*c.pane) {
    EXPECT_EQ(Pane(), "");
  }
  EXPECT_EQ(ListText(), c.list);
  EXPECT_EQ(Bar()->value(), c.barValue);
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Boxes(), "");
}

const RenameCase kRenameCases[] = {
    {"FolderAToB", "BtnReplaceFileName", "a", "b",
     "Alphb.htm: h\nBetb.md: m\nDbtb.txt: d\nsub/Gamma.TXT: g\n", "", "> Alphb.htm\n  Betb.md\n  Dbtb.txt\n",
     0},
    {"TreeAToB", "BtnRplaceNameOfDIR", "a", "b", "Beta.md: m\nblphb.htm: h\ndbtb.txt: d\nsub/gbmmb.txt: g\n",
     "R//blphb.htm\nR//dbtb.txt\nR//sub/gbmmb.txt\n", "> Beta.md\n  blphb.htm\n  dbtb.txt\n", 30},
    {"FolderBlankOldText", "BtnReplaceFileName", "   ", "x",
     "Alpha.htm: h\nBeta.md: m\nData.txt: d\nsub/Gamma.TXT: g\n", "", "> Alpha.htm\n  Beta.md\n  Data.txt\n",
     0},
    {"TreeEmptyOldTextLowerCasesTheNames", "BtnRplaceNameOfDIR", "", "x",
     "Beta.md: m\nalpha.htm: h\ndata.txt: d\nsub/gamma.txt: g\n",
     "R//alpha.htm\nR//data.txt\nR//sub/gamma.txt\n", "> alpha.htm\n  Beta.md\n  data.txt\n", 30},
};

INSTANTIATE_TEST_SUITE_P(Buttons, BatchRename, ::testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BatchRenameTest : public BatchRename {};

TEST_F(BatchRenameTest, TreeRenameGivesTheCurrentFolderOneTrailingSlash) {
  StartOn(false, "htm,txt");
  Rename("BtnRplaceNameOfDIR", "a", "b");
  Rename("BtnRplaceNameOfDIR", "b", "c");
  // "sub" holds the old text too: that file would move to a folder "suc", which is
  // missing, so it keeps its name while its line shows the path it was meant to take,
  // and a line of its own and the status tell of the failed move.
  EXPECT_EQ(
      RenamedPaths(),
      "R//clphc.htm\nR//dctc.txt\nR//suc/gcmmc.txt\n改名R//sub/gbmmb.txt失败：No such file or directory\n");
  EXPECT_EQ(Status(), "改名结束，1个文件失败（见输出窗口）");
  // The current-folder rename still finds the files through the folder with its "/".
  Rename("BtnReplaceFileName", "c", "x");
  EXPECT_EQ(TreeAt(src), "Beta.md: m\ndxtx.txt: d\nsub/gbmmb.txt: g\nxlphx.htm: h\n");
  EXPECT_EQ(Pane(), "");
}

// A NUL pasted into the new text ends it, as the field shows it: "s" alone replaces
// "sub", so the file would go to a folder "s" that does not exist and keeps its place.
// Taken whole, the path would have ended at the NUL and moved the file out of its
// folder, to a file named "s".
TEST_F(BatchRenameTest, PastedNulEndsTheNewText) {
  StartOn(false, "htm,txt");
  ShowTab(1);
  Type("EditOldFileName", "sub");
  auto* field = Find<QLineEdit>("EditNewFileName");
  field->clear();
  Paste(field, QString::fromUtf16(u"s\0x", 3));
  ASSERT_EQ(field->text().size(), 3);
  Click("BtnRplaceNameOfDIR");
  EXPECT_EQ(TreeAt(src), "Beta.md: m\nalpha.htm: h\ndata.txt: d\nsub/Gamma.TXT: g\n");
  EXPECT_EQ(
      RenamedPaths(),
      "R//alpha.htm\nR//data.txt\nR//s/gamma.txt\n改名R//sub/Gamma.TXT失败：No such file or directory\n");
  EXPECT_EQ(Boxes(), "");
}
