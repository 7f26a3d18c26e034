#include "main/worktext.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "main/textmatch.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

std::string_view upToNul(std::string_view bytes) {
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    return bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
  }
  return bytes;
}

// The next CR and the next LF, each looked for again by memchr only once passed, so a
// text is scanned at memchr speed whatever its kind of line ends.
class LineEnds final {
 public:
  explicit LineEnds(std::string_view text) : m_text(text), m_cr(find('\r', 0)), m_lf(find('\n', 0)) {}

  // The first CR or LF at or after from; the text's size when there is none.
  std::size_t next(std::size_t from) {
    if (m_cr < from) m_cr = find('\r', from);
    if (m_lf < from) m_lf = find('\n', from);
    return std::min(m_cr, m_lf);
  }

 private:
  std::size_t find(char c, std::size_t from) const {
    if (from >= m_text.size()) return m_text.size();
    const void* hit = std::memchr(m_text.data() + from, c, m_text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - m_text.data()) : m_text.size();
  }

  std::string_view m_text;
  std::size_t m_cr;
  std::size_t m_lf;
};

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The length of JoinedLines(text) for a text without NUL. Each line end grows by
// what it lacks of CR LF, and a last line without one gets CR LF; so the length equals
// the text's own exactly when the text is already a full text.
std::size_t joinedLength(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t length = n;
  LineEnds ends(text);
  for (std::size_t i = 0; (i = ends.next(i)) < n;) {
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
      i += 2;
    } else {
      ++length;
      ++i;
    }
  }
  if (n > 0 && !isLineEnd(text[n - 1])) length += 2;
  return length;
}

// Writes JoinedLines(text) to out, which must not hold text.
void joinInto(std::string_view text, std::size_t length, std::string& out) {
  out.clear();
  out.reserve(length);
  const std::size_t n = text.size();
  LineEnds ends(text);
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = ends.next(i);
    out.append(text.substr(i, end - i));
    out.append("\r\n");
    i = end;
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
}

// True when replacing find by repl in a full text always gives a full text again, so
// that the result needs no second split: neither text begins or ends with a CR or LF,
// so no CR LF is split or made, and repl holds no NUL and line ends only as CR LF.
bool keepsFullText(std::string_view find, std::string_view repl) {
  auto edgeIsLineEnd = [](std::string_view t) { return isLineEnd(t.front()) || isLineEnd(t.back()); };
  if (find.empty() || edgeIsLineEnd(find)) return false;
  if (repl.empty()) return true;
  if (edgeIsLineEnd(repl) || std::memchr(repl.data(), '\0', repl.size())) return false;
  return joinedLength(repl) == repl.size() + 2;
}

}  // namespace

std::string JoinedLines(std::string_view bytes) {
  const std::string_view text = upToNul(bytes);
  std::string out;
  joinInto(text, joinedLength(text), out);
  return out;
}

void WorkText::setText(std::string_view bytes) {
  m_asLoaded = false;
  const std::string_view text = upToNul(bytes);
  joinInto(text, joinedLength(text), m_spare);
  m_text.swap(m_spare);
}

void WorkText::adoptText(std::string&& bytes) {
  m_asLoaded = false;
  const std::string_view text = upToNul(bytes);
  const std::size_t length = joinedLength(text);
  if (text.size() == bytes.size() && length == text.size()) {
    m_text.swap(bytes);
    if (bytes.capacity() > m_spare.capacity()) m_spare.swap(bytes);
  } else {
    joinInto(text, length, m_spare);
    m_text.swap(m_spare);
  }
}

bool WorkText::load(const std::string& path) {
  files::Stamp stamp;
  files::OpenFile file;
  std::string bytes = files::readFile(path, &stamp, &file);
  return adoptLoaded(path, std::move(bytes), stamp, std::move(file));
}

bool WorkText::loadIfFile(const std::string& path, bool& isFile) {
  files::Stamp stamp;
  files::OpenFile file;
  std::optional<std::string> bytes = files::readFileIfAny(path, &stamp, &file);
  isFile = bytes.has_value();
  return isFile && adoptLoaded(path, std::move(*bytes), stamp, std::move(file));
}

bool WorkText::adoptLoaded(const std::string& path, std::string&& bytes, const files::Stamp& stamp,
                           files::OpenFile&& file) {
  if (std::memchr(bytes.data(), '\0', bytes.size())) return false;
  const std::size_t size = bytes.size();
  adoptText(std::move(bytes));
  // Joining lines only ever adds bytes, so an equal size means the file was already in
  // the form of a full text.
  m_asLoaded = m_text.size() == size;
  m_loadedPath = path;
  m_loadedStamp = stamp;
  m_loadedFile = std::move(file);
  return true;
}

files::Saved WorkText::save(const std::string& path, const files::Stamp* readStamp,
                            const std::string_view* onDisk) const {
  return m_saver.save(path, m_text, readStamp, onDisk);
}

files::Saved WorkText::saveLoaded() const {
  const std::string_view onDisk = m_text;
  const files::Saved saved =
      m_saver.save(m_loadedPath, m_text, &m_loadedStamp, m_asLoaded ? &onDisk : nullptr);
  m_loadedFile.close();
  return saved;
}

void ReplaceInWorkText(WorkText& work, std::string_view find, std::string_view repl) {
  try {
    if (ReplaceMatchesInto(work.m_text, find, repl, codepage::systemCodePage(), work.m_spare) == 0) return;
    work.m_asLoaded = false;
    if (keepsFullText(find, repl)) {
      work.m_text.swap(work.m_spare);
    } else {
      std::string result;
      result.swap(work.m_spare);
      work.adoptText(std::move(result));
    }
  } catch (...) {
    // The work text keeps its text; the pair loop goes on with the next pair.
  }
}
