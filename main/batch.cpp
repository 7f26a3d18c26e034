#include "main/batch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "common/bytetext.h"
#include "common/globalparam.h"
#include "main/pattern.h"
#include "main/textmatch.h"
#include "platform/codepage.h"
#include "platform/fileidentity.h"
#include "platform/files.h"
#include "platform/heap.h"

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

// One file of a batch that goes on past a file that failed: the failure gets its line
// and is counted.
template <class Step>
void passOverFailure(BatchHost& host, int& failed, Step&& step) {
  try {
    step();
  } catch (const FileFailed& failure) {
    host.addOutputLine(failure.line);
    ++failed;
  }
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
    const auto [at, fresh] = m_handled.try_emplace(*m_current, path);
    if (!fresh) host.addOutputLine(formatText("跳过%s：与%s是同一个文件，已处理过", {path, at->second}));
    return fresh;
  }
  // After the file at path was saved.
  void saved(const std::string& path) {
    if (const std::optional<files::Identity> now = files::identityOf(path); now && now != m_current)
      m_handled.try_emplace(*now, path);
  }

 private:
  std::optional<files::Identity> m_current;
  std::unordered_map<files::Identity, std::string> m_handled;  // with the path it was first reached by
};

// Names a pair passed over because its text lost a character, the first time in the batch.
void namePassedOver(BatchHost& host, PassedOverPairs& passedOver, int pair) {
  if (!std::exchange(passedOver.named[pair], true)) host.namePassedOverPair(pair);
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
      namePassedOver(host, passedOver, pair);
      continue;
    }
    const std::string repl = host.replaceText(pair);
    apply(trimmedFind, TrimControlChars(repl));
  }
}

using PairStep = void (*)(WorkText&, BatchHost&, PassedOverPairs&);

// One file of a replacement batch or pattern run; a failure throws FileFailed, and the
// caller's rule decides whether the batch goes on. A path where no file is (deleted
// since it was collected) is passed over without a sign.
void replaceInFile(BatchHost& host, WorkText& work, const std::string& realPath, std::string_view shownPath,
                   const std::optional<std::string>& backupFolder, PairStep applyPairs,
                   PassedOverPairs& passedOver) {
  bool isFile = true;
  const bool loaded = guarded("读取%s失败：%s", shownPath, [&] { return work.loadIfFile(realPath, isFile); });
  if (!isFile) return;
  host.progressStep();
  if (!loaded) {
    reportNulFile(host, shownPath);
    return;
  }
  host.progressStep();
  if (backupFolder)
    guarded("备份%s失败：%s", shownPath,
            [&] { return work.save(*backupFolder + std::string(FileNamePart(realPath))); });
  applyPairs(work, host, passedOver);
  host.progressStep();
  const files::Saved saved = guarded("保存%s失败：%s", shownPath, [&] { return work.saveLoaded(); });
  host.progressStep();
  host.processEvents();
  host.addOutputLine(shownPath);
  reportSaved(host, saved, shownPath);
  host.setStatus(formatText("保存%s", {shownPath}));
}

// The six pair texts as the window holds them at one moment.
struct PairTexts {
  std::array<std::string, 3> find, repl;
  std::array<bool, 3> representable{};
  static PairTexts read(BatchHost& host) {
    PairTexts texts;
    for (int pair = 1; pair <= 3; ++pair) {
      texts.find[pair - 1] = host.findText(pair);
      texts.repl[pair - 1] = host.replaceText(pair);
      texts.representable[pair - 1] = host.pairRepresentable(pair);
    }
    return texts;
  }
  bool operator==(const PairTexts&) const = default;
};

// Stands in for the window while a file is handled on another thread: it answers with
// the pair texts taken when the file was claimed, and keeps every call meant for the
// window, to be replayed there in the batch's order.
class RecordedHost final : public BatchHost {
 public:
  explicit RecordedHost(std::shared_ptr<const PairTexts> pairs) : m_pairs(std::move(pairs)) {}

  std::string findText(int pair) override { return m_pairs->find.at(static_cast<std::size_t>(pair - 1)); }
  std::string replaceText(int pair) override { return m_pairs->repl.at(static_cast<std::size_t>(pair - 1)); }
  bool pairRepresentable(int pair) override {
    return m_pairs->representable.at(static_cast<std::size_t>(pair - 1));
  }
  int itemCount() override { return 0; }
  bool itemSelected(int) override { return false; }
  std::string itemText(int) override { return {}; }
  void progressStep() override { m_calls.push_back({Call::Step, {}}); }
  void addOutputLine(std::string_view line) override { m_calls.push_back({Call::Line, std::string(line)}); }
  void namePassedOverPair(int pair) override { m_calls.push_back({Call::PassedOver, {}, pair}); }
  void clearOutput() override { m_calls.push_back({Call::Clear, {}}); }
  void setStatus(std::string_view text) override { m_calls.push_back({Call::Status, std::string(text)}); }
  void processEvents() override { m_calls.push_back({Call::Events, {}}); }

  // The pairs that this file passed over, each kept as if the file were the batch's first.
  PassedOverPairs& passedOver() { return m_passedOver; }

  // A pair's line reaches the window only the first time in the batch.
  void replay(BatchHost& host, PassedOverPairs& passedOver) const {
    for (const auto& [call, text, pair] : m_calls) {
      switch (call) {
        case Call::Step:
          host.progressStep();
          break;
        case Call::Line:
          host.addOutputLine(text);
          break;
        case Call::PassedOver:
          namePassedOver(host, passedOver, pair);
          break;
        case Call::Clear:
          host.clearOutput();
          break;
        case Call::Status:
          host.setStatus(text);
          break;
        case Call::Events:
          host.processEvents();
          break;
      }
    }
  }

 private:
  enum class Call { Step, Line, PassedOver, Clear, Status, Events };
  struct Recorded {
    Call call;
    std::string text;  // of a line or status
    int pair = 0;      // of a pass-over
  };
  std::shared_ptr<const PairTexts> m_pairs;
  std::vector<Recorded> m_calls;
  PassedOverPairs m_passedOver;
};

// The folder-tree replacement with files read, replaced and saved on several threads
// while the window's thread hands their calls to the window in the batch's order, so
// that the window sees exactly what one file after another would show it:
// - files are claimed in the batch's order, each with the pair texts as they stood
//   when it was claimed: a pair edited while events run applies from the next file
//   that has not been read yet;
// - the backup copies of files of one name are written in the batch's order, so the
//   copy of the later one stays;
// - a bounded number of files and bytes is in hand at any time.
class ParallelTreeReplace final {
 public:
  ParallelTreeReplace(BatchHost& host, const std::vector<CollectedFile>& batch,
                      const std::optional<std::string>& backupFolder, unsigned threads)
      : m_host(host),
        m_batch(batch),
        m_backupFolder(backupFolder),
        m_slots(batch.size()),
        m_claimEnd(batch.size()),
        m_maxInHand(threads * 4),
        m_pairs(std::make_shared<const PairTexts>(PairTexts::read(host))) {
    m_earlierOfName.assign(batch.size(), kNone);
    if (backupFolder) {
      // By the shown name, in lower case: in a backup folder that ignores letter case
      // (a vfat stick) "A.TXT" and "a.txt" share one copy as well.
      std::unordered_map<std::string_view, std::size_t> lastOfName;
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const auto [at, fresh] = lastOfName.try_emplace(FileNamePart(batch[i].shownPath), i);
        if (!fresh) m_earlierOfName[i] = std::exchange(at->second, i);
      }
    }
    heap::returnLargeBlocks(1 << 20);
    m_workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
      try {
        m_workers.emplace_back([this] { work(); });
      } catch (...) {
        // The machine starts no more threads now: the ones running share the batch.
        break;
      }
    }
  }

  // False when not one worker could be started: run() would never end.
  bool started() const { return !m_workers.empty(); }

  ~ParallelTreeReplace() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) worker.join();
  }

  ParallelTreeReplace(const ParallelTreeReplace&) = delete;
  ParallelTreeReplace& operator=(const ParallelTreeReplace&) = delete;

  // Hands every file's calls to the window in order, counting the files that failed; an
  // error that ended a file other than its own failure ends the batch there.
  void run(int& failed) {
    using Clock = std::chrono::steady_clock;
    auto lastEvents = Clock::now();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
      std::unique_lock<std::mutex> lock(m_mutex);
      // The window keeps answering while a large file is still in hand.
      while (!m_slots[i].done) {
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
        if (!m_slots[i].done && Clock::now() - lastEvents >= std::chrono::milliseconds(50)) {
          lock.unlock();
          m_host.processEvents();
          takePairs();
          lastEvents = Clock::now();
          lock.lock();
        }
      }
      Slot& slot = m_slots[i];
      std::unique_ptr<RecordedHost> report = std::move(slot.report);
      failed += slot.failed;
      const std::exception_ptr error = slot.error;
      lock.unlock();
      report->replay(m_host, m_passedOver);
      if (error) std::rethrow_exception(error);
      report.reset();
      takePairs();
      lastEvents = Clock::now();
      lock.lock();
      m_consumed = i + 1;
      m_bytesInHand -= m_batch[i].size;
      lock.unlock();
      m_changed.notify_all();
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr long long kBytesInHand = 16LL << 20;

  struct Slot {
    bool done = false;
    int failed = 0;
    std::exception_ptr error;  // what ended the file other than a failure of its own
    std::unique_ptr<RecordedHost> report;
  };

  // After events ran: the pair texts as the window now holds them, for the files
  // claimed from now on.
  void takePairs() {
    PairTexts now = PairTexts::read(m_host);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!(now == *m_pairs)) m_pairs = std::make_shared<const PairTexts>(std::move(now));
  }

  void work() {
    WorkText work;
    for (;;) {
      std::size_t index;
      std::shared_ptr<const PairTexts> pairs;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(
            lock, [&] { return m_stopping || m_next >= m_claimEnd || m_next < m_consumed + m_maxInHand; });
        if (m_stopping || m_next >= m_claimEnd) return;
        index = m_next++;
        pairs = m_pairs;
      }
      const CollectedFile& file = m_batch[index];
      const long long size = file.size;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The oldest file not yet handed to the window always goes ahead.
        m_changed.wait(
            lock, [&] { return m_stopping || index == m_consumed || m_bytesInHand + size <= kBytesInHand; });
        m_bytesInHand += size;
        // Of two files of one name, the later one's backup copy must stay.
        const std::size_t earlier = m_earlierOfName[index];
        if (earlier != kNone) m_changed.wait(lock, [&] { return m_stopping || m_slots[earlier].done; });
        if (m_stopping) return;
      }
      auto report = std::make_unique<RecordedHost>(std::move(pairs));
      int failed = 0;
      std::exception_ptr error;
      try {
        passOverFailure(*report, failed, [&] {
          replaceInFile(*report, work, file.realPath, file.shownPath, m_backupFolder, ApplyPairs,
                        report->passedOver());
        });
      } catch (...) {
        // One file after another, this would end the batch at this file: so it does when
        // the window's thread comes to it, and no later file is claimed meanwhile.
        error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slots[index].report = std::move(report);
        m_slots[index].failed = failed;
        m_slots[index].error = error;
        m_slots[index].done = true;
        if (error) m_claimEnd = std::min(m_claimEnd, index + 1);
      }
      m_changed.notify_all();
      if (error) return;
    }
  }

  BatchHost& m_host;
  const std::vector<CollectedFile>& m_batch;
  const std::optional<std::string>& m_backupFolder;
  std::vector<std::size_t> m_earlierOfName;  // the previous file whose copy shares the name, or kNone
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Slot> m_slots;                 // guarded by m_mutex
  std::size_t m_next = 0;                    // guarded by m_mutex: the next file to claim
  std::size_t m_claimEnd;                    // guarded by m_mutex: no file from here is claimed
  std::size_t m_consumed = 0;                // guarded by m_mutex: files handed to the window
  long long m_bytesInHand = 0;               // guarded by m_mutex
  const std::size_t m_maxInHand;             // files claimed and not yet handed to the window
  bool m_stopping = false;                   // guarded by m_mutex
  std::shared_ptr<const PairTexts> m_pairs;  // guarded by m_mutex
  PassedOverPairs m_passedOver;              // the window's thread's: pairs named in this batch
  std::vector<std::thread> m_workers;
};

// A restore's target as it was read before the copy is written over it.
struct RestoreTarget {
  files::Stamp stamp;
  std::optional<std::string> bytes;  // nullopt: no file there yet
};

// Reads the target: one holding a NUL byte never had a copy made of it and is passed
// over with a line (nullopt).
std::optional<RestoreTarget> readTarget(BatchHost& host, const std::string& target) {
  RestoreTarget read;
  read.bytes = guarded("读取%s失败：%s", target, [&] { return files::readFileIfAny(target, &read.stamp); });
  if (read.bytes && read.bytes->find('\0') != std::string::npos) {
    reportNulFile(host, target);
    return std::nullopt;
  }
  return read;
}

// Writes the work text, a backup copy, over the target as it was read: a change that
// another program made to it since is not overwritten; a missing target is created.
void writeTarget(BatchHost& host, WorkText& work, const std::string& target, const RestoreTarget& read) {
  const std::string_view onDisk = read.bytes ? std::string_view(*read.bytes) : std::string_view();
  const files::Saved saved = guarded("恢复%s失败：%s", target, [&] {
    return read.bytes ? work.save(target, &read.stamp, &onDisk) : work.save(target);
  });
  reportSaved(host, saved, target);
}

}  // namespace

void BatchHost::namePassedOverPair(int pair) {
  addOutputLine(formatText("跳过第%s组代替：原来的文本或代替的文本含有当前代码页不能表示的字符",
                           {std::to_string(pair)}));
}

std::string EndStatus(std::string_view doneText, std::string_view failedText, int failed) {
  return failed == 0 ? codepage::fromUtf8(doneText) : formatText(failedText, {std::to_string(failed)});
}

std::string FolderOfField(std::string_view fieldText) {
  if (IsBlankText(fieldText)) return {};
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

BatchResult ReplaceSelectedFiles(BatchHost& host, const std::string& sourceFolder,
                                 const std::optional<std::string>& backupFolder) {
  BatchResult result;
  try {
    WorkText work;
    HandledFiles handled;
    PassedOverPairs passedOver;
    const int count = host.itemCount();
    for (int index = 0; index < count; ++index) {
      if (!host.itemSelected(index)) continue;
      const std::string path = sourceFolder + "/" + host.itemText(index);
      if (!files::fileExists(path) || !handled.take(host, path)) continue;
      replaceInFile(host, work, path, path, backupFolder, ApplyPairs, passedOver);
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

unsigned BatchThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

namespace {

// True when a file of the batch lies in the backup folder: its contents then depend on
// the copies written before it, so the batch keeps to one file after another.
bool backupFolderInBatch(const std::vector<CollectedFile>& batch, const std::string& backupFolder) {
  const std::optional<files::Identity> backup = files::identityOf(backupFolder);
  if (!backup) return false;
  std::string_view lastFolder;
  for (const CollectedFile& file : batch) {
    const std::string_view folder = std::string_view(file.realPath).substr(0, file.realPath.rfind('/') + 1);
    if (folder == lastFolder) continue;
    lastFolder = folder;
    if (files::identityOf(std::string(folder)) == backup) return true;
  }
  return false;
}

}  // namespace

BatchResult ReplaceFolderTree(BatchHost& host, const std::string& sourceFolder, std::string_view extText,
                              const std::optional<std::string>& backupFolder, unsigned threads) {
  BatchResult result;
  try {
    std::vector<CollectedFile> batch;
    bool oneAfterAnother = threads <= 1;
    if (oneAfterAnother) {
      batch = CollectTree(sourceFolder, extText);
    } else {
      // A large tree takes a while to collect: the window keeps answering meanwhile, so
      // the collection works on copies of what events may change (the current folder).
      auto collected = std::async(std::launch::async, [&, folder = sourceFolder, ext = std::string(extText)] {
        batch = CollectTree(folder, ext);
        return batch.size() < 2 || (backupFolder && backupFolderInBatch(batch, *backupFolder));
      });
      while (collected.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        host.processEvents();
      oneAfterAnother = collected.get();
    }
    if (!oneAfterAnother) {
      ParallelTreeReplace parallel(host, batch, backupFolder, std::min<std::size_t>(threads, batch.size()));
      oneAfterAnother = !parallel.started();
      if (!oneAfterAnother) parallel.run(result.failed);
    }
    if (oneAfterAnother) {
      WorkText work;
      PassedOverPairs passedOver;
      for (const CollectedFile& file : batch) {
        passOverFailure(host, result.failed, [&] {
          replaceInFile(host, work, file.realPath, file.shownPath, backupFolder, ApplyPairs, passedOver);
        });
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
      const std::optional<RestoreTarget> read = readTarget(host, target);
      if (!read) continue;
      const std::string copy = backupFolder + name;
      if (!guarded("读取备份%s失败：%s", copy, [&] { return work.load(copy); })) {
        reportNulFile(host, copy);
        continue;
      }
      host.progressStep();
      writeTarget(host, work, target, *read);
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
      bool isFile = true;
      const bool loaded = guarded("读取备份%s失败：%s", copy.shownPath,
                                  [&] { return work.loadIfFile(copy.realPath, isFile); });
      if (!isFile) continue;
      host.progressStep();
      if (!loaded) {
        reportNulFile(host, copy.shownPath);
        continue;
      }
      host.progressStep();
      const std::string target = sourceFolder + std::string(FileNamePart(copy.realPath));
      const std::optional<RestoreTarget> read = readTarget(host, target);
      if (!read) continue;
      writeTarget(host, work, target, *read);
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
  passOverFailure(host, result.failed,
                  [&] { guarded("改名%s失败：%s", from, [&] { files::moveNoReplace(from, to); }); });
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
    PassedOverPairs passedOver;
    for (const CollectedFile& file : batch) {
      if (!files::fileExists(file.realPath)) continue;
      replaceInFile(host, work, file.realPath, file.shownPath, backupFolder, ApplyPatternPairs, passedOver);
    }
    result.finished = true;
  } catch (const FileFailed& failure) {
    reportStop(host, failure);
    ++result.failed;
  } catch (...) {
  }
  return result;
}
