#include "main/textmatch.h"

#include <string.h>

#include <algorithm>
#include <utility>

bool CharStarts::surelyStart(std::size_t pos) const {
  if (pos == 0) return true;
  // An ASCII byte is never the first byte of a longer character, so one ends before pos.
  if (static_cast<unsigned char>(m_text[pos - 1]) < 0x80) return true;
  // A valid UTF-8 character holds no byte but continuation bytes after its first.
  const auto here = static_cast<unsigned char>(m_text[pos]);
  return m_cp == codepage::CodePage::Utf8 && (here < 0x80 || here > 0xBF);
}

std::size_t CharStarts::atOrAfter(std::size_t pos) {
  if (pos >= m_text.size()) return m_text.size();
  // Only a caller that went back needs the walk again from the start.
  if (pos < m_pos) m_pos = 0;
  if (surelyStart(pos)) {
    m_pos = pos;
    return pos;
  }
  while (m_pos < pos) {
    if (static_cast<unsigned char>(m_text[m_pos]) < 0x80) {
      ++m_pos;
    } else {
      m_pos += std::max<std::size_t>(1, codepage::charLength(m_cp, m_text, m_pos));
    }
  }
  return std::min(m_pos, m_text.size());
}

std::size_t FindAtCharStart(std::string_view text, std::string_view needle, std::size_t from,
                            CharStarts& starts) {
  if (needle.empty()) return std::string_view::npos;
  std::size_t pos = from;
  while (pos < text.size()) {
    const void* hit = memmem(text.data() + pos, text.size() - pos, needle.data(), needle.size());
    if (!hit) break;
    pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    const std::size_t start = starts.atOrAfter(pos);
    if (start == pos) return pos;
    pos = start;
  }
  return std::string_view::npos;
}

void SpanReplacer::replace(std::size_t begin, std::size_t end, std::string_view repl) {
  // Room for a few longer replacements; a text that grows more doubles its buffer.
  if (m_count == 0) m_out.reserve(m_original.size() + m_original.size() / 16 + repl.size());
  m_out.append(m_original.substr(m_done, begin - m_done));
  m_out.append(repl);
  m_done = end;
  ++m_count;
}

std::size_t SpanReplacer::finish() {
  if (m_count > 0) m_out.append(m_original.substr(m_done));
  return m_count;
}

std::size_t ReplaceMatchesInto(std::string_view text, std::string_view find, std::string_view repl,
                               codepage::CodePage cp, std::string& out) {
  SpanReplacer spans(text, out);
  CharStarts starts(text, cp);
  for (std::size_t match;
       (match = FindAtCharStart(text, find, spans.done(), starts)) != std::string_view::npos;) {
    spans.replace(match, match + find.size(), repl);
  }
  return spans.finish();
}

Replaced ReplaceMatches(std::string_view text, std::string_view find, std::string_view repl,
                        codepage::CodePage cp) {
  Replaced result;
  result.count = ReplaceMatchesInto(text, find, repl, cp, result.text);
  if (result.count == 0) result.text = text;
  return result;
}
