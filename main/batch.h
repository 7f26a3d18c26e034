#pragma once
// The loops behind the main window's batch buttons: replacement in the selected files
// and in a folder tree, restore of the last batch, renaming, and the pattern run. They
// talk to the window only through BatchHost; the window keeps what is about its
// controls (the progress bar's showing, the backup box, the message and focus when
// there is no backup folder, the last batch kind, the end status, the refresh of the
// file list). Each loop catches its own errors: the result says whether it reached its
// normal end. All texts are byte strings in the system code page.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/extfilter.h"
#include "main/worktext.h"

// End texts and the message that the window shows, in UTF-8 (codepage::fromUtf8 them).
inline constexpr std::string_view BatchDoneStatus = "所有代替已经完成。";
inline constexpr std::string_view PatternDoneStatus = "代替完成";
inline constexpr std::string_view NoBackupFolderMessage = "请选择一个备份路径";
// The end status of a finished batch in which files failed; %s is their number.
inline constexpr std::string_view BatchFailedStatus = "代替结束，%s个文件失败（见输出窗口）";
inline constexpr std::string_view RenameFailedStatus = "改名结束，%s个文件失败（见输出窗口）";

// How a batch ended. Every file that failed has a line in the output pane that names it
// and gives the reason; a loop that stops at a failure says so in that line.
struct BatchResult {
  bool finished = false;  // the loop reached its normal end
  int failed = 0;         // files that could not be read, backed up, saved or moved
};

// The window's end status for a finished batch: the done text when nothing failed,
// else the failed text with the number (both UTF-8 formats), in the code page.
std::string EndStatus(std::string_view doneText, std::string_view failedText, int failed);

class BatchHost {
 public:
  virtual ~BatchHost() = default;

  // Pair 1 to 3 as its memos hold it at this moment, untrimmed; asked afresh for
  // every file, so changes made while events run take effect at the next file.
  virtual std::string findText(int pair) = 0;
  virtual std::string replaceText(int pair) = 0;
  // False when pair 1 to 3's find or replacement text lost a character on its way into
  // the code page (it became "?", which would match every "?"). A host that holds the
  // texts as bytes loses nothing.
  virtual bool pairRepresentable(int pair) {
    (void)pair;
    return true;
  }

  // The file list as it stands now; an index beyond it is not selected.
  virtual int itemCount() = 0;
  virtual bool itemSelected(int index) = 0;
  virtual std::string itemText(int index) = 0;

  virtual void progressStep() = 0;
  virtual void addOutputLine(std::string_view line) = 0;
  // Adds the line that names pair 1 to 3 as passed over (its text lost a character);
  // the loops call it once per pair and batch.
  virtual void namePassedOverPair(int pair);
  virtual void clearOutput() = 0;
  virtual void setStatus(std::string_view text) = 0;
  // Lets pending window events run between files.
  virtual void processEvents() = 0;
};

// The folder that a folder field's text names: the text normalized, untrimmed. None
// (empty) when the text is empty after trimming or, normalized, not an absolute path:
// a leading blank would otherwise put the folder under the working folder.
std::string FolderOfField(std::string_view fieldText);

// The backup folder for the field's text when backups are on: the field normalized,
// created with its parents when missing. nullopt when the field names no folder or no
// folder exists there afterwards (the window then asks for one).
std::optional<std::string> ResolveBackupFolder(std::string_view fieldText);
// The same for the folder-tree replacement, which creates the folder at the trimmed
// text but tests and uses the normalized untrimmed one.
std::optional<std::string> ResolveTreeBackupFolder(std::string_view fieldText);

// The name after a path's last "/".
std::string_view FileNamePart(std::string_view path);

// The pairs that a batch has named in the output pane as passed over: one line per
// pair and batch, not one per file.
struct PassedOverPairs {
  std::array<bool, 4> named{};  // pairs 1 to 3
};

// Pairs 1, 2, 3 trimmed, in order, each on the result of the one before; a pair with
// an empty find text is passed over, and so is one that is not representable, with a
// line the first time.
void ApplyPairs(WorkText& work, BatchHost& host, PassedOverPairs& passedOver);
// The same with ReplaceKeyPattern; an error in one pair leaves the text as it was
// before that pair.
void ApplyPatternPairs(WorkText& work, BatchHost& host, PassedOverPairs& passedOver);

// Every selected item of the file list whose file exists at sourceFolder + "/" + item:
// loaded, backup copy (when backupFolder is set), pairs, saved in place, one output line
// and the status "保存%s". sourceFolder is the normalized source field. The first failing
// file ends the batch (not finished); a file that holds a NUL byte, and an item that
// leads to a file already processed (a link, another hard link), are passed over with
// a line.
BatchResult ReplaceSelectedFiles(BatchHost& host, const std::string& sourceFolder,
                                 const std::optional<std::string>& backupFolder);

// The number of threads that the folder-tree replacement uses by default.
unsigned BatchThreads();

// ExtList from extText, then every file of the tree collected before any is touched,
// then each one as above; a file that fails is counted and the batch goes on. Not
// finished when the collection itself fails, or when an error that is no file's own
// (the window's, memory) ends a file.
// threads > 1 reads, replaces and saves files side by side; what the window sees and what
// the files and backup copies end with are the same as with one file after another, but
// that files are read ahead of the window: a pair edited while events run applies from
// the next file not yet read, not the next one shown; a file deleted while events run
// may already have been read and saved; and a batch that ends unfinished may have saved
// files after the last one shown. When no thread can be started the files go one after
// another.
BatchResult ReplaceFolderTree(BatchHost& host, const std::string& sourceFolder, std::string_view extText,
                              const std::optional<std::string>& backupFolder,
                              unsigned threads = BatchThreads());

// Restore after a batch on selected files: for each selected item whose file exists in
// the source folder, its backup copy read first and written over the file. A missing or
// unreadable copy, or a file that cannot be written, ends the restore (not finished). A
// file that holds a NUL byte never had a copy: it is passed over with a line.
BatchResult RestoreSelectedFiles(BatchHost& host, const std::string& sourceFolder,
                                 const std::string& backupFolder);
// Restore after a folder-tree batch: every file of the backup tree that passes the
// filters of extText, written to the top of the source folder under the copy's own
// name, in collection order. A target that cannot be written ends it (not finished); a
// target that holds a NUL byte is passed over with a line.
BatchResult RestoreFolderFiles(BatchHost& host, const std::string& sourceFolder, std::string_view extText,
                               const std::string& backupFolder);

// Renames every file directly in curDir, replacing the trimmed old text by the trimmed
// new text over the whole path; a move never overwrites, and one that fails is counted
// and passed over. Clears the output pane and adds a line only for a failed move. An
// empty curDir names no folder.
BatchResult RenameFolderFiles(BatchHost& host, const std::string& curDir, std::string_view oldText,
                              std::string_view newText);
// Renames every collected file of the tree under curDir (given a trailing "/" when it
// lacks one: the caller's current folder is updated), moving each from its real path
// to its shown path with the replacement made, so renamed files take lower-case names.
// One output line (the new path), a progress step and an event run per existing file;
// a move that fails adds a line of its own and is counted.
BatchResult RenameTreeFiles(BatchHost& host, std::string& curDir, std::string_view extText,
                            std::string_view oldText, std::string_view newText);

// The pattern run in its own order: the window collects (CollectTree) before it checks
// the backup folder, then runs the files; the first failing file ends the run (not
// finished).
std::vector<CollectedFile> CollectTree(const std::string& topFolder, std::string_view extText);
BatchResult PatternReplaceFiles(BatchHost& host, const std::vector<CollectedFile>& batch,
                                const std::optional<std::string>& backupFolder);
