#include "main/batch.h"

#include <initializer_list>
#include <utility>

#include "common/globalparam.h"
#include "main/pattern.h"
#include "main/textmatch.h"
#include "platform/codepage.h"
#include "platform/fileidentity.h"
#include "platform/files.h"

namespace {

// The UTF-8 format in the code page with each "%s" filled by the next argument.
std::string formatText(std::string_view utf8Format, std::initializer_list<std::string_view> args) {
  const std::string format = codepage::fromUtf8(utf8Format);
  std::string out;
  auto arg = args.begin();
  std::size_t done = 0;
  for (std::size_t at = format.find("%s"); at != std::string::npos && arg != args.end();
       at = format.find("%s", done)) {
    out.append(format, done, at - done);
    out.append(*arg++);
    done = at + 2;
  }
  out.append(format, done);
  return out;
}

void reportNulFile(BatchHost& host, std::string_view shownPath) {
  host.addOutputLine(formatText("跳过%s：文件含有NUL字节，未作改动", {shownPath}));
}

// A file that could not be handled; line is its output pane line.
struct FileFailed {
  std::string line;
};

// Runs one step on a file; any error becomes FileFailed with a line that names the file
// (format: "%s" the path, then "%s" the system's reason).
template <class Step>
auto guarded(std::string_view utf8Format, std::string_view shownPath, Step&& step) {
  try {
    return step();
  } catch (const files::Changed& changed) {
    throw FileFailed{formatText(
        changed.gone() ? "未保存%s：读取之后它已被别的程序删除" : "未保存%s：读取之后它已被别的程序改动",
        {shownPath})};
  } catch (const files::Error& error) {
    throw FileFailed{formatText(utf8Format, {shownPath, error.reason()})};
  } catch (const std::exception& error) {
    throw FileFailed{formatText(utf8Format, {shownPath, error.what()})};
  }
}

void reportSaved(BatchHost& host, files::Saved saved, std::string_view shownPath) {
  if (saved == files::Saved::ThisNameOnly)
    host.addOutputLine(formatText("%s另有硬链接：新内容只在这个名字下，其他名字保留原来的内容", {shownPath}));
}

// The failure line of a loop that ends at it.
void reportStop(BatchHost& host, const FileFailed& failure) {
  host.addOutputLine(failure.line + codepage::fromUtf8("；操作已中止，后面的文件未处理"));
}

// The files an operation has already handled, so that a second list item leading to
// one of them (a symbolic link beside its target, another hard link) is passed over.
// A save gives a file a new identity: both the old and the new one are kept.
class HandledFiles final {
 public:
  // False, with a line, when the file at path was handled already.
  bool take(BatchHost& host, const std::string& path) {
    m_current = files::identityOf(path);
    if (!m_current) return true;
    for (const auto& [identity, first] : m_handled) {
      if (identity == *m_current) {
        host.addOutputLine(formatText("跳过%s：与%s是同一个文件，已处理过", {path, first}));
        return false;
      }
    }
    m_handled.emplace_back(*m_current, path);
    return true;
  }
  // After the file at path was saved.
  void saved(const std::string& path) {
    if (const std::optional<files::Identity> now = files::identityOf(path); now && now != m_current)
      m_handled.emplace_back(*now, path);
  }

 private:
  std::optional<files::Identity> m_current;
  std::vector<std::pair<files::Identity, std::string>> m_handled;
};

using PairStep = void (*)(WorkText&, BatchHost&);

// One file of a replacement batch or pattern run; a failure throws FileFailed, and the
// caller's rule decides whether the batch goes on.
void replaceInFile(BatchHost& host, WorkText& work, const std::string& realPath, std::string_view shownPath,
                   const std::optional<std::string>& backupFolder, PairStep applyPairs) {
  host.progressStep();
  if (!guarded("读取%s失败：%s", shownPath, [&] { return work.load(realPath); })) {
    reportNulFile(host, shownPath);
    return;
  }
  host.progressStep();
  if (backupFolder)
    guarded("备份%s失败：%s", shownPath,
            [&] { return work.save(*backupFolder + std::string(FileNamePart(realPath))); });
  applyPairs(work, host);
  host.progressStep();
  const files::Saved saved = guarded("保存%s失败：%s", shownPath, [&] { return work.saveLoaded(); });
  host.progressStep();
  host.processEvents();
  host.addOutputLine(shownPath);
  reportSaved(host, saved, shownPath);
  host.setStatus(formatText("保存%s", {shownPath}));
}

// Writes the backup copy over the target, which is read first: a target holding a NUL
// byte never had a copy made of it and is passed over (false), and a change that
// another program makes to the target meanwhile is not overwritten.
bool restoreCopy(BatchHost& host, WorkText& work, const std::string& copy, const std::string& target,
                 std::string_view shownTarget) {
  files::Stamp stamp;
  const std::string current =
      guarded("读取%s失败：%s", shownTarget, [&] { return files::readFile(target, &stamp); });
  if (current.find('\0') != std::string::npos) {
    reportNulFile(host, shownTarget);
    return false;
  }
  if (!guarded("读取备份%s失败：%s", copy, [&] { return work.load(copy); })) {
    reportNulFile(host, copy);
    return false;
  }
  host.progressStep();
  const std::string_view onDisk = current;
  const files::Saved saved = guarded("恢复%s失败：%s", shownTarget,
                                     [&] { return files::saveFile(target, work.text(), &stamp, &onDisk); });
  reportSaved(host, saved, shownTarget);
  return true;
}

}  // namespace

std::string EndStatus(std::string_view doneText, std::string_view failedText, int failed) {
  return failed == 0 ? codepage::fromUtf8(doneText) : formatText(failedText, {std::to_string(failed)});
}

std::optional<std::string> ResolveBackupFolder(std::string_view fieldText) {
  if (TrimControlChars(fieldText).empty()) return std::nullopt;
  const std::string folder = NormalizeFolderPath(fieldText);
  if (!files::folderExists(folder)) files::createFolders(folder);
  if (folder.empty() || !files::folderExists(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> ResolveTreeBackupFolder(std::string_view fieldText) {
  const std::string trimmed(TrimControlChars(fieldText));
  if (trimmed.empty()) return std::nullopt;
  if (!files::folderExists(trimmed)) files::createFolders(trimmed);
  const std::string folder = NormalizeFolderPath(fieldText);
  if (folder.empty() || !files::folderExists(folder)) return std::nullopt;
  return folder;
}

std::string_view FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void ApplyPairs(WorkText& work, BatchHost& host) {
  for (int pair = 1; pair <= 3; ++pair) {
    const std::string find = host.findText(pair);
    const std::string_view trimmedFind = TrimControlChars(find);
    if (trimmedFind.empty()) continue;
    const std::string repl = host.replaceText(pair);
    ReplaceInWorkText(work, trimmedFind, TrimControlChars(repl));
  }
}

void ApplyPatternPairs(WorkText& work, BatchHost& host) {
  try {
    for (int pair = 1; pair <= 3; ++pair) {
      const std::string find = host.findText(pair);
      const std::string_view trimmedFind = TrimControlChars(find);
      if (trimmedFind.empty()) continue;
      const std::string repl = host.replaceText(pair);
      try {
        Replaced result =
            ReplaceKeyPattern(work.text(), trimmedFind, TrimControlChars(repl), codepage::systemCodePage());
        if (result.count > 0) work.adoptText(std::move(result.text));
      } catch (...) {
        // This pair leaves the text as it was; the next pair still runs.
      }
    }
  } catch (...) {
    // The pair texts could not be read: the remaining pairs are not applied.
  }
}

BatchResult ReplaceSelectedFiles(BatchHost& host, const std::string& sourceFolder,
                                 const std::optional<std::string>& backupFolder) {
  BatchResult result;
  try {
    WorkText work;
    HandledFiles handled;
    const int count = host.itemCount();
    for (int index = 0; index < count; ++index) {
      if (!host.itemSelected(index)) continue;
      const std::string path = sourceFolder + "/" + host.itemText(index);
      if (!files::fileExists(path) || !handled.take(host, path)) continue;
      replaceInFile(host, work, path, path, backupFolder, ApplyPairs);
      handled.saved(path);
    }
    result.finished = true;
  } catch (const FileFailed& failure) {
    reportStop(host, failure);
    ++result.failed;
  } catch (...) {
  }
  return result;
}

BatchResult ReplaceFolderTree(BatchHost& host, const std::string& sourceFolder, std::string_view extText,
                              const std::optional<std::string>& backupFolder) {
  BatchResult result;
  try {
    const std::vector<CollectedFile> batch = CollectTree(sourceFolder, extText);
    WorkText work;
    for (const CollectedFile& file : batch) {
      if (!files::fileExists(file.realPath)) continue;
      try {
        replaceInFile(host, work, file.realPath, file.shownPath, backupFolder, ApplyPairs);
      } catch (const FileFailed& failure) {
        // This file is passed over; the batch goes on with the next one.
        host.addOutputLine(failure.line);
        ++result.failed;
      }
    }
    result.finished = true;
  } catch (...) {
  }
  return result;
}

BatchResult RestoreSelectedFiles(BatchHost& host, const std::string& sourceFolder,
                                 const std::string& backupFolder) {
  BatchResult result;
  try {
    WorkText work;
    HandledFiles handled;
    const int count = host.itemCount();
    for (int index = 0; index < count; ++index) {
      if (!host.itemSelected(index)) continue;
      const std::string name = host.itemText(index);
      const std::string target = sourceFolder + name;
      if (!files::fileExists(target) || !handled.take(host, target)) continue;
      host.progressStep();
      const std::string copy = backupFolder + name;
      if (!restoreCopy(host, work, copy, target, target)) continue;
      handled.saved(target);
      host.progressStep();
      host.processEvents();
      host.addOutputLine(target);
      host.setStatus(formatText("已把%s恢复到%s", {copy, target}));
    }
    result.finished = true;
  } catch (const FileFailed& failure) {
    reportStop(host, failure);
    ++result.failed;
  } catch (...) {
  }
  return result;
}

BatchResult RestoreFolderFiles(BatchHost& host, const std::string& sourceFolder, std::string_view extText,
                               const std::string& backupFolder) {
  BatchResult result;
  try {
    const std::vector<CollectedFile> copies = CollectTree(backupFolder, extText);
    WorkText work;
    for (const CollectedFile& copy : copies) {
      if (!files::fileExists(copy.realPath)) continue;
      host.progressStep();
      const std::string target = sourceFolder + std::string(FileNamePart(copy.realPath));
      if (files::fileExists(target)) {
        if (!restoreCopy(host, work, copy.realPath, target, target)) continue;
      } else {
        if (!guarded("读取备份%s失败：%s", copy.shownPath, [&] { return work.load(copy.realPath); })) {
          reportNulFile(host, copy.shownPath);
          continue;
        }
        host.progressStep();
        guarded("恢复%s失败：%s", copy.shownPath, [&] { return work.save(target); });
      }
      host.progressStep();
      host.processEvents();
      host.addOutputLine(copy.shownPath);
      host.setStatus(formatText("恢复%s", {copy.shownPath}));
    }
    result.finished = true;
  } catch (const FileFailed& failure) {
    reportStop(host, failure);
    ++result.failed;
  } catch (...) {
  }
  return result;
}

namespace {

// Moves a file of a rename; a failed move gets its line and is counted.
void moveFile(BatchHost& host, BatchResult& result, const std::string& from, const std::string& to) {
  try {
    guarded("改名%s失败：%s", from, [&] { files::moveNoReplace(from, to); });
  } catch (const FileFailed& failure) {
    host.addOutputLine(failure.line);
    ++result.failed;
  }
}

}  // namespace

BatchResult RenameFolderFiles(BatchHost& host, const std::string& curDir, std::string_view oldText,
                              std::string_view newText) {
  BatchResult result;
  try {
    const std::string_view oldPart = TrimControlChars(oldText);
    const std::string_view newPart = TrimControlChars(newText);
    std::vector<std::string> paths;
    // An empty current folder names no folder, and neither does one of slashes only,
    // which the tree rename makes of an empty one: files at the root are never renamed.
    if (curDir.find_first_not_of('/') != std::string::npos) ListFolderFiles(curDir + "/", paths);
    host.clearOutput();
    for (const std::string& path : paths) {
      if (!files::fileExists(path)) continue;
      const std::string newPath = ReplaceAllMatches(path, oldPart, newPart);
      // A move onto the same path would fail anyway.
      if (newPath != path) moveFile(host, result, path, newPath);
    }
    result.finished = true;
  } catch (...) {
  }
  return result;
}

BatchResult RenameTreeFiles(BatchHost& host, std::string& curDir, std::string_view extText,
                            std::string_view oldText, std::string_view newText) {
  BatchResult result;
  try {
    const std::string_view oldPart = TrimControlChars(oldText);
    const std::string_view newPart = TrimControlChars(newText);
    if (curDir.empty() || curDir.back() != '/') curDir += '/';
    const std::vector<CollectedFile> batch = CollectTree(curDir, extText);
    host.clearOutput();
    for (const CollectedFile& file : batch) {
      if (!files::fileExists(file.realPath)) continue;
      const std::string newPath = ReplaceAllMatches(file.shownPath, oldPart, newPart);
      host.addOutputLine(newPath);
      if (newPath != file.realPath) moveFile(host, result, file.realPath, newPath);
      host.progressStep();
      host.processEvents();
    }
    result.finished = true;
  } catch (...) {
  }
  return result;
}

std::vector<CollectedFile> CollectTree(const std::string& topFolder, std::string_view extText) {
  ParseExtensionList(extText);
  std::vector<CollectedFile> list;
  CollectFiles(topFolder, list);
  return list;
}

BatchResult PatternReplaceFiles(BatchHost& host, const std::vector<CollectedFile>& batch,
                                const std::optional<std::string>& backupFolder) {
  BatchResult result;
  try {
    WorkText work;
    for (const CollectedFile& file : batch) {
      if (!files::fileExists(file.realPath)) continue;
      replaceInFile(host, work, file.realPath, file.shownPath, backupFolder, ApplyPatternPairs);
    }
    result.finished = true;
  } catch (const FileFailed& failure) {
    reportStop(host, failure);
    ++result.failed;
  } catch (...) {
  }
  return result;
}
