#include "main/batch.h"

#include <initializer_list>
#include <utility>

#include "common/globalparam.h"
#include "main/pattern.h"
#include "main/textmatch.h"
#include "platform/codepage.h"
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

// Calls apply(find, repl) for pairs 1, 2, 3 with their trimmed texts. A pair without a
// find text is passed over; so is one whose text lost a character in the code page,
// named the first time in the batch.
template <class Apply>
void forEachPair(BatchHost& host, PassedOverPairs& passedOver, Apply&& apply) {
  for (int pair = 1; pair <= 3; ++pair) {
    const std::string find = host.findText(pair);
    const std::string_view trimmedFind = TrimControlChars(find);
    if (trimmedFind.empty()) continue;
    if (!host.pairRepresentable(pair)) {
      if (!std::exchange(passedOver.named[pair], true))
        host.addOutputLine(formatText("跳过第%s组代替：原来的文本或代替的文本含有当前代码页不能表示的字符",
                                      {std::to_string(pair)}));
      continue;
    }
    const std::string repl = host.replaceText(pair);
    apply(trimmedFind, TrimControlChars(repl));
  }
}

using PairStep = void (*)(WorkText&, BatchHost&, PassedOverPairs&);

// One file of a replacement batch or pattern run; errors go to the caller, whose rule
// decides whether the batch goes on.
void replaceInFile(BatchHost& host, WorkText& work, const std::string& realPath, std::string_view shownPath,
                   const std::optional<std::string>& backupFolder, PairStep applyPairs,
                   PassedOverPairs& passedOver) {
  host.progressStep();
  if (!work.load(realPath)) {
    reportNulFile(host, shownPath);
    return;
  }
  host.progressStep();
  if (backupFolder) work.save(*backupFolder + std::string(FileNamePart(realPath)));
  applyPairs(work, host, passedOver);
  host.progressStep();
  work.save(realPath);
  host.progressStep();
  host.processEvents();
  host.addOutputLine(shownPath);
  host.setStatus(formatText("保存%s", {shownPath}));
}

}  // namespace

std::string FolderOfField(std::string_view fieldText) {
  if (TrimControlChars(fieldText).empty()) return {};
  std::string folder = NormalizeFolderPath(fieldText);
  return folder.starts_with('/') ? folder : std::string();
}

std::optional<std::string> ResolveBackupFolder(std::string_view fieldText) {
  const std::string folder = FolderOfField(fieldText);
  if (folder.empty()) return std::nullopt;
  if (!files::folderExists(folder)) files::createFolders(folder);
  if (!files::folderExists(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> ResolveTreeBackupFolder(std::string_view fieldText) {
  const std::string folder = FolderOfField(fieldText);
  if (folder.empty()) return std::nullopt;
  const std::string trimmed(TrimControlChars(fieldText));
  if (!files::folderExists(trimmed)) files::createFolders(trimmed);
  if (!files::folderExists(folder)) return std::nullopt;
  return folder;
}

std::string_view FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void ApplyPairs(WorkText& work, BatchHost& host, PassedOverPairs& passedOver) {
  forEachPair(host, passedOver,
              [&](std::string_view find, std::string_view repl) { ReplaceInWorkText(work, find, repl); });
}

void ApplyPatternPairs(WorkText& work, BatchHost& host, PassedOverPairs& passedOver) {
  try {
    forEachPair(host, passedOver, [&](std::string_view find, std::string_view repl) {
      try {
        Replaced result = ReplaceKeyPattern(work.text(), find, repl, codepage::systemCodePage());
        if (result.count > 0) work.adoptText(std::move(result.text));
      } catch (...) {
        // This pair leaves the text as it was; the next pair still runs.
      }
    });
  } catch (...) {
    // The pair texts could not be read: the remaining pairs are not applied.
  }
}

bool ReplaceSelectedFiles(BatchHost& host, const std::string& sourceFolder,
                          const std::optional<std::string>& backupFolder) {
  try {
    WorkText work;
    PassedOverPairs passedOver;
    const int count = host.itemCount();
    for (int index = 0; index < count; ++index) {
      if (!host.itemSelected(index)) continue;
      const std::string path = sourceFolder + "/" + host.itemText(index);
      if (!files::fileExists(path)) continue;
      replaceInFile(host, work, path, path, backupFolder, ApplyPairs, passedOver);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool ReplaceFolderTree(BatchHost& host, const std::string& sourceFolder, std::string_view extText,
                       const std::optional<std::string>& backupFolder) {
  try {
    const std::vector<CollectedFile> batch = CollectTree(sourceFolder, extText);
    WorkText work;
    PassedOverPairs passedOver;
    for (const CollectedFile& file : batch) {
      if (!files::fileExists(file.realPath)) continue;
      try {
        replaceInFile(host, work, file.realPath, file.shownPath, backupFolder, ApplyPairs, passedOver);
      } catch (...) {
        // This file is passed over; the batch goes on with the next one.
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool RestoreSelectedFiles(BatchHost& host, const std::string& sourceFolder, const std::string& backupFolder) {
  try {
    WorkText work;
    const int count = host.itemCount();
    for (int index = 0; index < count; ++index) {
      if (!host.itemSelected(index)) continue;
      const std::string name = host.itemText(index);
      const std::string target = sourceFolder + name;
      if (!files::fileExists(target)) continue;
      host.progressStep();
      const std::string copy = backupFolder + name;
      if (!work.load(copy)) {
        reportNulFile(host, copy);
        continue;
      }
      host.progressStep();
      work.save(target);
      host.progressStep();
      host.processEvents();
      host.addOutputLine(target);
      host.setStatus(formatText("已把%s恢复到%s", {copy, target}));
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool RestoreFolderFiles(BatchHost& host, const std::string& sourceFolder, std::string_view extText,
                        const std::string& backupFolder) {
  try {
    const std::vector<CollectedFile> copies = CollectTree(backupFolder, extText);
    WorkText work;
    for (const CollectedFile& copy : copies) {
      if (!files::fileExists(copy.realPath)) continue;
      host.progressStep();
      if (!work.load(copy.realPath)) {
        reportNulFile(host, copy.shownPath);
        continue;
      }
      host.progressStep();
      work.save(sourceFolder + std::string(FileNamePart(copy.realPath)));
      host.progressStep();
      host.processEvents();
      host.addOutputLine(copy.shownPath);
      host.setStatus(formatText("恢复%s", {copy.shownPath}));
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool RenameFolderFiles(BatchHost& host, const std::string& curDir, std::string_view oldText,
                       std::string_view newText) {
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
      if (newPath != path) files::moveNoReplace(path, newPath);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool RenameTreeFiles(BatchHost& host, std::string& curDir, std::string_view extText, std::string_view oldText,
                     std::string_view newText) {
  try {
    const std::string_view oldPart = TrimControlChars(oldText);
    const std::string_view newPart = TrimControlChars(newText);
    if (curDir.empty() || curDir.back() != '/') curDir += '/';
    const std::vector<CollectedFile> batch = CollectTree(curDir, extText);
    host.clearOutput();
    for (const CollectedFile& file : batch) {
      if (!files::fileExists(file.realPath)) continue;
      const std::string newPath = ReplaceAllMatches(file.shownPath, oldPart, newPart);
      if (newPath != file.realPath) files::moveNoReplace(file.realPath, newPath);
      host.addOutputLine(newPath);
      host.progressStep();
      host.processEvents();
    }
    return true;
  } catch (...) {
    return false;
  }
}

std::vector<CollectedFile> CollectTree(const std::string& topFolder, std::string_view extText) {
  ParseExtensionList(extText);
  std::vector<CollectedFile> list;
  CollectFiles(topFolder, list);
  return list;
}

bool PatternReplaceFiles(BatchHost& host, const std::vector<CollectedFile>& batch,
                         const std::optional<std::string>& backupFolder) {
  try {
    WorkText work;
    PassedOverPairs passedOver;
    for (const CollectedFile& file : batch) {
      if (!files::fileExists(file.realPath)) continue;
      replaceInFile(host, work, file.realPath, file.shownPath, backupFolder, ApplyPatternPairs, passedOver);
    }
    return true;
  } catch (...) {
    return false;
  }
}
