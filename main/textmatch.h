#pragma once
// The plain matching rule shared by the text replacement, the pattern scan and the
// renaming: exact bytes, case-sensitive, left to right, without overlaps, and never
// starting on the second byte of a double-byte character.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/codepage.h"

// The character starts of a text, for a scan that asks about ever later positions.
// The walk from one known character start to the next only moves forward, so the
// whole scan walks the text at most once, whatever the number of candidate matches.
class CharStarts final {
 public:
  CharStarts(std::string_view text, codepage::CodePage cp) : m_text(text), m_cp(cp) {}

  // The first character start at or after pos (the text's size when none is left).
  std::size_t atOrAfter(std::size_t pos);

 private:
  bool surelyStart(std::size_t pos) const;

  std::string_view m_text;
  codepage::CodePage m_cp;
  std::size_t m_pos = 0;  // a known character start
};

// The first occurrence of needle that begins at a character start at or after from;
// npos when there is none or needle is empty.
std::size_t FindAtCharStart(std::string_view text, std::string_view needle, std::size_t from,
                            CharStarts& starts);

struct Replaced {
  std::string text;
  std::size_t count = 0;  // matches replaced
};

// Builds a new text from an original one, left to right, one replaced span at a time,
// into a buffer of the caller's, so that a batch can reuse its buffers from file to file.
class SpanReplacer final {
 public:
  // out is emptied; its storage is kept.
  SpanReplacer(std::string_view original, std::string& out) : m_original(original), m_out(out) {
    m_out.clear();
  }
  // The original from where the last span ended up to begin, then repl; spans must come
  // in order and not overlap.
  void replace(std::size_t begin, std::size_t end, std::string_view repl);
  // Where the last span ended: the scan goes on from here in the original.
  std::size_t done() const { return m_done; }
  // Appends the rest of the original when a span was replaced; the number of spans.
  // When there was none, out stays empty.
  std::size_t finish();

 private:
  std::string_view m_original;
  std::string& m_out;
  std::size_t m_done = 0;
  std::size_t m_count = 0;
};

// Every occurrence of find replaced by repl, written to out; the scan goes on behind
// each match in the original text, so an inserted repl is never searched. An empty find
// matches nothing. The number of matches; out holds the result only when it is not 0.
std::size_t ReplaceMatchesInto(std::string_view text, std::string_view find, std::string_view repl,
                               codepage::CodePage cp, std::string& out);
// The same with the whole result, the text itself when nothing matched.
Replaced ReplaceMatches(std::string_view text, std::string_view find, std::string_view repl,
                        codepage::CodePage cp);
inline std::string ReplaceAllMatches(std::string_view text, std::string_view find, std::string_view repl) {
  return ReplaceMatches(text, find, repl, codepage::systemCodePage()).text;
}
