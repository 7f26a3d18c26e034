#include "main/pattern.h"

Replaced ReplaceKeyPattern(std::string_view text, std::string_view find, std::string_view repl,
                           codepage::CodePage cp) {
  const std::size_t marker = find.find(KeyMarker);
  if (marker == std::string_view::npos) return ReplaceMatches(text, find, repl, cp);
  const std::string_view prefix = find.substr(0, marker);
  const std::string_view suffix = find.substr(marker + KeyMarker.size());

  Replaced result;
  SpanReplacer out(text, result.text);
  CharStarts starts(text, cp);
  for (int pass = 1; pass <= PatternPassLimit; ++pass) {
    const std::size_t open = FindAtCharStart(text, prefix, out.done(), starts);
    if (open == std::string_view::npos) break;
    const std::size_t close = FindAtCharStart(text, suffix, open + prefix.size(), starts);
    if (close == std::string_view::npos) break;
    out.replace(open, close + suffix.size(), repl);
  }
  result.count = out.finish();
  if (result.count == 0) result.text = text;
  return result;
}
